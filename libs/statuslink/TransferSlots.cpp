/*
 * Sends a station slot a packet that is only a header with the given command, answering 0 without
 * a server.
 */
#include "libs/statuslink/TransferSlots.h"

#include "libs/statuslink/DizudeController.h"

namespace osprane {

int SendEmptyAnswer(CDizudeController* server, uint8_t command, unsigned slot) {
    PACKET_HEADER header{};
    CPacket::InitHeader(&header);
    header.byCommand = command;
    header.dwLength = 0;
    return server ? server->Send(&header, sizeof header, slot) : 0;
}

} // namespace osprane
