// A site's user accounts as its user file holds them: the record of one user, the choice of the
// file (User_Org.Dat or User.Dat of the site folder) and the reader of single users that the
// auto-login list uses. The file is an INI store (CIniStore): section "userinfo" with "count" and
// "name1".."nameN", then one section per user with "password", "group", "camstate", "psa" and
// "psa1", the words written as signed 16-bit decimals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One user of a site, copied whole by value.
struct tagUSER_INFO {
    char name[30];     // NUL-terminated, at most 29 characters
    char password[20]; // plain text, NUL-terminated, at most 19 characters
    char group[30];
    uint16_t psa;
    uint16_t psa1;
    uint16_t camstate; // bit n: camera n + 1 may be watched
};
static_assert(sizeof(tagUSER_INFO) == 86);
static_assert(offsetof(tagUSER_INFO, password) == 30);
static_assert(offsetof(tagUSER_INFO, group) == 50);
static_assert(offsetof(tagUSER_INFO, psa) == 80);
static_assert(offsetof(tagUSER_INFO, psa1) == 82);
static_assert(offsetof(tagUSER_INFO, camstate) == 84);

// The reserved user every site's store holds.
std::string GetLogoutUserName();

// The name of a site's user file: "User.Dat" in OEM variant 202 or when the site supplied no
// User_Org.dat at connect (expiry state 0), else "User_Org.Dat" (states 1 and 2).
const char* GetUserFileName(int oemType, int expiryState);
// The user file of the current site (g_pCurSession's folder, g_nCurSite's expiry state); empty
// when no site is current.
std::string GetUserFilePath(int oemType);

// Fills *out with the user's record from the user file at path (a path as the client builds it)
// and answers 1; answers 0 with *out unchanged when the file cannot be read, lists no user, has no
// section with a "camstate" value for the name, or holds a name or password the record's fields
// cannot hold. The name "LOGOUT" (exact case) without values of its own is the logout user with
// no password and no rights.
int ReadUserRecord(const std::string& path, std::string_view userName, tagUSER_INFO* out);

// ReadUserRecord on the current site's user file. The site ID names the site of the caller's
// entry; the file read is always the current site's. The caller passes the station's OEM variant.
int LoadUserRecord(const std::string& siteId, const std::string& userName, tagUSER_INFO* out, int oemType);
