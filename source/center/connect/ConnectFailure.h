// What a failed connection tells the person: the text of its cause, chosen from what the socket,
// the site's answer or the clock showed, with the site's address (and the port or the seconds
// waited) in it. A site that did not answer, an address that does not resolve, a port nobody
// listens on and a refused password each say so in their own words.
#pragma once

#include "source/center/session/ServiceLogin.h"

#include <cstdint>
#include <string>
#include <vector>

// The causes that the older texts lump together.
inline constexpr uint32_t IDS_CONNECT_NO_ANSWER = 63060;    // nothing came within the time
inline constexpr uint32_t IDS_CONNECT_NOT_RESOLVED = 63061; // the address names no known computer
inline constexpr uint32_t IDS_CONNECT_REFUSED = 63062;      // nothing takes connections at the port
inline constexpr uint32_t IDS_CONNECT_UNREACHABLE = 63063;  // the network has no way to the site
inline constexpr uint32_t IDS_CONNECT_CLOSED = 63064;       // the link ended before the login's answer
inline constexpr uint32_t IDS_CONNECT_UNREADABLE = 63065;   // a login answer too short to be used

// A text of the string table and what fills its "%s" places, in order.
struct CConnectMessage {
    uint32_t id = 0;
    std::vector<std::string> places;

    // The text in the user's language, its places filled.
    std::string Text() const;
};

// A link whose connect failed at the socket: netResult as plat::net gives it, the port tried.
CConnectMessage ConnectFailureMessage(int netResult, const std::string& address, uint16_t port);
// A site that said nothing within waitedMs.
CConnectMessage NoAnswerMessage(const std::string& address, uint32_t waitedMs);
// A login that ended without acceptance, by how it ended. The refusal keys of an answer (site
// full, in setup, no connection) have texts of their own and are chosen before this.
CConnectMessage LoginFailureMessage(CServiceLogin::Result result, const std::string& address,
                                    uint32_t loginWaitMs);
