#include "source/center/common/StationFlags.h"

#include "platform/base/Event.h"
#include "platform/base/MessageTarget.h"
#include "platform/base/NamedMutex.h"
#include "platform/base/Settings.h"
#include "platform/net/TcpSocket.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

namespace {

// Opens the key for reading and, when it is missing, makes it (an empty key), as the installer
// would have; then reads the value as a 32-bit number. Nothing when the value is missing or is
// not four bytes long.
std::optional<uint32_t> ReadFlag(const char* name) {
    if (!plat::Settings::KeyExists(plat::Hive::LocalMachine, kStationFlagsKey))
        plat::Settings::CreateKey(plat::Hive::LocalMachine, kStationFlagsKey);
    plat::RegValue value;
    if (plat::Settings::QueryValue(plat::Hive::LocalMachine, kStationFlagsKey, name, value) != plat::kRegOk)
        return std::nullopt;
    if (value.data.size() != sizeof(uint32_t))
        return std::nullopt;
    uint32_t number = 0;
    std::memcpy(&number, value.data.data(), sizeof number);
    return number;
}

// How long one turn of the caller's loop waits for the look-up to finish.
constexpr uint32_t kLookUpTurnMs = 10;

constexpr std::array kOemCodes{OEM_201, OEM_202, OEM_203, OEM_204};

} // namespace

int GetOemType() {
    const auto value = ReadFlag("COemType");
    if (!value)
        return OEM_DEFAULT;
    const auto code = static_cast<int32_t>(*value);
    for (int known : kOemCodes)
        if (code == known)
            return code;
    return OEM_DEFAULT;
}

int IsLiteType() {
    const auto value = ReadFlag("CLiteType");
    return value && *value != 0 ? 1 : 0;
}

int IsCentralStation() {
    const auto value = ReadFlag("CentralStation");
    return value && *value == 1 ? 1 : 0;
}

bool IsWindowsNT5() {
    return false;
}

CInstanceMutex::CInstanceMutex(const char* name) {
    auto mutex = std::make_unique<plat::NamedMutex>(name ? name : "");
    if (mutex->TryAcquire())
        m_hMutex = std::move(mutex);
}

CInstanceMutex::~CInstanceMutex() = default; // the NamedMutex lets the name go

std::string ResolveHostToIp(std::string_view address, uint32_t timeoutMs) {
    const std::string text(address.substr(0, address.find('\0')));
    bool hostName = false;
    for (char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            hostName = true;
    if (!hostName)
        return text;
    // The site list and the site tree ask on the user-interface thread: the look-up runs on a
    // worker, bounded by the time limit, while the caller keeps its message loop turning.
    struct LookUp {
        plat::Event done{true};
        uint32_t address = 0;
        int result = plat::net::kNetError;
    };
    std::shared_ptr<LookUp> lookUp;
    try {
        lookUp = std::make_shared<LookUp>();
        std::thread([lookUp, text, timeoutMs] {
            lookUp->result = plat::net::LookUpHost(text, timeoutMs, lookUp->address);
            lookUp->done.Set();
        }).detach();
    } catch (const std::exception&) {
        return text;
    }
    while (lookUp->done.Wait(0) != plat::kWaitObject0)
        plat::PumpMessages(kLookUpTurnMs);
    if (lookUp->result != plat::net::kNetOk)
        return text;
    // The address is in network order: its first byte in memory is the first number.
    uint8_t bytes[4];
    std::memcpy(bytes, &lookUp->address, sizeof bytes);
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    return dotted;
}
