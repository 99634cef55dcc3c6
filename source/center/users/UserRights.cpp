/*
 * Converts a user's packed rights words to one int flag per right and back. A single table ties
 * each function right to its word, its bit and its member flag, and the loops for unpacking,
 * packing, lookup and reset all run over it. FromRecord feeds the three setters and ToRecord
 * collects from the three getters. Camera bits have no table rows and go through an array by
 * index. The OEM type and lite type given at construction decide whether the analytics and
 * snapshot bits take part.
 */
#include "source/center/users/UserRights.h"

#include <algorithm>
#include <cstring>

namespace {

// A right needs a row here to be unpacked, packed or reset. Bits without a row are lost on a round
// trip: psa1 0x1002 comes back as 0x0002. The flags are member pointers, so one constant table
// serves every CUserRights object.
constexpr RIGHT_INFO kRights[] = {
    {RightWord::Psa, PSA_HARDWARE, 65190, &CUserRights::m_bHardware},
    {RightWord::Psa, PSA_MOTION, 65191, &CUserRights::m_bMotion},
    {RightWord::Psa, PSA_DIVISION, 65193, &CUserRights::m_bDivision},
    {RightWord::Psa, PSA_COMMUNICATION, 65194, &CUserRights::m_bCommunication},
    {RightWord::Psa, PSA_SERVER_INFO, 65195, &CUserRights::m_bServerInfo},
    {RightWord::Psa, PSA_SYSTEM, 65196, &CUserRights::m_bSystem},
    {RightWord::Psa, PSA_STORAGE, 65198, &CUserRights::m_bStorage},
    {RightWord::Psa, PSA_AUDIO, 65197, &CUserRights::m_bAudio},
    {RightWord::Psa, PSA_ZONE, 65206, &CUserRights::m_bZone},
    {RightWord::Psa, PSA_EMAP, 65199, &CUserRights::m_bEmap},
    {RightWord::Psa, PSA_EMAIL, 65202, &CUserRights::m_bEmail},
    {RightWord::Psa, PSA_SCHEDULE, 65192, &CUserRights::m_bSchedule},
    {RightWord::Psa, PSA_EXIT, 65188, &CUserRights::m_bExit},
    {RightWord::Psa, PSA_PASSWORD_SETUP, 65200, &CUserRights::m_bPasswordSetup},
    {RightWord::Psa, PSA_VIEW_LOG, 65201, &CUserRights::m_bViewLog},
    {RightWord::Psa, PSA_GUARD, 65203, &CUserRights::m_bGuard},
    {RightWord::Psa1, PSA1_TEXT_OVERLAY, 65204, &CUserRights::m_bTextOverlay},
    {RightWord::Psa1, PSA1_SEARCH, 65189, &CUserRights::m_bSearch},
    {RightWord::Psa1, PSA1_PTZ, 65207, &CUserRights::m_bPtz},
    {RightWord::Psa1, PSA1_VIRTUAL_RULER, 65205, &CUserRights::m_bVirtualRuler},
    {RightWord::Psa1, PSA1_MAIN_SCREEN, 65208, &CUserRights::m_bMainScreen},
    {RightWord::Psa1, PSA1_MASTER, 0, &CUserRights::m_bMaster}, // no check box of its own
    {RightWord::Psa1, PSA1_INCAMEO_PTZ, 65209, &CUserRights::m_bInCameoPtz},
    {RightWord::Psa1, PSA1_DISCONNECT_CLIENTS, 65210, &CUserRights::m_bDisconnectClients},
    {RightWord::Psa1, PSA1_PANIC, 65211, &CUserRights::m_bPanic},
    {RightWord::Psa1, PSA1_QTX, 0, &CUserRights::m_bQtx}, // "QTX", set by the users page
    {RightWord::Psa1, PSA1_SNAPSHOT, 64809, &CUserRights::m_bSnapshot},
    {RightWord::Psa1, PSA1_ALARM_BUTTON, 65380, &CUserRights::m_bAlarmButton},
    {RightWord::Psa1, PSA1_ANALYTICS, 64810, &CUserRights::m_bAnalytics},
};

// In this variant neither the snapshot nor the analytics bit is packed.
constexpr int kOemWithoutExtras = 202;

// N is the size of the destination and bound that of the source. At most N - 1 characters are
// copied into the zeroed field, so the result is terminated even when the source fills its array
// without a NUL.
template <size_t N> void CopyText(char (&field)[N], const char* text, size_t bound) {
    std::memset(field, 0, N);
    std::memcpy(field, text, strnlen(text, std::min(bound, N - 1)));
}

} // namespace

bool IsRightBitSet(uint16_t word, int right) {
    // Right 21 gives bit 5, mask 0x0020, which is PSA1_MASTER; the caller must pass psa1 for it. A
    // negative number stays negative and is rejected before the shift.
    const int bit = right <= 15 ? right : right % 16;
    return bit >= 0 && (word >> bit & 1u) != 0;
}

CUserRights::CUserRights(int oemType, int liteType) : m_nOemType(oemType), m_nLiteType(liteType) {}

