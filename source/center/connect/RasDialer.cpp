#include "source/center/connect/RasDialer.h"

#include "libs/statuslink/DialUpAccount.h"
#include "platform/base/MessageQueue.h"
#include "platform/base/MessageTarget.h"
#include "platform/dialup/DialUpTypes.h"
#include "platform/strings/ResString.h"
#include "source/center/common/AppUtil.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>
#include <utility>

namespace {

// Runs a dial-up call that may block (a probe of the modems, the end of a link's thread) on a
// worker while the calling thread keeps its windows running, and answers its result.
template <class Fn> auto Pumped(Fn&& fn) -> decltype(fn()) {
    // Short looks at the worker (in real time, whatever clock the windows run on) between
    // deliveries of what the thread has pending: the windows keep running meanwhile.
    auto result = std::async(std::launch::async, std::forward<Fn>(fn));
    while (result.wait_for(std::chrono::milliseconds(CRasDialer::kWorkerStepMs)) != std::future_status::ready)
        plat::DeliverPending();
    return result.get();
}

void Scrub(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

CRasDialer::CRasDialer(std::filesystem::path phoneBook)
    : CRasDialer(std::make_unique<CRasConnection>(), std::move(phoneBook)) {}

CRasDialer::CRasDialer(std::unique_ptr<CRasConnection> connection, std::filesystem::path phoneBook)
    : m_pConnection(connection ? std::move(connection) : std::make_unique<CRasConnection>()),
      m_phoneBook(std::move(phoneBook)) {}

CRasDialer::~CRasDialer() {
    Scrub(m_strPassword);
}

int CRasDialer::FindModem() {
    const int count = Pumped([&] { return m_pConnection->CountModems(); });
    if (count == 0) {
        m_strStatus = "There is no modem installed in your computer!";
        return 0;
    }
    if (count < 0) {
        m_strStatus = "Fail to get modem count!";
        return 0;
    }
    std::vector<std::string> names;
    if (!Pumped([&] { return m_pConnection->ListModems(names); }) || names.empty()) {
        m_strStatus = "Fail to get Modem name!";
        return 0;
    }
    m_strDeviceName = names.front();
    m_strStatus = "Success to get Modem name!";
    return 1;
}

int CRasDialer::PrepareEntry() {
    const long created = m_pConnection->CreateEntry(
        kEntryName, plat::dialup::kDeviceTypeModem, m_strDeviceName, plat::dialup::kNetProtocolIp,
        plat::dialup::kFramingPpp, m_strPhone, m_phoneBook.string());
    if (created == plat::dialup::kErrorAlreadyExists)
        return 1; // used as it stands: each dial passes its own number
    if (m_pConnection->SetEntryOption(kEntryName, kEntryOptions, 1, m_phoneBook.string()) !=
        plat::dialup::kOk) {
        m_strStatus = "Fail to Set V Network Entry!";
        return 0;
    }
    return 1;
}

int CRasDialer::Dial(const std::string& phoneNumber, const std::string& userName,
                     const std::string& password) {
    // A dial started from inside a running dial's wait would end the running one: refused.
    if (m_bDialling)
        return 0;
    m_bDialling = true;
    struct EndOfDial {
        bool& dialling;
        ~EndOfDial() { dialling = false; }
    } endOfDial{m_bDialling};
    m_nHangUp = 0;
    FindModem();
    m_strPhone = phoneNumber;
    m_strUser = userName;
    m_strPassword = password;
    if (!PrepareEntry()) {
        Scrub(m_strPassword);
        return 0;
    }
    plat::dialup::ConnHandle active = 0;
    if (m_pConnection->FindConnection(kEntryName, active)) {
        Scrub(m_strPassword);
        // Another program's link (the status monitor's) is left alone; only a link nobody else
        // holds is ended, and this attempt counts as failed.
        if (m_pConnection->IsHeldByOther(kEntryName)) {
            m_strStatus = LoadResString(IDS_V_NETWORK_IN_USE);
            ShowError(m_strStatus);
        } else {
            Pumped([&] { return m_pConnection->HangUp(kEntryName); });
        }
        return 0;
    }
    Pumped([&] { return m_pConnection->HangUp(kEntryName); });
    return DialEntry();
}

int CRasDialer::DialEntry() {
    CRasConnection::ClearDialError();
    const long started = Pumped([&] {
        return m_pConnection->Dial(kEntryName, m_strPhone, m_strUser, m_strPassword, "",
                                   m_phoneBook.string());
    });
    Scrub(m_strPassword);
    if (started != plat::dialup::kOk) {
        // The dial never began, so nothing will report: it ends here as failed.
        std::string text;
        CRasConnection::GetErrorText(static_cast<uint32_t>(started), 0, text);
        m_strStatus = "Error: " + text;
        ShowError(m_strStatus);
        return 0;
    }
    int connected = 0;
    for (;;) {
        PumpOneMessage();
        if (m_nHangUp)
            return 0;
        const int final = m_pConnection->GetConnectStatus(m_strStatus, connected);
        PumpMessages(kStepMs);
        const uint32_t error = CRasConnection::DialError();
        if (error != 0 || !m_pConnection->WasStatusRead()) {
            if (error != 0) {
                std::string text;
                CRasConnection::GetErrorText(error, CRasConnection::DialExtendedError(), text);
                m_strStatus = "Error: " + text;
                ShowError(m_strStatus);
            }
            Pumped([&] { return m_pConnection->HangUp(kEntryName); });
            return 0;
        }
        if (final)
            break;
    }
    return connected ? 1 : 0;
}

void CRasDialer::HangUp() {
    m_nHangUp = 1;
    Pumped([&] { return m_pConnection->HangUp(kEntryName); });
}

void CRasDialer::PumpOneMessage() {
    plat::Message message;
    if (plat::MessageQueue::Current()->Get(message, 0))
        plat::DispatchMessage(message);
}

std::string CRasDialer::GetEntryDeviceName() const {
    plat::dialup::Entry entry;
    if (m_pConnection->GetEntryProperties(kEntryName, entry, m_phoneBook.string()) != plat::dialup::kOk)
        return {};
    return entry.deviceName;
}

std::string CRasDialer::GetFarEndAddress() const {
    const std::string address = m_pConnection->GetFarEndAddress();
    return address.empty() ? std::string(osprane::kDialUpFarEndAddress) : address;
}

void CRasDialer::ShowError(const std::string& text) {
    if (m_errorBox)
        m_errorBox(text);
}
