/*
 * Turns a socket result, a login result or a waiting time into a CConnectMessage, which is a
 * string ID with the values for its places. Two tables map the known causes, and a result found in
 * neither gets a general text without places. The string itself is loaded only when Text is
 * called.
 */
#include "source/center/connect/ConnectFailure.h"

#include "platform/net/TcpSocket.h"
#include "platform/strings/ResString.h"
#include "source/center/connect/PostConnectSetup.h"

namespace {

// The socket's causes that name themselves; any other failure keeps the general text.
struct NetCause {
    int netResult;
    uint32_t stringId;
    // When set, the port follows the address as the second place, so the text must take them in
    // that order.
    bool withPort;
};
constexpr NetCause kNetCauses[] = {
    {plat::net::kNetBadAddress, IDS_CONNECT_NOT_RESOLVED, false},
    {plat::net::kNetRefused, IDS_CONNECT_REFUSED, true},
    {plat::net::kNetUnreachable, IDS_CONNECT_UNREACHABLE, false},
};

// How a login ended, and its text (a refusal by the site's own answer keeps the text that asks
// for the ID and the password to be checked).
struct LoginCause {
    CServiceLogin::Result result;
    uint32_t stringId;
    bool withAddress;
};
constexpr LoginCause kLoginCauses[] = {
    {CServiceLogin::Result::Refused, IDS_CONNECT_LOGIN_FAILED, false},
    {CServiceLogin::Result::LinkEnded, IDS_CONNECT_CLOSED, true},
    {CServiceLogin::Result::NotSent, IDS_CONNECT_CLOSED, true},
    {CServiceLogin::Result::Unreadable, IDS_CONNECT_UNREADABLE, true},
};

std::string Seconds(uint32_t ms) {
    // Rounds up, so a started second counts whole: 15000 ms gives 15 and 15001 ms gives 16.
    return std::to_string((ms + 999) / 1000);
}

} // namespace

std::string CConnectMessage::Text() const {
    return FillTextPlaces(LoadResString(id), places);
}

CConnectMessage ConnectFailureMessage(int netResult, const std::string& address, uint16_t port) {
    for (const NetCause& cause : kNetCauses)
        if (cause.netResult == netResult)
            return cause.withPort ? CConnectMessage{cause.stringId, {address, std::to_string(port)}}
                                  : CConnectMessage{cause.stringId, {address}};
    return {IDS_CONNECT_FAILED, {}};
}

CConnectMessage NoAnswerMessage(const std::string& address, uint32_t waitedMs) {
    return {IDS_CONNECT_NO_ANSWER, {address, Seconds(waitedMs)}};
}

CConnectMessage LoginFailureMessage(CServiceLogin::Result result, const std::string& address,
                                    uint32_t loginWaitMs) {
    // Handled before the table because this text needs the seconds waited as well, which a
    // LoginCause row cannot supply.
    if (result == CServiceLogin::Result::NoAnswer)
        return NoAnswerMessage(address, loginWaitMs);
    for (const LoginCause& cause : kLoginCauses)
        if (cause.result == result)
            return cause.withAddress ? CConnectMessage{cause.stringId, {address}}
                                     : CConnectMessage{cause.stringId, {}};
    // A result without a row gets the same text as Refused.
    return {IDS_CONNECT_LOGIN_FAILED, {}};
}
