// The recorder's keypad security as the station edits it: the rights records of keypad Levels 1
// and 2 (PSUser1.Dat, PSUser2.Dat), the three levels' passwords in the profile DPassword.ini
// (section "init"), the 1040-byte image DPassword.dat the recorder receives, and the checks a
// password change passes before anything is written. Shared by the DVR password page and the
// keypad password dialog.
#pragma once

#include "platform/base/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CVProfile;

// One byte per keypad function, 1 allowed, 0 not.
inline constexpr size_t kDvrRightsSize = 14;
using DVR_RIGHTS = std::array<uint8_t, kDvrRightsSize>;
// The last function; a 13-byte file from an older recorder leaves it not allowed.
inline constexpr size_t kDvrRightSecureSearch = 13;

struct DVR_RIGHT_ROW {
    int labelId;
    uint32_t stringId;
    const char* english;
    bool englishFor; // loaded with the English-for lookup
    int level1Box;
    int level2Box;
};
// In byte order.
extern const std::array<DVR_RIGHT_ROW, kDvrRightsSize> kDvrRightRows;
// The "Div screen setup" row, disabled for the models below.
inline constexpr size_t kDvrRightDivision = 2;
bool IsDvrDivisionLocked(int32_t siteModel);

inline constexpr const char* kDvrProfileSection = "init";
inline constexpr const char* kDvrUserKey = "User";
inline constexpr const char* kDvrTopUser = "User3";

struct DVR_LEVEL {
    const char* user; // the value of User that names this level
    const char* key;  // the key of its stored form
    int headingId;
    uint32_t headingString;
    const char* englishHeading;
    int oldField, newField, confirmField;
    uint32_t wrongOldMessage;
    uint32_t mismatchMessage;
};
// Level 1, Level 2, Level 3 (the top level).
inline constexpr size_t kDvrLevels = 3;
extern const std::array<DVR_LEVEL, kDvrLevels> kDvrLevelRows;

// The operator's level as the profile names it (default "User3").
std::string ReadDvrUser(const CVProfile& profile);
// A level's stored form; the no-password marker when its key is missing.
std::string ReadDvrStoredForm(const CVProfile& profile, size_t level);
// True when the typed text opens the level: none is set, or its stored form is the typed text's.
bool DvrPasswordOpens(const std::string& stored, const std::string& typed);

// DPassword.dat: the profile's four values, each zero-terminated in a zeroed 260-byte field.
struct tagDPASSWORD_IMAGE {
    char user[260];
    char data1[260]; // Level 3
    char data2[260]; // Level 1
    char data3[260]; // Level 2
};
static_assert(sizeof(tagDPASSWORD_IMAGE) == 1040);
static_assert(offsetof(tagDPASSWORD_IMAGE, data1) == 260);
static_assert(offsetof(tagDPASSWORD_IMAGE, data2) == 520);
static_assert(offsetof(tagDPASSWORD_IMAGE, data3) == 780);

// Fills the image from the profile (User default "User3", passwords default the marker). False,
// with the image zeroed, when a value does not fit its field: a cut stored form would lock its
// level out at the recorder, so such an image is never sent.
bool BuildDvrPasswordImage(const CVProfile& profile, tagDPASSWORD_IMAGE& image);

// What the operator typed for one level.
struct DVR_TYPED {
    std::string oldText;
    std::string newText;
    std::string confirm;
};

// The outcome of checking every level before anything is written.
struct DVR_PASSWORD_PLAN {
    int failedLevel = -1;   // the level whose check failed, -1 when all passed
    uint32_t messageId = 0; // its message
    std::vector<std::pair<std::string, std::string>> writes; // (key, new stored form)
};

// Checks Level 1, 2 and 3 in turn, each only when its new text is not empty: the old password
// must open a level that has one (skipped for Levels 1 and 2 when the operator is the top user),
// and the confirmation must give the new form. A new form equal to the stored one writes nothing.
DVR_PASSWORD_PLAN PlanDvrPasswordChanges(const CVProfile& profile,
                                         const std::array<DVR_TYPED, kDvrLevels>& typed);
// Writes the planned forms; false when a write failed (the forms written before it stay).
bool ApplyDvrPasswordPlan(CVProfile& profile, const DVR_PASSWORD_PLAN& plan);
