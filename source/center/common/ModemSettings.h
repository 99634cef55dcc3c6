// The client's saved connection type: the 100-byte record of Data\ModemA.cfg in the program
// folder. Its first word chooses how the client reaches its sites: 3 over the LAN, any other value
// by dialling up. The modem page of the local options edits it; the main window's mode test and
// the connection procedures read it.
#pragma once

#include <cstddef>
#include <cstdint>

// The file's bytes, little-endian, no header.
struct tagMODEM_SETTINGS {
    int32_t nConnectType; // MODEM_CONNECT_*; -1 in a record never saved
    int32_t nDialParam1;  // -1 when unset; read back by the connection procedure as value + 1
    int32_t nDialParam2;  // -1 when unset; read back as value + 1
    int32_t nDialParam3;  // -1 when unset; read back as stored
    int32_t nFlags;       // 0; not read by the client
    uint8_t abReserved[80];
};
static_assert(sizeof(tagMODEM_SETTINGS) == 100);
static_assert(offsetof(tagMODEM_SETTINGS, nDialParam1) == 4);
static_assert(offsetof(tagMODEM_SETTINGS, nDialParam2) == 8);
static_assert(offsetof(tagMODEM_SETTINGS, nDialParam3) == 12);
static_assert(offsetof(tagMODEM_SETTINGS, nFlags) == 16);
static_assert(offsetof(tagMODEM_SETTINGS, abReserved) == 20);

// Connection types: dial-up over the telephone network, the two choices the modem page keeps
// hidden (leased circuit and ISDN), and the LAN.
inline constexpr int32_t MODEM_CONNECT_PSTN = 0;
inline constexpr int32_t MODEM_CONNECT_LEASED = 1;
inline constexpr int32_t MODEM_CONNECT_ISDN = 2;
inline constexpr int32_t MODEM_CONNECT_LAN = 3;

class CModemSettings {
public:
    // The file below the program folder.
    static constexpr const char* kFileName = "\\Data\\ModemA.cfg";

    // Connection type and the three parameters -1, the flag word 0.
    CModemSettings();
    virtual ~CModemSettings();

    // Reads up to 100 bytes of the file into the record: a shorter file leaves the rest as it
    // was. True when the file could be read; false, with the record unchanged, when it is missing
    // or unreadable.
    bool Load();
    // Replaces the file whole with the 100 bytes (a failed write leaves the old file); false when
    // it cannot be written.
    bool Save();

    int32_t GetConnectType() const { return m_rec.nConnectType; }
    void SetConnectType(int32_t type) { m_rec.nConnectType = type; }
    int32_t GetDialParam1() const { return m_rec.nDialParam1; }
    void SetDialParam1(int32_t value) { m_rec.nDialParam1 = value; }
    int32_t GetDialParam2() const { return m_rec.nDialParam2; }
    void SetDialParam2(int32_t value) { m_rec.nDialParam2 = value; }
    int32_t GetDialParam3() const { return m_rec.nDialParam3; }
    void SetDialParam3(int32_t value) { m_rec.nDialParam3 = value; }
    int32_t GetFlags() const { return m_rec.nFlags; }
    void SetFlags(int32_t flags) { m_rec.nFlags = flags; }

    const tagMODEM_SETTINGS& GetRecord() const { return m_rec; }

private:
    tagMODEM_SETTINGS m_rec;
};

// True exactly when the connection type saved in the file is the LAN; a missing or unreadable
// file is not. Read afresh at every call, so a change of the file counts at once.
bool IsSavedConnectionLan();
