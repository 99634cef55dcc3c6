#include "programs/launcher/CommandPort.h"

#include "platform/net/TcpSocket.h"

namespace pexil {

bool CommandPort::SendCommandText(std::string_view text) const {
    plat::net::TcpSocket socket;
    if (socket.Connect("127.0.0.1", m_port, kAttemptTimeoutMs) != plat::net::kNetOk)
        return false;
    // A short send would leave the client a cut command that it might still act on: every byte
    // goes, or the attempt counts as failed.
    return socket.SendAll(text.data(), text.size(), kAttemptTimeoutMs) == plat::net::kNetOk;
}

} // namespace pexil
