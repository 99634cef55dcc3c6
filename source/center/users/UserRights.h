// One user's rights unpacked into one flag per right, and packed back into the three words of the
// user record: psa and psa1 hold one bit per function right, camstate one bit per camera. The
// client tests the flags of the user as whom it is logged in to a site (psa1's PSA1_SEARCH lets
// the operator search, psa's PSA_VIEW_LOG view the site's logs); the users page edits a user
// through them.
#pragma once

#include "source/center/users/UserStore.h"

#include <cstdint>
#include <span>

// Bits of the first rights word, psa.
inline constexpr uint16_t PSA_HARDWARE = 0x0001;
inline constexpr uint16_t PSA_MOTION = 0x0002;
inline constexpr uint16_t PSA_DIVISION = 0x0004;
inline constexpr uint16_t PSA_COMMUNICATION = 0x0008;
inline constexpr uint16_t PSA_SERVER_INFO = 0x0010;
inline constexpr uint16_t PSA_SYSTEM = 0x0020;
inline constexpr uint16_t PSA_STORAGE = 0x0040;
inline constexpr uint16_t PSA_AUDIO = 0x0080;
inline constexpr uint16_t PSA_ZONE = 0x0100;
inline constexpr uint16_t PSA_EMAP = 0x0200;
inline constexpr uint16_t PSA_EMAIL = 0x0400;
inline constexpr uint16_t PSA_SCHEDULE = 0x0800;
inline constexpr uint16_t PSA_EXIT = 0x1000;
inline constexpr uint16_t PSA_PASSWORD_SETUP = 0x2000;
inline constexpr uint16_t PSA_VIEW_LOG = 0x4000;
inline constexpr uint16_t PSA_GUARD = 0x8000;

// Bits of the second rights word, psa1. Bits 0x0400, 0x1000 and 0x2000 carry no right.
inline constexpr uint16_t PSA1_TEXT_OVERLAY = 0x0001;
inline constexpr uint16_t PSA1_SEARCH = 0x0002;
inline constexpr uint16_t PSA1_PTZ = 0x0004;
inline constexpr uint16_t PSA1_VIRTUAL_RULER = 0x0008;
inline constexpr uint16_t PSA1_MAIN_SCREEN = 0x0010;
inline constexpr uint16_t PSA1_MASTER = 0x0020;
inline constexpr uint16_t PSA1_INCAMEO_PTZ = 0x0040;
inline constexpr uint16_t PSA1_DISCONNECT_CLIENTS = 0x0080;
inline constexpr uint16_t PSA1_PANIC = 0x0100;
inline constexpr uint16_t PSA1_QTX = 0x0200;
inline constexpr uint16_t PSA1_SNAPSHOT = 0x0800;
inline constexpr uint16_t PSA1_ALARM_BUTTON = 0x4000;
inline constexpr uint16_t PSA1_ANALYTICS = 0x8000;

// Rights are also numbered 0 to 31: 0-15 the bits of psa, 16-31 the bits of psa1.
inline constexpr int RIGHT_PASSWORD_SETUP = 13;
inline constexpr int RIGHT_MASTER = 21;

// Whether the right's bit is set in the word that holds it (right numbers above 15 count modulo 16).
bool IsRightBitSet(uint16_t word, int right);

class CUserRights;

// The word a right lives in.
enum class RightWord : uint8_t { Psa, Psa1 };

// One function right: its word and bit, the string id of its label on the users page (0: none of
// its own), and the flag that holds it.
struct RIGHT_INFO {
    RightWord word;
    uint16_t bit;
    uint32_t labelId;
    int CUserRights::*flag;
};

class CUserRights {
public:
    static constexpr int kCameras = 16;

    // A blank user without rights. The station's OEM variant and lite edition (GetOemType,
    // IsLiteType) decide which flags the variant has.
    explicit CUserRights(int oemType = 0, int liteType = 0);
    virtual ~CUserRights();

    // The function rights in the order of their bits, psa first.
    static std::span<const RIGHT_INFO> GetRightTable();

    // Blank user, every flag FALSE.
    void Reset();
    // Copies the texts and unpacks psa, psa1 and camstate; 1.
    int FromRecord(const tagUSER_INFO& record);
    // Writes the name, the password, an empty group and the packed words; 1.
    int ToRecord(tagUSER_INFO& record) const;

    void SetPsa(uint16_t psa);
    // One flag per psa1 bit. The analytics flag is taken only in a variant that has it (not OEM
    // 202, not the lite edition); elsewhere it keeps its value.
    void SetPsa1(uint16_t psa1);
    void SetCamState(uint16_t camstate);
    uint16_t GetPsa() const;
    // Snapshot only outside OEM 202, analytics only outside OEM 202 and the lite edition.
    uint16_t GetPsa1() const;
    uint16_t GetCamState() const;

    // The flag of a psa1 (or psa) bit; FALSE for a bit without a right.
    bool HasPsa1Right(uint16_t bit) const;
    bool HasPsaRight(uint16_t bit) const;
    // The flag of a right of the table, by its word and bit; null when there is none.
    int* FlagOf(RightWord word, uint16_t bit);

    char name[30] = {};
    char password[20] = {};
    char group[30] = {};

    // psa
    int m_bHardware = 0;
    int m_bMotion = 0;
    int m_bDivision = 0;
    int m_bCommunication = 0;
    int m_bServerInfo = 0;
    int m_bSystem = 0;
    int m_bStorage = 0;
    int m_bAudio = 0;
    int m_bZone = 0;
    int m_bEmap = 0;
    int m_bEmail = 0;
    int m_bSchedule = 0;
    int m_bExit = 0;
    int m_bPasswordSetup = 0;
    int m_bViewLog = 0;
    int m_bGuard = 0;
    // psa1
    int m_bTextOverlay = 0;
    int m_bSearch = 0;
    int m_bPtz = 0;
    int m_bVirtualRuler = 0;
    int m_bMainScreen = 0;
    int m_bMaster = 0;
    int m_bInCameoPtz = 0;
    int m_bDisconnectClients = 0;
    int m_bPanic = 0;
    int m_bQtx = 0;
    int m_bSnapshot = 0;
    int m_bAlarmButton = 0;
    int m_bAnalytics = 0;
    // camstate: camera n + 1
    int m_bCamera[kCameras] = {};

private:
    bool HasAnalytics() const;
    bool HasSnapshot() const;

    int m_nOemType;
    int m_nLiteType;
};
