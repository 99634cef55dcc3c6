// The station's variant flags, kept as 32-bit values of HKEY_LOCAL_MACHINE\software\zer4 in the
// settings store: the OEM variant code, the lite edition and the central-station mode. Every call
// reads the store afresh (the installer or another program may change them), and no error reaches
// the caller: whatever cannot be read counts as 0. Beside them: the guard that keeps a second copy
// of the client from running, and the turn of a site's host name into a dotted address.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat {
class NamedMutex;
}

// The key that holds the flags.
inline constexpr const char* kStationFlagsKey = "software\\zer4";

// OEM variant codes.
inline constexpr int OEM_DEFAULT = 0;
inline constexpr int OEM_201 = 201;
inline constexpr int OEM_202 = 202;
inline constexpr int OEM_203 = 203;
inline constexpr int OEM_204 = 204;

// "COemType": 201, 202, 203 or 204 as stored; any other number, or no value, is the default
// variant 0.
int GetOemType();
// "CLiteType": 1 when the value is not 0, else 0.
int IsLiteType();
// "CentralStation": 1 only when the value is exactly 1, else 0.
int IsCentralStation();

// False: the client never runs on Windows 2000 or XP here, so nothing takes the ways that only
// those systems needed.
bool IsWindowsNT5();

// The name under which one copy of the client holds its guard.
inline constexpr const char* kInstanceMutexName = "Ostrel Zuzera";

// Keeps a second copy of the client from starting: the program holds one for its whole run. The
// guard is a named mutex of the station; when another copy holds the name, or the mutex cannot be
// made at all, this object holds nothing and the start-up ends without a word.
class CInstanceMutex {
public:
    explicit CInstanceMutex(const char* name = kInstanceMutexName);
    virtual ~CInstanceMutex();
    CInstanceMutex(const CInstanceMutex&) = delete;
    CInstanceMutex& operator=(const CInstanceMutex&) = delete;

    // True when this object holds no mutex: another copy runs (or the mutex could not be made).
    bool IsAlreadyRunning() const { return !m_hMutex; }

private:
    std::unique_ptr<plat::NamedMutex> m_hMutex; // empty when not held
};

// How long a host-name look-up may take before the address is used as it was given.
inline constexpr uint32_t kResolveHostTimeoutMs = 5000;

// The site address to connect to. A text holding a letter is a host name: it becomes the first
// IPv4 address the name service gives, as "%d.%d.%d.%d". Dotted text, and a name that cannot be
// looked up within timeoutMs, come back unchanged. The whole address field may be given as it is
// stored: the text ends at its first NUL byte, whatever its length.
std::string ResolveHostToIp(std::string_view address, uint32_t timeoutMs = kResolveHostTimeoutMs);
