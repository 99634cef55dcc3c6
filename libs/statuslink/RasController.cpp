/*
 * Prepares the phone-book entry, dials it and waits for the outcome. Connect runs the steps in
 * order on the caller's thread and dispatches messages while it waits; ThreadProc runs the same
 * DialAndWait on a thread, sleeping on the stop signal instead. Both leave progress or failure
 * texts in m_strStatus, and Stop ends either wait.
 */
#include "libs/statuslink/RasController.h"

#include "libs/statuslink/DialUpAccount.h"
#include "libs/statuslink/MsgWindow.h"
#include "platform/dialup/DialUpTypes.h"

#include <chrono>
#include <vector>

using namespace osprane;

namespace {

constexpr const char* kTextNoModem = "There is no modem installed in your computer!";
constexpr const char* kTextCountFailed = "Fail to get modem count!";
constexpr const char* kTextModemFound = "Success to get Modem name!";
constexpr const char* kTextListFailed = "Fail to get Modem name!";
constexpr const char* kTextEntryFailed = "Fail to Set V Network Entry!";
constexpr const char* kTextInUse = "V Network is in use by another connection!";

void Scrub(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

CRasController::CRasController() : m_pConnection(std::make_unique<CRasConnection>()) {}

CRasController::CRasController(std::unique_ptr<CRasConnection> connection)
    : m_pConnection(connection ? std::move(connection) : std::make_unique<CRasConnection>()) {}

// The wait for the thread comes before the password is wiped and the members go, because a running
// dial still uses them.
CRasController::~CRasController() {
    // A dial running on the controller's thread wakes at the stop mark and ends.
    Stop();
    Exit();
    WaitForEnd(kDialLimitMs);
    Scrub(m_strPassword);
}

int CRasController::Connect(const std::string& phoneNumber, const std::string& user,
                            const std::string& password) {
    // An earlier Stop leaves both the mark and the signal set; unless they are cleared, the new
    // dial would end at its first check.
    m_bStop.store(false);
    m_stopSignal.Reset();
    GetModemName(); // without a modem the entry cannot be made below
    m_strPhone = phoneNumber;
    m_strUser = user;
    m_strPassword = password;
    if (!CreateDialUpEntry())
        return 0;
    plat::dialup::ConnHandle active = 0;
    if (m_pConnection->FindConnection(kEntryName, active)) {
        // A link of this entry is up already. One that another user holds is theirs: it is left
        // alone and this call fails; one left over by a user that has gone is hung up, and the
        // owner's next attempt dials afresh.
        if (m_pConnection->IsHeldByOther(kEntryName))
            m_strStatus = kTextInUse;
        else
            m_pConnection->HangUp(kEntryName);
        return 0;
    }
    m_pConnection->HangUp(kEntryName); // a call left by this controller
    return DialUpNetwork();
}

void CRasController::DisConnect() {
    m_pConnection->HangUp(kEntryName);
    Stop();
    PlainSleep(kHangUpPauseMs);
}

int CRasController::GetModemName() {
    const int count = m_pConnection->CountModems();
    if (count < 0) {
        m_strStatus = kTextCountFailed;
        return 0;
    }
    if (count == 0) {
        m_strStatus = kTextNoModem;
        return 0;
    }
    std::vector<std::string> names;
    if (!m_pConnection->ListModems(names) || names.empty()) {
        m_strStatus = kTextListFailed;
        return 0;
    }
    // The first modem in device order is taken. When listing fails, the name found earlier stays
    // in place.
    m_strModemName = names.front();
    m_strStatus = kTextModemFound;
    return 1;
}

int CRasController::CreateDialUpEntry() {
    const long created =
        m_pConnection->CreateEntry(kEntryName, plat::dialup::kDeviceTypeModem, m_strModemName,
                                   plat::dialup::kNetProtocolIp, plat::dialup::kFramingPpp, m_strPhone, "");
    if (created == plat::dialup::kErrorAlreadyExists)
        return 1; // used as it stands: each dial passes its number
    // Also catches a failed creation: with no modem name, CreateEntry writes nothing, the entry
    // cannot be read here, and the result is 0 with kTextEntryFailed.
    if (m_pConnection->SetEntryOption(kEntryName, kEntryOptions, 1, "") != plat::dialup::kOk) {
        m_strStatus = kTextEntryFailed;
        return 0;
    }
    return 1;
}

// Returns 1 only when the link is up. A stop returns 0 without hanging up, so the call is left to
// whoever stopped it, as DisConnect does; a dial error or the time limit hangs up here.
int CRasController::DialAndWait(Wait wait) {
    // Must come before Dial, or an error kept from the last dial would end this one at the first
    // poll.
    CRasConnection::ClearDialError();
    const long started = m_pConnection->Dial(kEntryName, m_strPhone, m_strUser, m_strPassword, "", "");
    // The password serves one dial; it has to be set again before the next.
    Scrub(m_strPassword);
    if (started != plat::dialup::kOk)
        return 0; // the dial never began: nothing will report
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDialLimitMs);
    int connected = 0;
    for (;;) {
        if (wait == Wait::kDispatch) {
            PumpMessages(kPollMs);
            if (m_bStop.load())
                return 0;
        } else if (m_stopSignal.Wait(kThreadPollMs) == plat::kWaitObject0 || m_bStop.load()) {
            return 0;
        }
        // Read before the error check, so m_strStatus shows the last state reached even when the
        // dial fails.
        const int final = m_pConnection->GetConnectStatus(m_strStatus, connected);
        if (CRasConnection::DialError() != 0) {
            m_pConnection->HangUp(kEntryName);
            return 0;
        }
        if (final)
            break;
        if (std::chrono::steady_clock::now() >= deadline) {
            m_pConnection->HangUp(kEntryName);
            return 0;
        }
    }
    // A final state can also be disconnected, in which case connected is still 0.
    return connected ? 1 : 0;
}

void CRasController::Stop() {
    m_bStop.store(true);
    m_stopSignal.Set();
}

int CRasController::DialUpNetwork() {
    return DialAndWait(Wait::kDispatch);
}

void* CRasController::ThreadProc(void* /*param*/) {
    m_nRunning.store(1);
    m_nThreadResult.store(0);
    // Results are 0 while dialling, 1 for connected and 2 for failed or stopped. The result is
    // stored before the completion signal is set, so a waiter woken by it reads the outcome.
    m_nThreadResult.store(DialAndWait(Wait::kSleep) ? 1 : 2);
    if (m_pCompletion)
        m_pCompletion->Set();
    m_nRunning.store(0);
    return nullptr;
}

void CRasController::CtrlYield() {
    MSG message;
    if (MessageQueue::Current()->Get(message, 0))
        DispatchMessage(message);
}

// Read from the entry, not from m_strModemName: an entry that existed before is used unchanged and
// may name another modem.
std::string CRasController::GetCurrentModemName() {
    plat::dialup::Entry entry;
    if (m_pConnection->GetEntryProperties(kEntryName, entry, "") != plat::dialup::kOk)
        return {};
    return entry.deviceName;
}

std::string CRasController::GetFarEndAddress() const {
    const std::string address = m_pConnection->GetFarEndAddress();
    return address.empty() ? std::string(kDialUpFarEndAddress) : address;
}
