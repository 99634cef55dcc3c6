// The record of one dial-up connection on disk, so that every program of the station sees the
// connections of the others: <run folder>/link-<pid>-<number>, written when a dial starts and
// removed when its connection ends. It names the entry, the modem, who dialled, and the PPP
// daemon with its start time (so a later process with the same number is never taken for it).
#pragma once

#include "platform/dialup/DialUpTypes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::dialup {

struct LinkRecord {
    int ownerPid = 0;
    uint32_t number = 0;
    uint64_t ownerStart = 0;
    std::string entryName;
    std::string deviceName;
    uint64_t holder = 0;
    int daemonPid = 0;
    uint64_t daemonStart = 0;

    ConnHandle Handle() const { return (static_cast<uint64_t>(ownerPid) << 32) | number; }
    std::filesystem::path Path() const;

    // Writes the record whole; false when it cannot be written.
    bool Save() const;
    void Remove() const;
    // The text of a record file (at most 4 KiB are read).
    static std::optional<LinkRecord> Parse(std::string_view fileName, std::string_view text);
    std::string Format() const;
    // Every record in the run folder.
    static std::vector<LinkRecord> LoadAll();
    // Whether the daemon it names still runs (the same process, not a later one with its number).
    bool DaemonAlive() const;
    bool OwnerAlive() const;
};

} // namespace plat::dialup
