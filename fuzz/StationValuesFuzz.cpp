// What the client reads back from its own store of settings and small files: containers stored as
// binary values of the settings, the port table, the unknown-sound file and a site's PTZ user
// priorities (PTZUser.dat). The first byte picks which, the rest is the value or the file (for a
// stored value, its first byte the value's type). Whatever the bytes, each is taken or refused
// without harm, and what the client writes back reads again to the same content.
#include "platform/base/DriveMap.h"
#include "platform/base/PortTable.h"
#include "platform/base/Settings.h"
#include "source/center/common/RegistryEx.h"
#include "source/center/common/UnknownSoundFile.h"
#include "source/center/tools/ptz/PtzUserPriority.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;
namespace fs = std::filesystem;

constexpr std::string_view kKey = "SOFTWARE\\ZER4\\FuzzValues";

// Stores the input as the value name of kKey, its first byte the value's type.
bool StoreValue(std::string_view name, const uint8_t* data, size_t size) {
    if (size == 0)
        return false;
    const uint32_t types[] = {plat::kRegBinary, plat::kRegSz, plat::kRegDword, plat::kRegNone};
    const uint32_t type = types[data[0] % 4];
    return plat::Settings::SetValue(plat::Hive::LocalMachine, kKey, name, type, data + 1, size - 1) ==
           plat::kRegOk;
}

// A container read back from the value, stored again and read again, is the same container.
template <typename Container, typename Read>
void RoundTrip(CRegistryEx& key, std::string_view name, Container initial, Read read) {
    Container loaded = initial;
    if (!(key.*read)(name, loaded))
        return;
    Require(key.WriteContainer("again", loaded));
    Container again = initial;
    Require((key.*read)("again", again));
    Require(again == loaded);
}

void FuzzContainers(const uint8_t* data, size_t size) {
    FuzzFolder();
    if (!StoreValue("value", data, size))
        return;
    CRegistryEx key(plat::Hive::LocalMachine);
    Require(key.Open(kKey, CRegistryEx::kKeyAllAccess));
    CStringList list;
    if (key.ReadStringList("value", list)) {
        Require(key.WriteContainer("again", list));
        CStringList again;
        Require(key.ReadStringList("again", again) && again == list);
    }
    CByteArray bytes;
    bytes.SetSize(3);
    RoundTrip(key, "value", bytes, &CRegistryEx::ReadByteArray);
    CWordArray words;
    words.SetSize(5);
    RoundTrip(key, "value", words, &CRegistryEx::ReadWordArray);
    RoundTrip(key, "value", CDWordArray(), &CRegistryEx::ReadDWordArray);
    CStringArray strings;
    strings.SetSize(2);
    RoundTrip(key, "value", strings, &CRegistryEx::ReadStringArray);
    CRegistryEx::Rect rect;
    if (key.ReadRect("value", rect)) {
        Require(key.WriteRect("again", rect));
        CRegistryEx::Rect again;
        Require(key.ReadRect("again", again) && again == rect);
    }
    CRegistryEx::Point point;
    if (key.ReadPoint("value", point)) {
        Require(key.WritePoint("again", point));
        CRegistryEx::Point again;
        Require(key.ReadPoint("again", again) && again == point);
    }
    std::string text;
    key.ReadString("value", text);
    int32_t number = 0;
    key.ReadInt("value", number);
}

// Whatever the table holds, a port read is a usable port, and what the table holds after the read
// gives that port again.
void FuzzPortTable(const uint8_t* data, size_t size) {
    FuzzFolder();
    if (size == 0)
        return;
    const auto id = static_cast<plat::PortId>(data[0] % plat::kPortCount);
    const plat::PortRow& row = plat::PortRowOf(id);
    if (!StoreValue(row.valueName, data + 1, size - 1))
        return;
    const std::string text = plat::ReadPortText(id);
    const long parsed = plat::ParsePortText(text);
    const uint16_t port = plat::ReadPort(id);
    Require(port != 0);
    Require(parsed >= 1 && parsed <= 65535 ? port == parsed : port == row.defaultPort);
    Require(plat::ReadPort(id) == port && plat::ParsePortText(plat::ReadPortText(id)) == port);
}

void FuzzUnknownSound(const uint8_t* data, size_t size) {
    const fs::path file = FuzzFolder() / "Unknown_soundfile.dat";
    if (!WriteInput(file, data, size))
        return;
    unknownsound::Setting setting{"C:\\sounds\\before.wav", 7};
    Require(unknownsound::Read(file, setting));
    Require(setting.path.size() < unknownsound::kPathBytes && setting.path.find('\0') == std::string::npos);
    Require(setting.seconds >= 0 && setting.seconds <= 255);
    if (size >= unknownsound::kFileBytes)
        Require(setting.seconds == data[unknownsound::kPathBytes]);
    else
        Require(setting.seconds == 7);
    const std::string bytes = unknownsound::FileBytes(setting);
    Require(bytes.size() == unknownsound::kFileBytes);
    Require(WriteInput(file, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    unknownsound::Setting again;
    Require(unknownsound::Read(file, again));
    Require(again.path == setting.path && again.seconds == setting.seconds);
}

void FuzzPtzUsers(const uint8_t* data, size_t size) {
    const fs::path folder = FuzzFolder() / "site";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!WriteInput(folder / kPtzUserFile, data, size))
        return;
    CPtzUserPriorityArray list;
    LoadPtzUserPriorities(folder.string(), list);
    for (const CPtzUserPriority* entry : list) {
        Require(entry != nullptr);
        const int32_t priority = GetPtzUserPriority(folder.string(), entry->GetUserName());
        if (!entry->GetUserName().empty() && FindPtzUserPriority(entry->GetUserName(), list) == entry)
            Require(priority == entry->GetPriority());
    }
    // What is saved loads again to the same users and priorities.
    Require(SavePtzUserPriorities(folder.string(), list));
    CPtzUserPriorityArray again;
    LoadPtzUserPriorities(folder.string(), again);
    Require(again.size() <= list.size());
    for (const CPtzUserPriority* entry : again) {
        const CPtzUserPriority* before = FindPtzUserPriority(entry->GetUserName(), list);
        Require(before != nullptr && before->GetPriority() == entry->GetPriority());
    }
    ClearPtzUserPriorities(list);
    ClearPtzUserPriorities(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzContainers, FuzzPortTable, FuzzUnknownSound,
                                                    FuzzPtzUsers};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
