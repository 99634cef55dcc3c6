// One open key of the settings store (the registry of this station) with typed reads and writes
// of its values, containers stored as binary values in their archive byte form, and two searches
// (list a key's subkeys or values; find the first key below a key whose named value has a given
// text). Every operation records the status, value type and value size of its last store call,
// so callers can inspect them afterwards.
#pragma once

#include "platform/base/Settings.h"
#include "source/center/common/Containers.h"

#include <cstdint>
#include <string>
#include <string_view>

class CRegistryEx {
public:
    // Access rights of an open key, numbered as the registry numbers them.
    static constexpr uint32_t kKeyQueryValue = 0x0001;
    static constexpr uint32_t kKeySetValue = 0x0002;
    static constexpr uint32_t kKeyCreateSubKey = 0x0004;
    static constexpr uint32_t kKeyEnumerateSubKeys = 0x0008;
    static constexpr uint32_t kKeyRead = 0x20019;
    static constexpr uint32_t kKeyWrite = 0x20006;
    static constexpr uint32_t kKeyAllAccess = 0xF003F;

    // Status codes beyond those of the settings store.
    static constexpr long kInvalidHandle = 6; // no key is open
    static constexpr long kInvalidData = 13;  // a binary value that is not the form asked for

    // Kind codes that the writers of containers, rectangles and points record as value type.
    static constexpr uint32_t kKindRect = 1;
    static constexpr uint32_t kKindPoint = 2;
    static constexpr uint32_t kKindContainer = 3;

    // A rectangle and a point as the client keeps them.
    struct Rect {
        int32_t left = 0;
        int32_t top = 0;
        int32_t right = 0;
        int32_t bottom = 0;
        bool operator==(const Rect&) const = default;
    };
    struct Point {
        int32_t x = 0;
        int32_t y = 0;
        bool operator==(const Point&) const = default;
    };

    // The root itself becomes the current key.
    explicit CRegistryEx(plat::Hive root);
    virtual ~CRegistryEx();
    CRegistryEx(const CRegistryEx&) = delete;
    CRegistryEx& operator=(const CRegistryEx&) = delete;

    // Opens subKey of root with the given rights as the current key; type and size become 0.
    // A failure leaves no key open.
    bool Open(plat::Hive root, std::string_view subKey, uint32_t access);
    // The same below the root given to the constructor.
    bool Open(std::string_view subKey, uint32_t access);
    void Close();

    // Opens with full access; records the status only on failure.
    bool OpenKey(plat::Hive root, std::string_view subKey);
    // Opens subKey below the current key, with full access, as the new current key.
    bool OpenSubKey(std::string_view subKey);
    // Creates (or opens) a key that is gone after the machine restarts; it becomes current.
    bool CreateVolatileKey(plat::Hive root, std::string_view subKey);
    bool ValueExists(std::string_view name);

    // At most 199 characters (the value with its terminator must fit 200 bytes); the text is
    // assigned only on success.
    bool ReadString(std::string_view name, std::string& text);
    // At most size bytes (and at most 256) of the value's raw data.
    bool ReadBinary(std::string_view name, void* destination, uint32_t size);
    // A value of at most 4 bytes; assigned only on success.
    bool ReadInt(std::string_view name, int32_t& value);
    bool ReadDWord(std::string_view name, uint32_t& value);
    // A binary value replaces the list's contents.
    bool ReadStringList(std::string_view name, CStringList& list);
    // A binary value is loaded, then the array is cut or padded back to the size it had before.
    bool ReadByteArray(std::string_view name, CByteArray& array);
    bool ReadDWordArray(std::string_view name, CDWordArray& array);
    bool ReadWordArray(std::string_view name, CWordArray& array);
    bool ReadStringArray(std::string_view name, CStringArray& array);
    // True when the value could be queried; the rectangle or point changes only when the value
    // is binary and holds the five-element form.
    bool ReadRect(std::string_view name, Rect& rect);
    bool ReadPoint(std::string_view name, Point& point);