CUserRights::~CUserRights() = default;

std::span<const RIGHT_INFO> CUserRights::GetRightTable() {
    return kRights;
}

bool CUserRights::HasAnalytics() const {
    return m_nOemType != kOemWithoutExtras && m_nLiteType == 0;
}

bool CUserRights::HasSnapshot() const {
    return m_nOemType != kOemWithoutExtras;
}

void CUserRights::Reset() {
    std::memset(name, 0, sizeof name);
    std::memset(password, 0, sizeof password);
    std::memset(group, 0, sizeof group);
    // Clears the analytics flag in every variant, which SetPsa1 does not do. The OEM and lite type
    // are kept.
    for (const RIGHT_INFO& right : kRights)
        this->*right.flag = 0;
    for (int& camera : m_bCamera)
        camera = 0;
}

int CUserRights::FromRecord(const tagUSER_INFO& record) {
    CopyText(name, record.name, sizeof record.name);
    CopyText(group, record.group, sizeof record.group);
    CopyText(password, record.password, sizeof record.password);
    // On an object that is used again, the analytics flag can survive from before in a variant
    // without analytics; Reset clears it first.
    SetPsa(record.psa);
    SetPsa1(record.psa1);
    SetCamState(record.camstate);
    return 1;
}

int CUserRights::ToRecord(tagUSER_INFO& record) const {
    // Clears old content, including the group, which is not copied back: a record that passes
    // through FromRecord and ToRecord loses it.
    std::memset(&record, 0, sizeof record);
    CopyText(record.name, name, sizeof name);
    CopyText(record.password, password, sizeof password);
    record.psa = GetPsa();
    record.psa1 = GetPsa1();
    record.camstate = GetCamState();
    return 1;
}

// 0x4001 sets the hardware and view-log flags and clears the other psa flags.
void CUserRights::SetPsa(uint16_t psa) {
    for (const RIGHT_INFO& right : kRights)
        if (right.word == RightWord::Psa)
            this->*right.flag = (psa & right.bit) != 0 ? 1 : 0;
}

void CUserRights::SetPsa1(uint16_t psa1) {
    for (const RIGHT_INFO& right : kRights) {
        // Only analytics is held back here. The snapshot flag is taken in every variant, and
        // GetPsa1 drops its bit where the variant lacks it.
        if (right.word != RightWord::Psa1 || (right.bit == PSA1_ANALYTICS && !HasAnalytics()))
            continue;
        this->*right.flag = (psa1 & right.bit) != 0 ? 1 : 0;
    }
}

void CUserRights::SetCamState(uint16_t camstate) {
    // Bit i belongs to index i: 0x0005 sets indexes 0 and 2, cameras 1 and 3. The 16 cameras fill
    // the word.
    for (int i = 0; i < kCameras; ++i)
        m_bCamera[i] = (camstate >> i & 1u) != 0 ? 1 : 0;
}

uint16_t CUserRights::GetPsa() const {
    uint16_t word = 0;
    // Any non-zero flag counts as granted, not just 1.
    for (const RIGHT_INFO& right : kRights)
        if (right.word == RightWord::Psa && this->*right.flag)
            word |= right.bit;
    return word;
}

uint16_t CUserRights::GetPsa1() const {
    uint16_t word = 0;
    for (const RIGHT_INFO& right : kRights) {
        if (right.word != RightWord::Psa1 || !(this->*right.flag))
            continue;
        // Tested while packing, so a flag set directly or through FlagOf still cannot put the bit
        // into a record of a variant without that right.
        if ((right.bit == PSA1_SNAPSHOT && !HasSnapshot()) ||
            (right.bit == PSA1_ANALYTICS && !HasAnalytics()))
            continue;
        word |= right.bit;
    }
    return word;
}

uint16_t CUserRights::GetCamState() const {
    uint16_t word = 0;
    for (int i = 0; i < kCameras; ++i)
        if (m_bCamera[i])
            word |= static_cast<uint16_t>(1u << i);
    return word;
}

bool CUserRights::HasPsa1Right(uint16_t bit) const {
    // The bit must match a row exactly; a combined mask such as 0x0006 finds none and gives false.
    // The flag is returned as it stands, without the variant test of GetPsa1.
    for (const RIGHT_INFO& right : kRights)
        if (right.word == RightWord::Psa1 && right.bit == bit)
            return this->*right.flag != 0;
    return false;
}

bool CUserRights::HasPsaRight(uint16_t bit) const {
    for (const RIGHT_INFO& right : kRights)
        if (right.word == RightWord::Psa && right.bit == bit)
            return this->*right.flag != 0;
    return false;
}

// The word is needed because both words use the same bit values. The pointer leads into this
// object, so a write through it shows in the next GetPsa or GetPsa1, and it ends with the object.
int* CUserRights::FlagOf(RightWord word, uint16_t bit) {
    for (const RIGHT_INFO& right : kRights)
        if (right.word == word && right.bit == bit)
            return &(this->*right.flag);
    return nullptr;
}
