#include "source/center/session/ServiceLogin.h"

#include "platform/strings/ResString.h"
#include "source/center/session/ServiceChannel.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/TextParams.h"

#include <cstring>

namespace {

// The client's own version text, sent as "Version".
constexpr uint32_t IDS_CLIENT_VERSION = 61207;
// The SUID, then the site's time zone when TIMEZONE is not 0.
constexpr size_t kSuidSize = 16;

} // namespace

int32_t CServiceLogin::GetReplyCode() const {
    std::lock_guard lock(m_replyLock);
    return m_nReplyCode;
}

void CServiceLogin::StoreReply(const uint8_t* body, int32_t textLength, int32_t binLength, int32_t code) {
    {
        std::lock_guard lock(m_replyLock);
        const int64_t length = int64_t(textLength) + binLength;
        if (textLength < 0 || binLength < 0 || (length > 0 && !body)) {
            m_reply.clear();
            m_nReplyText = m_nReplyBin = 0;
        } else {
            m_reply.assign(body, body + length);
            m_nReplyText = textLength;
            m_nReplyBin = binLength;
        }
        m_nReplyCode = code;
    }
    m_replyEvent.Set();
}

bool CServiceLogin::Login(const char* siteCode, const char* password, GUID& suid, std::string& version,
                          std::span<plat::Event* const> linkEnded) {
    if (!m_pChannel) {
        m_result.store(Result::NotSent);
        return false;
    }
    CTextParams params;
    params.SetValue("Version", LoadResString(IDS_CLIENT_VERSION));
    params.SetValue("SiteCode", siteCode ? siteCode : "");
    params.SetValue("Passwd", password ? password : "");
    std::string text;
    params.ToText(text);
    params.RemoveAll(); // the password stays in memory no longer than the request needs it

    // An answer left over from an earlier attempt is not this login's answer.
    m_replyEvent.Reset();
    {
        std::lock_guard lock(m_replyLock);
        m_reply.clear();
        m_nReplyCode = 0;
    }
    // The site expects the terminating NUL counted in the text length.
    const int sent =
        m_pChannel->SendFrame(SVC_LOGIN, text.c_str(), static_cast<int32_t>(text.size() + 1), nullptr, 0);
    std::fill(text.begin(), text.end(), '\0');
    if (sent != 0) {
        m_result.store(Result::NotSent);
        return false;
    }

    std::vector<plat::Event*> events{&m_replyEvent};
    events.insert(events.end(), linkEnded.begin(), linkEnded.end());
    const uint32_t waited = plat::WaitForAny(events, GetSessionWait(SessionWait::Login));
    if (waited != plat::kWaitObject0) {
        m_result.store(waited == plat::kWaitTimeout ? Result::NoAnswer : Result::LinkEnded);
        return false;
    }
    return ReadAnswer(suid, version);
}

bool CServiceLogin::ReadAnswer(GUID& suid, std::string& version) {
    std::vector<uint8_t> reply;
    int32_t textLength = 0, binLength = 0;
    {
        std::lock_guard lock(m_replyLock);
        if (m_nReplyCode != SVC_LOGIN_OK) {
            m_result.store(Result::Refused);
            return false;
        }
        reply.swap(m_reply);
        textLength = m_nReplyText;
        binLength = m_nReplyBin;
        // The answer is taken: its lengths go with its bytes.
        m_nReplyText = m_nReplyBin = 0;
    }

    std::string_view textPart;
    if (textLength > 0) {
        const auto* bytes = reinterpret_cast<const char*>(reply.data());
        textPart = std::string_view(bytes, strnlen(bytes, size_t(textLength)));
    }
    CTextParams answer;
    answer.FromText(textPart); // a site that sends no keys refuses nothing
    int32_t overc = 0, setup = 0, timeZone = 0, noModem = 0;
    answer.GetInt("OVERC", overc);
    answer.GetInt("SETUP", setup);
    answer.GetInt("TIMEZONE", timeZone);
    answer.GetInt("NOMODEM", noModem);
    int32_t model = 0;
    if (answer.GetInt("SiteModel", model)) {
        g_SiteContexts.SetSiteModel(model);
        if (CSiteSetupStore* store = g_pCurSiteStore) {
            store->m_nSiteModel = model;
            int32_t overlay = 0;
            if (answer.GetInt("IsOverlay", overlay)) {
                store->m_bOverlay = overlay != 0;
                store->m_bOverlayKeyMissing = 0;
            } else {
                store->m_bOverlay = 0;
                store->m_bOverlayKeyMissing = 1;
            }
        }
    }
    if (overc != 0) {
        m_bSiteFull = true;
        m_result.store(Result::SiteFull);
        return false;
    }
    if (setup != 0) {
        m_bInSetup = true;
        m_result.store(Result::InSetup);
        return false;
    }
    if (noModem != 0) {
        m_bNoConnection = true;
        m_result.store(Result::NoConnection);
        return false;
    }
    // The binary part holds the SUID and, when announced, the time zone; an answer too short for
    // what it announces is not a usable login.
    const size_t binNeeded = kSuidSize + (timeZone != 0 ? kTimeZoneSize : 0);
    if (binLength < 0 || size_t(binLength) < binNeeded) {
        m_result.store(Result::Unreadable);
        return false;
    }
    const uint8_t* bin = reply.data() + textLength;
    version.clear();
    answer.GetValue("SiteVersion", version);
    std::memcpy(&suid, bin, kSuidSize);
    if (timeZone != 0) {
        m_bHasTimeZone = true;
        std::memcpy(m_abTimeZone, bin + kSuidSize, kTimeZoneSize);
    }
    m_result.store(Result::Accepted);
    return true;
}
