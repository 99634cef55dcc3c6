#include "libs/statuslink/EmailReport.h"

#include "libs/statuslink/Base64Enc.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/MailMessage.h"
#include "libs/statuslink/MsgWindow.h"
#include "libs/statuslink/RasController.h"
#include "libs/statuslink/Smtp.h"
#include "libs/statuslink/VTrace.h"
#include "platform/base/Notice.h"
#include "platform/base/Settings.h"

using namespace osprane;

namespace {

constexpr const char* kTextConnectFailed = "연결실패";
constexpr const char* kTextSendFailed = "메일 전송 실패.";
constexpr size_t kMinServerOrList = 4; // more than 3 characters
constexpr size_t kMinProviderText = 3; // more than 2 characters
constexpr size_t kMinMailUser = 3;

unsigned MailServerPort() {
    const uint32_t port = plat::Settings::GetDword(plat::Hive::LocalMachine, kLinkSettingsKey,
                                                   CEmailReport::kMailServerPortValue, 0);
    return port == 0 || port > 0xFFFF ? CSMTP::kDefaultPort : port;
}

void Scrub(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

} // namespace

CEmailReport::CEmailReport() = default;

CEmailReport::~CEmailReport() {
    HangUp(false);
}

void CEmailReport::SetConfigure(tagSetupForQuillaComm* settings) {
    if (settings)
        m_pConfig = settings;
}

void CEmailReport::CancelSendMail() {
    m_bCancel.store(true);
    if (m_pRasController)
        m_pRasController->DisConnect(); // freed by SendEmail
}

void CEmailReport::HangUp(bool pause) {
    if (!m_pRasController)
        return;
    m_pRasController->DisConnect();
    if (pause)
        PlainSleep(kAfterHangUpMs);
    m_pRasController.reset();
}

int CEmailReport::SendEmail(const std::string& subject, const std::string& body) {
    // A cancel that came before this mail's first step (the window's close while it starts the
    // mail's worker) ends this mail; the mail then leaves none for the next.
    struct CancelSpent {
        std::atomic<bool>& cancel;
        ~CancelSpent() { cancel.store(false); }
    } spent{m_bCancel};
    if (!m_pConfig)
        return 0;
    const tagSetupForQuillaComm& config = *m_pConfig;
    const std::string server = ReadField(config.szMailServer);
    const std::string recipients = ReadField(config.szReportMail);
    if (recipients.size() < kMinServerOrList || server.size() < kMinServerOrList)
        return 0;

    const bool dialUp = config.nModemMailing != 0;
    if (dialUp) {
        HangUp(false); // a call left from an earlier mail
        const std::string phone = ReadField(config.szProviderPhone);
        const std::string user = ReadField(config.szProviderUser);
        std::string password = ReadField(config.szProviderPassword);
        if (phone.size() < kMinProviderText || user.size() < kMinProviderText || password.empty())
            return 0;
        const auto dial = std::make_shared<CRasController>();
        m_pRasController = dial;
        const int connected = dial->Connect(phone, user, password);
        Scrub(password);
        if (m_pRasController != dial)
            return 0; // another mail took the line during the dial and hung this call up
        if (!connected) {
            m_pRasController.reset();
            return 0;
        }
    }
    // From here on every way out hangs the provider's call up.
    struct CallGuard {
        CEmailReport* report;
        ~CallGuard() { report->HangUp(true); }
    } guard{this};

    CSMTP smtp(server, MailServerPort());
    smtp.SetAbortFlag(&m_bCancel);
    CMailMessage message;
    if (config.nSmtpAuth) {
        const std::string user = ReadField(config.szMailUser);
        std::string password = ReadField(config.szMailPassword);
        if (user.size() < kMinMailUser || password.empty())
            return 0;
        message.m_sAuthPassword = CBase64Enc(password).GetResult();
        message.m_sAuthUser = CBase64Enc(user).GetResult();
        Scrub(password);
    }
    message.m_sFrom = ReadField(config.szAdminMail);
    message.AddMultipleRecipients(recipients);
    message.m_sSubject = subject;
    message.m_sBody = body;
    if (config.nSmtpAuth)
        smtp.SetAuthMode(1);

    if (!smtp.Connect()) {
        if (!m_bCancel.load())
            plat::Notify(plat::NoticeKind::Error, kTextConnectFailed);
        return 0;
    }
    if (m_bCancel.load()) {
        smtp.Disconnect();
        return 0;
    }
    if (!smtp.SendMessageA(&message)) {
        Scrub(message.m_sAuthPassword);
        plat::Notify(plat::NoticeKind::Error, kTextSendFailed);
        return 0;
    }
    Scrub(message.m_sAuthPassword);
    // The server has answered the data with 250: it has the mail. A QUIT it leaves unanswered takes
    // nothing back, and a mail reported as failed would be sent again.
    if (!smtp.Disconnect())
        CVTrace::VTrace("CEmailReport: the server took the mail but did not end the dialogue (%s)\n",
                        smtp.GetLastError().c_str());
    return 1;
}
