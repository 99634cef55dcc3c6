// The settings store in place of the registry: keys under three roots, each holding named values
// of type string, 32-bit or binary, and subkeys. Key paths and value names compare ignoring case
// and keep the spelling they were created with. One file under the station root
// (<root>/settings.reg), rewritten whole and atomically (temp file, fsync, rename) under a lock
// file, so it is safe across threads and processes and a crash leaves the old or the new file.
// A holder that keeps the lock too long makes a call fail with kRegTimeout, never hang.
// Results are Windows error codes, so callers that report the registry's status keep working.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class Hive : uint8_t { ClassesRoot, CurrentUser, LocalMachine };

// Value types, as the registry numbers them.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;

// Status codes, as the registry numbers them.
inline constexpr long kRegOk = 0;
inline constexpr long kRegNotFound = 2;      // key or value missing
inline constexpr long kRegAccessDenied = 5;  // the store file cannot be written
inline constexpr long kRegInvalidParam = 87; // bad key path or value name
inline constexpr long kRegMoreData = 234;    // the caller's buffer is too small
inline constexpr long kRegNoMoreItems = 259; // enumeration index past the end
inline constexpr long kRegIoError = 1117;    // the store file cannot be read or is damaged
inline constexpr long kRegTimeout = 1460;    // another holder kept the store's lock too long

struct RegValue {
    uint32_t type = kRegNone;
    std::vector<uint8_t> data; // a string value holds its bytes and a terminating zero
};

class Settings {
public:
    // Key paths use '\' between names ("SOFTWARE\ZER4\PORT"); leading and trailing '\' are ignored.
    // A volatile key (and its values) lives in a second file under $XDG_RUNTIME_DIR (else the
    // private folder /tmp/dizude-<uid>), so it is gone after the machine restarts, as a volatile
    // registry key is. Keys made below a volatile key are volatile too, and so are the missing
    // keys that CreateKey makes on the way to a volatile one.
    static long CreateKey(Hive hive, std::string_view path, bool isVolatile = false);
    static bool KeyExists(Hive hive, std::string_view path);
    // Deletes the key with its values and subkeys.
    static long DeleteKey(Hive hive, std::string_view path);
    static long QueryValue(Hive hive, std::string_view path, std::string_view name, RegValue& out);
    // Creates the key when missing.
    static long SetValue(Hive hive, std::string_view path, std::string_view name, uint32_t type,
                         const void* data, size_t size);
    static long DeleteValue(Hive hive, std::string_view path, std::string_view name);
    // Names of the subkeys or values of a key, in creation order.
    static long EnumSubKeys(Hive hive, std::string_view path, std::vector<std::string>& names);
    static long EnumValues(Hive hive, std::string_view path, std::vector<std::string>& names);

    // Conveniences over the above. GetString answers the default when the value is missing or not
    // a string; GetDword when it is missing or not 32-bit.
    static std::string GetString(Hive hive, std::string_view path, std::string_view name,
                                 std::string_view def = {});
    static long SetString(Hive hive, std::string_view path, std::string_view name, std::string_view text);
    static uint32_t GetDword(Hive hive, std::string_view path, std::string_view name, uint32_t def = 0);
    static long SetDword(Hive hive, std::string_view path, std::string_view name, uint32_t value);

    // Where the store keeps its files, for tools and tests: <station root>/settings.reg, and the
    // volatile keys' file in the runtime folder (named from the station root and the user id).
    static std::filesystem::path StorePath();
    static std::filesystem::path VolatileStorePath();
    // How long a read or a change waits for another holder of the store's lock before it answers
    // kRegTimeout.
    static constexpr uint32_t kLockWaitMs = 5000;
    // For tests only: another limit for the lock wait (0 restores kLockWaitMs).
    static void SetLockWaitForTests(uint32_t ms);
    // For tests only: called after a new store file has been written and flushed under its
    // temporary name and before it replaces the old one, so a test can end the process there as
    // a crash would. Null removes the hook.
    static void SetWriteHookForTests(void (*hook)(const char* tempPath));
};

} // namespace plat
