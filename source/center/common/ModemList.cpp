/*
 * Keeps the numbered profiles in the settings store in step with the devices dial-up reports, and
 * answers questions about modems from them. GetModemName and GetPortName set off the one probe
 * through Refresh; questions by name reach it through FindModem, which turns a name into the index
 * the other reads need. The object itself holds just the probed flag, so two objects share the
 * profiles but each probes for itself.
 */
#include "source/center/common/ModemList.h"

#include "platform/base/ByteOrder.h"
#include "platform/base/FileLookup.h"
#include "platform/base/Settings.h"
#include "platform/dialup/DialUp.h"
#include "platform/dialup/DialUpSettings.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace {

constexpr auto kHive = plat::Hive::LocalMachine;
// The speeds a port may record; any other reads as 0.
constexpr std::array kStandardSpeeds{230400, 115200, 57600, 38400, 19200, 9600, 4800, 2400, 1200, 300, 110};
// The size of the port settings record a profile keeps; the speed lies at byte 4.
constexpr size_t kDcbBytes = 28;

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The search resumes behind the inserted text, so a replacement holding the pattern is not
// expanded again. An empty pattern must not be passed: it matches everywhere and the loop would
// not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The place of a device in the station's port map (1 for COM1); 0 when the map does not hold it.
int PortOf(const std::string& device) {
    // Port numbers are taken to run without gaps: the first one with no device ends the search, so
    // a device mapped beyond a gap reads as 0.
    for (int n = 1; n <= 64; ++n) {
        const std::string mapped = plat::dialup::PortDevice(n);
        if (mapped.empty())
            break;
        if (mapped == device)
            return n;
    }
    return 0;
}

} // namespace

CModemList::CModemList() = default;

CModemList::~CModemList() = default;

std::string CModemList::FormatModemIndex(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", index);
    return text;
}

std::string CModemList::GetModemKey(int index) {
    return std::string(kModemKey) + "\\" + FormatModemIndex(index);
}

std::string CModemList::ReadRegString(const std::string& key, const std::string& name,
                                      const std::string& def) {
    plat::RegValue value;
    if (plat::Settings::QueryValue(kHive, key, name, value) != plat::kRegOk)
        return def;
    // The value's type is not checked: its bytes up to the first zero are the text.
    std::string text(value.data.begin(), value.data.end());
    // Cuts off a stored terminator so that comparisons see only the text; with no zero byte, find
    // gives npos and the whole value stays.
    return text.substr(0, text.find('\0'));
}

void CModemList::Refresh() {
    if (m_bProbed)
        return;
    // Set before the work, so the probe is not repeated whatever it finds.
    m_bProbed = true;
    std::vector<plat::dialup::DeviceInfo> devices;
    plat::dialup::ListDevices(devices);
    int index = 0;
    for (const plat::dialup::DeviceInfo& device : devices) {
        if (index == kMaxModems)
            break;
        // The number is used up even when the profile is kept, so index ends as the first unused
        // one: after two devices the clean-up below starts at 0002.
        const std::string key = GetModemKey(index++);
        // A profile that names this device is kept as an operator left it.
        if (plat::Settings::KeyExists(kHive, key) && ReadRegString(key, "Device", "") == device.name)
            continue;
        plat::Settings::DeleteKey(kHive, key);
        plat::Settings::SetString(kHive, key, "Device", device.name);
        plat::Settings::SetString(kHive, key, "Model", device.name);
        // A device outside the port map gets an empty port, which GetPortNumber reads as 0 and
        // FindModem then passes over.
        const int port = PortOf(device.name);
        plat::Settings::SetString(kHive, key, "AttachedTo", port > 0 ? "COM" + std::to_string(port) : "");
        uint8_t dcb[kDcbBytes] = {};
        plat::WriteLe32(dcb, kDcbBytes);
        plat::WriteLe32(dcb + 4, kLineSpeed);
        plat::Settings::SetValue(kHive, key, "DCB", plat::kRegBinary, dcb, sizeof dcb);
        // The fragments written next start empty, so a new profile yields just "AT<cr>" from
        // BuildInitString and has no speaker control.
        plat::Settings::SetString(kHive, key, "Reset", "ATZ");
        for (const char* fragment : kFragmentNames)
            plat::Settings::SetString(kHive, key + "\\Settings", fragment, "");
    }
    // Profiles past the modems found are of modems that are gone.
    for (; index < kMaxModems; ++index)
        if (plat::Settings::KeyExists(kHive, GetModemKey(index)) &&
            !ReadRegString(GetModemKey(index), "Device", "").empty())
            plat::Settings::DeleteKey(kHive, GetModemKey(index));
}

bool CModemList::Counts(const std::string& name) {
    return !name.empty() && name.find(kVirtualModemName) == std::string::npos;
}

std::string CModemList::GetModemName(int index) {
    Refresh();
    if (index < 0 || index >= kMaxModems)
        return {};
    // Refresh matches profiles on Device while the name given out is Model, so an operator can
    // rename a modem without losing its profile.
    return ReadRegString(GetModemKey(index), "Model", "");
}

// Positions in this list are not profile indexes: when profile 0 is left out and profile 1 counts,
// entry 0 is profile 1.
std::vector<std::string> CModemList::GetModemNames() {
    std::vector<std::string> names;
    for (int i = 0; i < kMaxModems; ++i) {
        std::string name = GetModemName(i);
        if (Counts(name))
            names.push_back(std::move(name));
    }
    return names;
}