    bool WriteInt(std::string_view name, int32_t value);
    // Answers the store's status itself and records nothing.
    long WriteDWord(std::string_view name, uint32_t value);
    bool WriteString(std::string_view name, std::string_view text);
    bool WriteContainer(std::string_view name, const CStringList& list);
    bool WriteContainer(std::string_view name, const CByteArray& array);
    bool WriteContainer(std::string_view name, const CDWordArray& array);
    bool WriteContainer(std::string_view name, const CWordArray& array);
    bool WriteContainer(std::string_view name, const CStringArray& array);
    // Stored as a double-word array of five: top, bottom, left, right, 0 (22 bytes).
    bool WriteRect(std::string_view name, const Rect& rect);
    // Stored as a double-word array of five: x, y, 0, 0, 0 (22 bytes).
    bool WritePoint(std::string_view name, const Point& point);

    bool DeleteValue(std::string_view name);
    bool DeleteKey(plat::Hive root, std::string_view subKey);

    // The names of the subkeys (values) of subKey below the current key; the list is replaced
    // only on success. A name that does not fit 200 characters is reported to the user.
    bool EnumSubKeys(std::string_view subKey, CStringList& names);
    bool EnumValues(std::string_view subKey, CStringList& names);
    bool EnumSubKeys(std::string_view subKey, CStringArray& names);

    // The path of the first key, at or below keyPath of HKEY_LOCAL_MACHINE, depth first, whose
    // string value valueName equals text ignoring case; empty when none does.
    std::string FindKeyByValue(std::string_view keyPath, std::string_view valueName, std::string_view text);
    void FindKeyByValue(std::string& found, std::string_view keyPath, std::string_view valueName,
                        std::string_view text);

    long GetLastStatus() const { return m_lStatus; }
    uint32_t GetLastType() const { return m_dwType; }
    uint32_t GetLastSize() const { return m_dwSize; }
    bool IsOpen() const { return m_bOpen; }
    const std::string& GetKeyPath() const { return m_strKeyPath; }

private:
    // The current key: a root and the path below it, with the rights it was opened with.
    struct Key {
        plat::Hive hive = plat::Hive::LocalMachine;
        std::string path;
        uint32_t access = 0;
    };

    void Record(long status, uint32_t type, uint32_t size);
    bool OpenAs(plat::Hive root, std::string_view subKey, uint32_t access, bool recordSuccess);
    // Queries a value of the current key: the store's status, plus 234 when it is larger than
    // limit bytes (limit 0: any size).
    long Query(std::string_view name, plat::RegValue& value, size_t limit);
    long Set(std::string_view name, uint32_t type, const void* data, size_t size);
    // Stores the container's archive form as a binary value, recording kind as the type.
    template <typename Container>
    bool WriteStored(std::string_view name, const Container& container, uint32_t kind);
    bool WriteFiveDWords(std::string_view name, const int32_t (&values)[5], uint32_t kind);
    // Loads a container stored by WriteStored; a value of another type leaves it as it was.
    template <typename Container> bool ReadStored(std::string_view name, Container& container);
    bool ReadFiveDWords(std::string_view name, uint32_t kind, uint32_t size, uint32_t (&out)[5],
                        bool& loaded);
    bool ListNames(std::string_view subKey, bool values, CStringList& names);
    std::string FindBelow(const std::string& path, std::string_view valueName, std::string_view text,
                          size_t depth);

    long m_lStatus = 0;
    uint32_t m_dwType = 0;
    uint32_t m_dwSize = 0;
    bool m_bOpen = false;
    Key m_key;
    plat::Hive m_root;
    std::string m_strKeyPath;
};

// Reports a failed store call to the user: the system's text for status as the title, then
// "<status> <call>\n<source> <line>".
void ShowRegistryError(long status, std::string_view call, unsigned line);
