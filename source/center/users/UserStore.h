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
#include <unordered_map>
#include <vector>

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
// and answers 1. A file that cannot be read gives the asked name with no password and no rights
// (1). Answers 0 with *out unchanged when there is no path, the file lists no user, has no section
// with a "camstate" value for the name, or holds a name or password the record's fields cannot
// hold. The name "LOGOUT" (exact case) without values of its own is the logout user with no
// password and no rights.
int ReadUserRecord(const std::string& path, std::string_view userName, tagUSER_INFO* out);

// ReadUserRecord on the current site's user file. The site ID names the site of the caller's
// entry; the file read is always the current site's. The caller passes the station's OEM variant.
int LoadUserRecord(const std::string& siteId, const std::string& userName, tagUSER_INFO* out, int oemType);

// The value of "version" in section "version" of the current site's user file, or "1" when the file
// cannot be read or gives none. The site ID does not select the file.
std::string GetUserFileVersion(const std::string& siteId, int oemType);
// The same for the user file at path.
std::string ReadUserFileVersion(const std::string& path);

// The current site's users in memory: the name list (file order, which the users page shows and
// saving keeps) and one record per name (names compared exactly). The page keeps each name once by
// asking Contains first; a file that lists a name twice loads it twice into the list and once into
// the map. Each load and save works out the current site's user file anew.
class CUserStore {
public:
    // The station's OEM variant chooses the file with the site's expiry state.
    explicit CUserStore(int oemType = 0);
    virtual ~CUserStore();

    // Reads the current site's user file into the store: 1 when it was read and lists a user
    // (then the store always holds "LOGOUT"), else 0 with the store as it was. No more names are
    // taken than the list section holds keys, whatever its count says.
    int Load();
    // The same from the file at path.
    int LoadFrom(const std::string& path);
    // Writes the whole store over the current site's user file, which then holds only the store's
    // sections (a site's "version" is dropped); 1, or 0 when there is no current site or the file
    // could not be written.
    int Save();
    int SaveTo(const std::string& path);

    // Appends the record's name to the list and stores the record under it; 1.
    int AddUser(const tagUSER_INFO& user);
    // RemoveUser of the record's name (when present), then AddUser: a changed user moves to the
    // end of the list; 1.
    int PutUser(const tagUSER_INFO& user);
    // Removes the name from the map and its first place from the list; the index it had, or -1
    // when the store does not hold it.
    int RemoveUser(const std::string& name);
    // Copies the name's record; FALSE (and *out untouched) when the store does not hold it.
    bool GetUser(const std::string& name, tagUSER_INFO& out) const;
    bool Contains(const std::string& name) const;
    int GetCount() const { return static_cast<int>(m_names.size()); }
    // Empty for an index outside the list.
    std::string GetNameAt(int index) const;

private:
    int m_nOemType;
    std::vector<std::string> m_names;
    std::unordered_map<std::string, tagUSER_INFO> m_users;
};
