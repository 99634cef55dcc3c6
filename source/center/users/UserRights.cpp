#include "source/center/users/UserRights.h"

namespace {

// The psa1 bits and the flag each one sets.
struct Psa1Flag {
    uint16_t bit;
    int CUserRights::*flag;
};
constexpr Psa1Flag kPsa1Flags[] = {
    {PSA1_TEXT_OVERLAY, &CUserRights::m_bTextOverlay},
    {PSA1_SEARCH, &CUserRights::m_bSearch},
    {PSA1_PTZ, &CUserRights::m_bPtz},
    {PSA1_VIRTUAL_RULER, &CUserRights::m_bVirtualRuler},
    {PSA1_MAIN_SCREEN, &CUserRights::m_bMainScreen},
    {PSA1_MASTER, &CUserRights::m_bMaster},
    {PSA1_INCAMEO_PTZ, &CUserRights::m_bInCameoPtz},
    {PSA1_DISCONNECT_CLIENTS, &CUserRights::m_bDisconnectClients},
    {PSA1_PANIC, &CUserRights::m_bPanic},
    {PSA1_QTX, &CUserRights::m_bQtx},
    {PSA1_SNAPSHOT, &CUserRights::m_bSnapshot},
    {PSA1_ALARM_BUTTON, &CUserRights::m_bAlarmButton},
    {PSA1_ANALYTICS, &CUserRights::m_bAnalytics},
};

constexpr int kOemWithoutAnalytics = 202;

} // namespace

CUserRights::CUserRights(int oemType, int liteType) : m_nOemType(oemType), m_nLiteType(liteType) {}

CUserRights::~CUserRights() = default;

void CUserRights::Reset() {
    for (const Psa1Flag& entry : kPsa1Flags)
        this->*entry.flag = 0;
}

void CUserRights::SetPsa1(uint16_t psa1) {
    const bool hasAnalytics = m_nOemType != kOemWithoutAnalytics && m_nLiteType == 0;
    for (const Psa1Flag& entry : kPsa1Flags) {
        if (entry.bit == PSA1_ANALYTICS && !hasAnalytics)
            continue;
        this->*entry.flag = (psa1 & entry.bit) != 0 ? 1 : 0;
    }
}

bool CUserRights::HasPsa1Right(uint16_t bit) const {
    for (const Psa1Flag& entry : kPsa1Flags)
        if (entry.bit == bit)
            return this->*entry.flag != 0;
    return false;
}
