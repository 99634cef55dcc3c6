/*
 * Holds the rows of the port table and moves their texts to and from the settings store. ReadPort
 * fetches a row's text, converts it with ParsePortText and, when the number is outside 1..65535,
 * stores and answers the row's default. A PortId is itself the index of its row, so lookups need
 * no search.
 */
#include "platform/base/PortTable.h"

#include "platform/base/Settings.h"

namespace plat {
namespace {

// Number and text of a default must agree: ReadPort answers the one and stores the other for the
// next read.
constexpr std::array<PortRow, kPortCount> kRows{{
    {PortId::MainControl, "Main_Control_Port", 8080, "8080", 65065},
    {PortId::MainVideo, "Main_Video_Port", 8081, "8081", 65066},
    {PortId::AstraUpgrade, "AstraUpgrade", 8083, "8083", 65067},
    {PortId::Corvina, "Corvina", 8084, "8084", 65068},
    {PortId::Sirenta, "Sirenta", 8085, "8085", 65069},
    {PortId::CenterBackupServer, "CenterBackupServer", 8090, "8090", 65070},
    {PortId::P2PCmd, "P2P_Cmd", 3001, "3001", 65071},
    {PortId::EmergencyConnect, "Emergency_Connect", 6911, "6911", 65073},
    {PortId::P2PAudio, "P2P_Audio", 3005, "3005", 65072},
}};

constexpr bool RowsInIndexOrder() {
    for (size_t i = 0; i < kRows.size(); ++i)
        if (static_cast<size_t>(kRows[i].id) != i)
            return false;
    return true;
}
// A row out of place would give PortRowOf another port's name and default, so it stops the build.
static_assert(RowsInIndexOrder());

constexpr long kPortMax = 65535;

} // namespace

const std::array<PortRow, kPortCount>& PortTable() {
    return kRows;
}

const PortRow& PortRowOf(PortId id) {
    return kRows[static_cast<size_t>(id)];
}

long ParsePortText(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    long value = 0;
    // Later digits are passed over once the value exceeds the limit: "99999999" stops at 99999, so
    // nothing overflows.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= kPortMax)
            value = value * 10 + (text[i] - '0');
    return value;
}

uint16_t ReadPort(PortId id) {
    const PortRow& row = PortRowOf(id);
    const long value = ParsePortText(ReadPortText(id));
    if (value >= 1 && value <= kPortMax)
        return static_cast<uint16_t>(value);
    // Written back, so every program of the station then agrees on the default.
    WritePortText(id, row.defaultText);
    return row.defaultPort;
}

std::string ReadPortText(PortId id) {
    return Settings::GetString(Hive::LocalMachine, kPortTableKey, PortRowOf(id).valueName);
}

bool WritePortText(PortId id, std::string_view text) {
    return Settings::SetString(Hive::LocalMachine, kPortTableKey, PortRowOf(id).valueName, text) == kRegOk;
}

} // namespace plat
