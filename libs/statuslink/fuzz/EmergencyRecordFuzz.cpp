// Packets of the emergency push as the station's listener handles them. The first byte picks the
// sender (bits 0-1: a listed site's address, another listed site's that the list names by host
// name, a stranger's, none), the edition (bit 2: the Quilla edition, whose check list the alarms
// update), whether the settings name the stranger by a host name of its own (bit 3) and the log's
// size (bits 4-7); the rest is the byte stream, cut into packets as a connection's reader cuts it.
// Whatever arrives, in either edition the log stays within its size, every alarm in it came from a
// sender that may speak for the alarm's site, with that sender as the address a hand-over connects
// to, and only a site the sender may speak for is updated.
#include "libs/statuslink/EmergencyInfo.h"
#include "libs/statuslink/EmergencyListManager.h"
#include "libs/statuslink/EmergencyListener.h"
#include "libs/statuslink/EmergencySettings.h"
#include "libs/statuslink/FixedText.h"
#include "libs/statuslink/LinkSettings.h"
#include "libs/statuslink/PacketReader.h"
#include "platform/base/Settings.h"
#include "platform/net/TcpSocket.h"
#include "testing/fuzz/FuzzFolder.h"

#include <arpa/inet.h>

#include <cstdint>
#include <string>
#include <vector>

using fuzz_support::Require;

namespace {

constexpr const char* kSiteA = "127.0.0.1";
constexpr const char* kSiteB = "10.1.2.3"; // listed as gate.example
constexpr const char* kStranger = "192.168.9.9";

struct Entry {
    const char* address;
    const char* id;
    const char* updatedBy; // the one sender that may update it (the dial-up site: a named sender)
};
constexpr Entry kEntries[] = {
    {kSiteA, "SITE-A", kSiteA}, {"gate.example", "SITE-B", kSiteB}, {"0123456789", "DIAL", kStranger}};

// The settings are written only when they change: each write is a whole file.
void Configure(bool quilla, bool nameStranger) {
    static int edition = -1;
    static int named = -1;
    if (edition != int(quilla)) {
        plat::Settings::SetDword(plat::Hive::LocalMachine, "software\\zer4", "ISQUILLA", quilla ? 1 : 0);
        edition = int(quilla);
    }
    if (named != int(nameStranger)) {
        plat::Settings::SetString(plat::Hive::LocalMachine, osprane::kLinkSettingsKey,
                                  osprane::kEmergencySitesValue,
                                  nameStranger ? "10.9.9.9 stranger.example" : "");
        named = int(nameStranger);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fuzz_support::FuzzFolder(); // the settings stay inside the fuzz folder
    static const bool resolver = [] {
        plat::net::SetNameResolverForTests([](const std::string& host, uint32_t& address) {
            const char* dotted = host == "gate.example"       ? kSiteB
                                 : host == "stranger.example" ? kStranger
                                                              : nullptr;
            return dotted && inet_pton(AF_INET, dotted, &address) == 1;
        });
        return true;
    }();
    (void)resolver;
    static const char* const kSenders[] = {kSiteA, kSiteB, kStranger, ""};
    const std::string sender = kSenders[data[0] & 3];
    const bool quilla = (data[0] & 4) != 0;
    const bool nameStranger = (data[0] & 8) != 0;
    Configure(quilla, nameStranger);

    // One listener for every input, emptied at each: its host names stay known, as a running
    // listener's do, instead of being looked up again for every input.
    static CEmergencyListManager rows;
    static CEmergencyListener listener;
    static CSiteAutoCheckInfoList checkList;
    static std::vector<osprane::ListedSite> listed;
    listener.DestoryAllEventObject();
    listener.SetListManager(&rows);
    listener.SetLogMaxSize(4 + (data[0] >> 4));
    checkList.clear();
    listed.clear();
    for (const Entry& entry : kEntries) {
        CSiteAutoCheckInfo info{};
        osprane::WriteField(info.SiteItem.SiteInfo.szAddress, entry.address);
        osprane::WriteField(info.SiteItem.SiteInfo.szSiteID, entry.id);
        info.tNotified = 5; // an update sets it to 0
        checkList.push_back(info);
        listed.push_back({entry.address, entry.id});
    }
    // The Quilla edition's sites are its check list; the others' come from the owner's source.
    listener.SetSiteList(&checkList);
    listener.SetListedSites([quilla] { return quilla ? std::vector<osprane::ListedSite>{} : listed; });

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
        Require(log.size() <= size_t(quilla ? CEmergencyListener::kMaxLogSize : listener.GetLogMaxSize()));
        for (size_t i = 0; i < log.size(); ++i) {
            Require(log[i].sender == sender &&
                    listener.MaySpeakFor(log[i].sender, osprane::ReadField(log[i].record.szSiteID)));
            Require(!quilla || log[i].record.nEventType == 2);
            const auto info = listener.GetSiteInfo(static_cast<int>(i));
            Require(info && osprane::ReadField(info->szAddress) == sender);
        }
        size_t index = 0;
        for (const CSiteAutoCheckInfo& entry : checkList) {
            const Entry& expected = kEntries[index++];
            if (entry.tNotified == 0)
                Require(quilla && sender == expected.updatedBy && (sender != kStranger || nameStranger));
        }
    }
    return 0;
}
