// One user's rights unpacked into one flag per right. The client asks the flags of the user as
// whom it is logged in to a site: psa1's PSA1_SEARCH lets the operator search the site, and the
// flag of bit 0x4000 lets the operator view the site's logs.
#pragma once

#include <cstdint>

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

class CUserRights {
public:
    // A blank user without rights. The station's OEM variant and lite edition (GetOemType,
    // IsLiteType) decide which flags the variant has.
    explicit CUserRights(int oemType = 0, int liteType = 0);
    virtual ~CUserRights();

    // Every flag FALSE.
    void Reset();
    // One flag per psa1 bit: a flag is TRUE exactly when its bit is set. The analytics flag is
    // taken only in a variant that has it (not OEM 202, not the lite edition); elsewhere it keeps
    // its value.
    void SetPsa1(uint16_t psa1);
    // The flag of a psa1 bit (FALSE for a bit without a right).
    bool HasPsa1Right(uint16_t bit) const;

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

private:
    int m_nOemType;
    int m_nLiteType;
};
