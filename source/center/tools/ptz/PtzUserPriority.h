// The PTZ priorities of a site's users, kept in PTZUser.dat of the site folder: an INI document
// (every line hex-encoded) with one section per user name and the key "priority". The station
// chooses the number and sends it with each camera-control request; only the site enforces it.
#pragma once

#include "source/center/tools/ptz/PtzObject.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kPtzUserFile = "PTZUser.dat";
inline constexpr int32_t kPtzPriorityNewUser = 30;   // a new entry, and any user without a file
inline constexpr int32_t kPtzPriorityNoUserName = 1; // a request without a logged-in user name

class CPtzUserPriority : public CPtzObject {
public:
    int32_t GetPriority() const { return m_nPriority; }
    void SetPriority(int32_t priority) { m_nPriority = priority; }
    std::string GetUserName() const { return m_strUserName; }
    void SetUserName(const std::string& name) { m_strUserName = name; }

private:
    int32_t m_nPriority = kPtzPriorityNewUser;
    std::string m_strUserName;
};

// A site's list: the entries belong to the list's owner, who deletes them with
// ClearPtzUserPriorities.
using CPtzUserPriorityArray = std::vector<CPtzUserPriority*>;

// A new entry: priority 30, no name. The caller owns it.
CPtzUserPriority* CreateDefaultPtzUserPriority();
// Empties the array (without deleting what it held) and fills it from the site's PTZUser.dat, one
// entry per section in file order, names lower-cased; an unreadable file leaves it empty.
void LoadPtzUserPriorities(std::string_view siteFolder, CPtzUserPriorityArray& list);
// Writes every entry (the file's old contents are not kept, so users no longer listed go); true
// when the file was written. The file is readable by its owner only.
bool SavePtzUserPriorities(std::string_view siteFolder, const CPtzUserPriorityArray& list);
// The priority of a user: 1 for an empty name (the file is not read), 30 when the file cannot be
// read, else the user's "priority" value (0 when the user or the key is missing).
int32_t GetPtzUserPriority(std::string_view siteFolder, std::string_view userName);
// The first entry whose name equals name ignoring case; null when none.
CPtzUserPriority* FindPtzUserPriority(std::string_view name, const CPtzUserPriorityArray& list);
// As FindPtzUserPriority, with the entry's index (-1 when none) written to index.
CPtzUserPriority* FindPtzUserPriorityIndex(std::string_view name, const CPtzUserPriorityArray& list,
                                           int& index);
// Deletes every entry and empties the array.
void ClearPtzUserPriorities(CPtzUserPriorityArray& list);
