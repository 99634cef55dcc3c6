// The login exchange of a site session: sends code 200 with the client's version, the site code
// and the password, waits for the answer the dispatcher keeps (201, or a refusal 206-208) and
// reads the site's keys. The refusal flags are set, never cleared, by refusals.
#pragma once

#include "platform/base/Event.h"
#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <vector>

class CServiceChannel;

class CServiceLogin {
public:
    static constexpr size_t kTimeZoneSize = 16;

    // How the last login ended, so that a refused one can say why.
    enum class Result {
        None,         // no login yet
        Accepted,     // 201, usable
        NotSent,      // the request could not go out on the link
        NoAnswer,     // nothing came within the login bound
        LinkEnded,    // the link ended (or the session closed) before an answer came
        Refused,      // the site answered with a refusal code (206, 207, 208)
        SiteFull,     // 201 with OVERC
        InSetup,      // 201 with SETUP
        NoConnection, // 201 with NOMODEM
        Unreadable,   // 201 whose binary part is shorter than it announces
    };

    CServiceLogin() = default;
    CServiceLogin(const CServiceLogin&) = delete;
    CServiceLogin& operator=(const CServiceLogin&) = delete;

    // The control link the request goes out on (not owned).
    void SetChannel(CServiceChannel* channel) { m_pChannel = channel; }
    // Runs the exchange. The wait (the login bound) also ends when one of the given events is set:
    // the session passes the events that tell its links have ended, so a dead link ends the login
    // at once. True when the site accepted; the SUID and version are then filled.
    bool Login(const char* siteCode, const char* password, GUID& suid, std::string& version,
               std::span<plat::Event* const> linkEnded);
    // Kept by the dispatcher for codes 201, 206, 207 and 208: a copy of the body, its lengths and
    // the code; sets the reply event.
    void StoreReply(const uint8_t* body, int32_t textLength, int32_t binLength, int32_t code);
    // Takes the answer kept by StoreReply apart (the last step of Login): the site's keys, then
    // its SUID and, when announced, its time zone from the binary part. True for an acceptance
    // that is usable as a login; the refusal flags are set by the keys that refuse.
    bool ReadAnswer(GUID& suid, std::string& version);

    bool IsSiteFull() const { return m_bSiteFull; }
    bool IsSiteInSetup() const { return m_bInSetup; }
    bool IsSiteNoConnection() const { return m_bNoConnection; }
    bool HasTimeZone() const { return m_bHasTimeZone; }
    const uint8_t* GetTimeZone() const { return m_abTimeZone; }
    int32_t GetReplyCode() const;
    Result GetResult() const { return m_result.load(); }

private:
    bool m_bSiteFull = false;
    uint8_t m_abTimeZone[kTimeZoneSize] = {};
    bool m_bHasTimeZone = false;
    bool m_bInSetup = false;
    bool m_bNoConnection = false;
    std::atomic<Result> m_result{Result::None};
    mutable std::mutex m_replyLock; // the reply is written by the session thread
    std::vector<uint8_t> m_reply;
    int32_t m_nReplyText = 0;
    int32_t m_nReplyBin = 0;
    int32_t m_nReplyCode = 0;
    plat::Event m_replyEvent{false};
    CServiceChannel* m_pChannel = nullptr;
};
