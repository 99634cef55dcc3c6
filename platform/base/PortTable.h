// The station's table of TCP ports: nine string values of the settings key
// HKEY_LOCAL_MACHINE\SOFTWARE\ZER4\PORT\, each a decimal number, with its default and the string
// id of its label in the port dialog. Every program that listens on or connects to one of these
// ports reads it through ReadPort, so one rule holds everywhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The nine values in the order the port dialog keeps them (its edits are 2125 + index).
enum class PortId : uint8_t {
    MainControl = 0,
    MainVideo = 1,
    AstraUpgrade = 2,
    Corvina = 3,
    Sirenta = 4,
    CenterBackupServer = 5,
    P2PCmd = 6,
    EmergencyConnect = 7,
    P2PAudio = 8,
};
inline constexpr int kPortCount = 9;

struct PortRow {
    PortId id;
    const char* valueName;   // value name under kPortTableKey
    uint16_t defaultPort;    // also written back as text when the stored one is unusable
    const char* defaultText; // the default as the table stores it
    uint32_t labelStringId;  // the port dialog's label text
};

// The key of the table, with the trailing separator the programs have always given it.
inline constexpr std::string_view kPortTableKey = "SOFTWARE\\ZER4\\PORT\\";

// The rows by index (PortId).
const std::array<PortRow, kPortCount>& PortTable();
const PortRow& PortRowOf(PortId id);

// The text conversion of the table: blanks skipped, then the leading decimal digits (none gives
// 0). The answer stops growing above 65535, so a long number cannot wrap into the port range.
long ParsePortText(std::string_view text);

// Reads a port of the table: a stored text that converts to 1..65535 is the port; anything else
// (missing, empty, not a number, 0, negative, above 65535) gives the row's default, which is
// written back to the store.
uint16_t ReadPort(PortId id);

// The stored text as it stands (empty when missing), for the port dialog.
std::string ReadPortText(PortId id);
// Stores a text under the row's value name; false when the store could not be written.
bool WritePortText(PortId id, std::string_view text);

} // namespace plat
