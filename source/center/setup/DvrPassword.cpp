/*
 * Reads and changes the three keypad passwords, which the profile holds as the form
 * ScramblePassword gives or as a marker when none is set. A change takes two steps:
 * PlanDvrPasswordChanges checks the typed texts against the profile and collects the new forms,
 * then ApplyDvrPasswordPlan writes them, so one refused level stops the whole change. The image
 * builder reads the same keys and packs them into fixed fields for the recorder.
 */
#include "source/center/setup/DvrPassword.h"

#include "platform/tools/VProfile.h"
#include "source/center/setup/ScramblePassword.h"

#include <cstring>

// A row's position is the index of its byte in DVR_RIGHTS. kDvrRightDivision (2) and
// kDvrRightSecureSearch (13) rely on it, so rows must not be reordered.
const std::array<DVR_RIGHT_ROW, kDvrRightsSize> kDvrRightRows = {{
    {1045, 64251, "Hardware setup", false, 1347, 1348},
    {1089, 64252, "Motion setup", false, 1349, 1350},
    {1090, 64255, "Div screen setup", false, 1351, 1352},
    {1091, 64254, "Modem setup", false, 1353, 1354},
    {1092, 64253, "Server Information", false, 1355, 1356},
    {1093, 64256, "System setup", false, 1357, 1358},
    {1640, 63205, "Disk Allocation Setup", true, 1359, 1360},
    {1644, 63206, "Audio Setup", false, 1367, 1368},
    {1643, 63207, "Motion Tracking Setup", true, 1365, 1366},
    {1642, 63208, "E-Map Setup", false, 1363, 1364},
    {1641, 63204, "Search", false, 1361, 1362},
    {1645, 63209, "Store Schedule Setup", false, 1369, 1370},
    {1646, 63211, "Exit", false, 1371, 1372},
    {1647, 63210, "Enable to Secure-Ch search", true, 1373, 1374},
}};

// The key's number is not the level's: Level 1 is under data2, Level 2 under data3 and Level 3
// under data1, so go through the row's key. The top level must stay last, because the plan takes
// the last index for it.
const std::array<DVR_LEVEL, kDvrLevels> kDvrLevelRows = {{
    {"User1", "data2", 1095, 64270, "Level 1", 2125, 2128, 2131, 62030, 62031},
    {"User2", "data3", 1096, 64271, "Level 2", 2126, 2129, 2132, 62032, 62033},
    {"User3", "data1", 1097, 64272, "Level 3", 2127, 2130, 2133, 62034, 62035},
}};

bool IsDvrDivisionLocked(int32_t siteModel) {
    return siteModel == 1004 || siteModel == 3000 || siteModel == 4000;
}

std::string ReadDvrUser(const CVProfile& profile) {
    return profile.GetProfileStringA(kDvrProfileSection, kDvrUserKey, kDvrTopUser);
}

std::string ReadDvrStoredForm(const CVProfile& profile, size_t level) {
    // A level of 3 or more makes at() throw std::out_of_range.
    return profile.GetProfileStringA(kDvrProfileSection, kDvrLevelRows.at(level).key, kNoPasswordMarker);
}

namespace {

// An empty form (a failed derivation) matches nothing.
bool SameForm(const std::string& a, const std::string& b) {
    return !a.empty() && a == b;
}

bool PutField(char (&field)[260], const std::string& value) {
    // Equal size is refused too, which leaves a byte for the terminator: 259 characters is the
    // longest value that fits. The copy adds no terminator itself and relies on the field being
    // zeroed beforehand.
    if (value.size() >= sizeof(field))
        return false;
    std::memcpy(field, value.data(), value.size());
    return true;
}

} // namespace

bool DvrPasswordOpens(const std::string& stored, const std::string& typed) {
    return stored == kNoPasswordMarker || SameForm(ScramblePassword(typed), stored);
}

bool BuildDvrPasswordImage(const CVProfile& profile, tagDPASSWORD_IMAGE& image) {
    std::memset(&image, 0, sizeof(image));
    const bool fits =
        PutField(image.user, ReadDvrUser(profile)) &&
        PutField(image.data1, profile.GetProfileStringA(kDvrProfileSection, "data1", kNoPasswordMarker)) &&
        PutField(image.data2, profile.GetProfileStringA(kDvrProfileSection, "data2", kNoPasswordMarker)) &&
        PutField(image.data3, profile.GetProfileStringA(kDvrProfileSection, "data3", kNoPasswordMarker));
    // The chain stops at the first value that does not fit, with the fields before it already
    // filled, so the image is zeroed again.
    if (!fits)
        std::memset(&image, 0, sizeof(image));
    return fits;
}

DVR_PASSWORD_PLAN PlanDvrPasswordChanges(const CVProfile& profile,
                                         const std::array<DVR_TYPED, kDvrLevels>& typed) {
    DVR_PASSWORD_PLAN plan;
    const bool top = ReadDvrUser(profile) == kDvrTopUser;
    for (size_t level = 0; level < kDvrLevels; ++level) {
        const DVR_TYPED& t = typed[level];
        // A level with no new text is left alone, even when its old text or confirmation was
        // typed.
        if (t.newText.empty())
            continue;
        const DVR_LEVEL& row = kDvrLevelRows[level];
        const std::string stored = ReadDvrStoredForm(profile, level);
        const bool topLevel = level == kDvrLevels - 1;
        // When User3 is the operator, Level 1 can change without its old password, but Level 3
        // still asks for its own.
        if (stored != kNoPasswordMarker && (topLevel || !top) &&
            !SameForm(ScramblePassword(t.oldText), stored)) {
            plan.failedLevel = static_cast<int>(level);
            plan.messageId = row.wrongOldMessage;
            break;
        }
        const std::string form = ScramblePassword(t.newText);
        // Forms are compared, not texts. A failed derivation gives an empty form, which SameForm
        // refuses, so it ends here as a mismatch and is never planned for writing.
        if (!SameForm(form, ScramblePassword(t.confirm))) {
            plan.failedLevel = static_cast<int>(level);
            plan.messageId = row.mismatchMessage;
            break;
        }
        if (form != stored)
            plan.writes.emplace_back(row.key, form);
    }
    // Drops forms already planned for lower levels: when Level 1 passes and Level 2 fails, Level 1
    // is not written either.
    if (plan.failedLevel >= 0)
        plan.writes.clear();
    return plan;
}

bool ApplyDvrPasswordPlan(CVProfile& profile, const DVR_PASSWORD_PLAN& plan) {
    if (plan.failedLevel >= 0)
        return false;
    for (const auto& [key, form] : plan.writes)
        if (!profile.WriteProfileStringA(kDvrProfileSection, key, form))
            return false;
    return true;
}