int CModemList::GetCount() {
    return static_cast<int>(GetModemNames().size());
}

std::string CModemList::GetFirstModem() {
    const std::vector<std::string> names = GetModemNames();
    return names.empty() ? std::string() : names.front();
}

int CModemList::FindModem(const std::string& name) {
    if (name.empty())
        return -1;
    // Of two modems with one name, the lowest index with a port wins.
    const std::string wanted = Upper(name);
    for (int i = 0; i < kMaxModems; ++i)
        if (Upper(GetModemName(i)) == wanted && GetPortNumber(i) > 0)
            return i;
    return -1;
}

std::string CModemList::GetPortName(int index) {
    Refresh();
    if (index < 0 || index >= kMaxModems)
        return {};
    return ReadRegString(GetModemKey(index), "AttachedTo", "");
}

int CModemList::GetPortNumber(int index) {
    const std::string port = GetPortName(index);
    if (port.size() <= 3)
        return 0;
    // "COM12" gives 12: the first three characters are skipped unchecked and the first non-digit
    // ends the number. The bound keeps the result at 999999 or less, so the int cannot overflow
    // however long the text is.
    int number = 0;
    for (size_t i = 3;
         i < port.size() && std::isdigit(static_cast<unsigned char>(port[i])) && number < 100000; ++i)
        number = number * 10 + (port[i] - '0');
    return number;
}

int CModemList::GetBaudRate(const std::string& name) {
    const int index = FindModem(name);
    if (index < 0)
        return 0;
    plat::RegValue value;
    if (plat::Settings::QueryValue(kHive, GetModemKey(index), "DCB", value) != plat::kRegOk ||
        value.data.size() < 8)
        return 0;
    // 115200 is stored as the bytes 00 C2 01 00. Only the listed speeds pass, so a damaged record
    // reads as 0.
    const int speed = static_cast<int>(plat::ReadLe32(value.data.data() + 4));
    for (const int standard : kStandardSpeeds)
        if (standard == speed)
            return speed;
    return 0;
}

std::string CModemList::Fragment(int index, std::string_view name) {
    if (index < 0)
        return {}; // a modem that is not found has no fragments
    return ReadRegString(GetModemKey(index) + "\\Settings", std::string(name), "");
}

bool CModemList::HasSpeakerControl(const std::string& name) {
    const int index = FindModem(name);
    return !Fragment(index, "SpeakerMode_Dial").empty() && !Fragment(index, "SpeakerMode_OFF").empty();
}

int CModemList::CountSpeakerVolumes(const std::string& name) {
    const int index = FindModem(name);
    int count = 0;
    for (const char* volume : {"SpeakerVolume_Low", "SpeakerVolume_Med", "SpeakerVolume_High"})
        count += Fragment(index, volume).empty() ? 0 : 1;
    return count;
}

std::string CModemList::BuildInitString(const std::string& name, int speakerMode) {
    const int index = FindModem(name);
    // Each fragment is added as stored behind the single "AT" and absent ones add nothing, so an
    // unknown name gives "AT<cr>".
    std::string text = "AT";
    std::string timer = Fragment(index, "CallSetupFailTimer");
    ReplaceAll(timer, "<#>", "60");
    std::string inactivity = Fragment(index, "InactivityTimeout");
    ReplaceAll(inactivity, "<#>", "0");
    text += timer + inactivity;
    if (speakerMode != -1 && HasSpeakerControl(name)) {
        const int volumes = CountSpeakerVolumes(name);
        const std::string dial = Fragment(index, "SpeakerMode_Dial");
        // The volume goes ahead of the dial fragment: "L1" and "M1" give "L1M1" for mode 1. With
        // no volume fragments at all, mode 1 adds the dial fragment alone and modes 2 and 3 add
        // nothing.
        switch (speakerMode) {
        case 0:
            text += Fragment(index, "SpeakerMode_OFF");
            break;
        case 1:
            text += volumes == 0 ? dial : Fragment(index, "SpeakerVolume_Low") + dial;
            break;
        case 2:
            if (volumes > 0)
                text += Fragment(index, "SpeakerVolume_Med") + dial;
            break;
        case 3:
            if (volumes > 0)
                text += Fragment(index, "SpeakerVolume_High") + dial;
            break;
        default:
            break;
        }
    }
    for (const char* fragment :
         {"ErrorControl_On", "Compression_On", "FlowControl_Hard", "Modulation_CCITT", "Blind_Off"})
        text += Fragment(index, fragment);
    // The notation the fragments use for a carriage return; shown to the operator as it stands.
    return text + "<cr>";
}

std::string CModemList::GetResetString(const std::string& name) {
    const int index = FindModem(name);
    // Without this test, index -1 would be formatted as "-001" and read from a key that is no
    // profile's.
    if (index < 0)
        return {};
    const std::string reset = ReadRegString(GetModemKey(index), "Reset", "");
    return plat::EqualsNoCase(reset, "NONE") ? std::string() : reset;
}

// Reads the store as it stands, without a probe; a failed listing answers like an empty one.
std::string CModemList::GetFirstSubKey(const std::string& key, const std::string& subKey) {
    std::vector<std::string> names;
    if (plat::Settings::EnumSubKeys(kHive, key + "\\" + subKey, names) != plat::kRegOk || names.empty())
        return {};
    return names.front();
}
