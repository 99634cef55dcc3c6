// The files by which the site status monitor keeps its settings and meets the client and the alarm
// monitor: the dial-up settings (ModemA.cfg), the monitor settings (CorvinaSetup.dat), its pid file
// and the two direct-connect files. Folders are given by the caller, so tests use their own.
#pragma once

#include "libs/statuslink/SetupRecords.h"
#include "libs/statuslink/SiteRecords.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvina {

// The client's dial-up settings record; only its first int32, the connection type, is used.
struct ModemConfig {
    static constexpr size_t kSize = 100;
    static constexpr int32_t kLan = 3;
    std::array<uint8_t, kSize> bytes{};

    int32_t ConnectionKind() const;
    // 1 LAN when the stored kind is 3, else 2 dial-up.
    int ConnectionType() const { return ConnectionKind() == kLan ? 1 : 2; }
    static ModemConfig Defaults();
};

enum class ModemLoad {
    Read,         // 100 bytes read
    CreateFailed, // the file was missing and could not be written: defaults in memory
    Short,        // fewer than 100 bytes: what arrived is kept, the rest zero
};

// Reads ModemA.cfg of the data folder; a missing file is written with the defaults first.
ModemLoad LoadModemConfig(std::string_view dataFolder, ModemConfig& config);

// Reads CorvinaSetup.dat; when it is missing or not 16 bytes long, the defaults are written (whole,
// through a temporary file) and answered. written tells whether the file was replaced.
tagSetup LoadMonitorSetup(std::string_view dataFolder, bool* written = nullptr);

// Replaces CorvinaSetup.dat with the record, whole; false when it cannot be written (the old file
// then stays as it was).
bool SaveMonitorSetup(std::string_view dataFolder, const tagSetup& setup);

// Writes the window title with its terminating zero to Corvina.pid; false when it cannot be written.
bool WritePidFile(std::string_view installFolder, std::string_view title);

enum class DirectConnect {
    None,  // no file
    Short, // a file of fewer than 92 bytes: left in place
    Taken, // read whole and deleted
};

// Takes the site of CorvinaDConnect.dat: a 92-byte read deletes the file.
DirectConnect TakeDirectConnect(std::string_view installFolder, CSiteInfo& site);

// Writes the current site to CenterDConnect.dat for the client; false when it cannot be written.
bool WriteCenterDirectConnect(std::string_view installFolder, const CSiteInfo& site);

// A path below one of the folders, with the case-insensitive lookup of system files.
std::string FileIn(std::string_view folder, std::string_view name);

} // namespace corvina
