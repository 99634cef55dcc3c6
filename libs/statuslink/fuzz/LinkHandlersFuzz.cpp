// A status-link byte stream cut into packets as a connection's reader cuts it, each handed to the
// handler of one end: the first byte's low bit picks the station's answer handler or the site's
// request handler (on a site with its recorder database, state sets and system log, as the status
// server runs). Whatever arrives, the station keeps each memo and log entry of a whole record once,
// newest first, and a packet too short for its record leaves the lists as they were.
#include "libs/statuslink/ClientDizudeController.h"
#include "libs/statuslink/DizudeController.h"
#include "libs/statuslink/DizudeStateManager.h"
#include "libs/statuslink/LinkProtocol.h"
#include "libs/statuslink/Packet.h"
#include "libs/statuslink/PacketReader.h"
#include "libs/statuslink/PacketSocket.h"
#include "libs/statuslink/ResultCodes.h"
#include "testing/fuzz/FuzzFolder.h"
#include "testing/statussite/FakeRecorderDb.h"
#include "testing/statussite/StatusSite.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

using fuzz_support::Require;

namespace {

// Every whole packet of the stream, in order.
void ForEachPacket(const uint8_t* data, size_t size, const std::function<void(const CPacket&)>& take) {
    osprane::PacketReader reader;
    size_t used = 0;
    while (used < size && !reader.IsBroken()) {
        osprane::PacketReader::Result result;
        used += reader.Feed(data + used, size - used, result);
        if (result == osprane::PacketReader::kBadLength)
            return;
        if (result != osprane::PacketReader::kPacket)
            continue;
        const osprane::ReadPacket read = reader.TakePacket();
        CPacket packet;
        if (packet.SetArgument(read.header, read.body.empty() ? nullptr : read.body.data()) == osprane::kOk)
            take(packet);
    }
}

bool Whole(const CPacket& packet, uint32_t size) {
    return packet.GetBody() && packet.GetPacketLength() >= size;
}

void Station(const uint8_t* data, size_t size) {
    CDizudeStateManager store;
    CClientDizudeController client;
    client.SetStateMonitor(&store);
    ForEachPacket(data, size, [&](const CPacket& packet) {
        const size_t memos = client.GetMemoList().size();
        const size_t logs = client.GetSysLogList().size();
        client.TakeAnswer(packet);
        const bool memo = packet.GetCommand() == ANS_MEMO && Whole(packet, sizeof(MEMO));
        const bool log = packet.GetCommand() == ANS_SYSLOG && Whole(packet, sizeof(SYSTEM_LOG));
        Require(client.GetMemoList().size() == memos + (memo ? 1 : 0) &&
                client.GetSysLogList().size() == logs + (log ? 1 : 0));
        if (memo)
            Require(std::memcmp(&client.GetMemoList().front(), packet.GetBody(), sizeof(MEMO)) == 0);
        if (log)
            Require(std::memcmp(&client.GetSysLogList().front(), packet.GetBody(), sizeof(SYSTEM_LOG)) == 0);
    });
}

// The site as its status server runs, made once, with a memo and a log entry to serve: its recorder
// database lives in the fuzz folder.
struct Site {
    statussite::SiteParts parts;
    CPacketSocket socket; // the station's connection as the handler sees it: never connected here

    Site() {
        Require(statussite::MakeSite(parts, {.database = fuzz_support::FuzzFolder() / "site.db"}));
        statussite::AddMemoRow(parts.db, 1400000000, "subject", "comment");
        statussite::AddLogRow(parts.db, 1400000000, 3, "log entry");
    }
};

void SiteServer(const uint8_t* data, size_t size) {
    static Site* site = new Site; // lives as long as the fuzzing does
    ForEachPacket(data, size,
                  [&](const CPacket& packet) { site->parts.server.HandleRequest(0, site->socket, packet); });
    Require(site->parts.server.GetConnectNum() == 0);
}

const fuzz_support::Reader kEnds[] = {Station, SiteServer};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::RunPicked(data, size, kEnds);
    return 0;
}
