// Packets of the emergency push as the station's listener handles them, from one of four senders:
// the first byte picks it (a listed site's address, another listed site's, a stranger's, none);
// the rest is the byte stream, cut into packets as a connection's reader cuts it. Whatever arrives,
// the log stays within its size, and every alarm in it came from a sender that may speak for the
// alarm's site, with that sender as the address a hand-over connects to.
#include "libs/statuslink/EmergencyInfo.h"
#include "libs/statuslink/EmergencyListManager.h"
#include "libs/statuslink/EmergencyListener.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/PacketReader.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <string>
#include <vector>

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fuzz_support::FuzzFolder(); // the settings stay inside the fuzz folder
    static const char* const kSenders[] = {"127.0.0.1", "10.1.2.3", "192.168.9.9", ""};
    const std::string sender = kSenders[data[0] % 4];

    CEmergencyListManager rows;
    CEmergencyListener listener;
    listener.SetListManager(&rows);
    listener.SetLogMaxSize(4 + (data[0] >> 2) % 8);
    listener.SetListedSites([] {
        return std::vector<osprane::ListedSite>{
            {"127.0.0.1", "SITE-A"}, {"10.1.2.3", "SITE-B"}, {"0123456789", "DIAL"}};
    });

    osprane::PacketReader reader;
    size_t used = 1;
    while (used < size && !reader.IsBroken()) {
        osprane::PacketReader::Result result;
        used += reader.Feed(data + used, size - used, result);
        if (result == osprane::PacketReader::kBadLength)
            break;
        if (result != osprane::PacketReader::kPacket)
            continue;
        const osprane::ReadPacket read = reader.TakePacket();
        listener.HandlePacket(read.header, read.body.empty() ? nullptr : read.body.data(), sender);

        const CEmergencyLog& log = listener.GetEmergencyLog();
        Require(log.size() <= size_t(listener.GetLogMaxSize()));
        for (size_t i = 0; i < log.size(); ++i) {
            Require(log[i].sender == sender &&
                    listener.MaySpeakFor(log[i].sender, osprane::ReadField(log[i].record.szSiteID)));
            const auto info = listener.GetSiteInfo(static_cast<int>(i));
            Require(info && osprane::ReadField(info->szAddress) == sender);
        }
    }
    return 0;
}
