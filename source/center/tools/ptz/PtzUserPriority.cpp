/*
 * Reads, writes and searches user priorities, with each user as an INI section. There are two ways
 * to a priority: a caller can load the whole list and search it in memory, or ask
 * GetPtzUserPriority, which reads the file anew on each call. List entries are raw pointers, so a
 * list that owns entries must go through ClearPtzUserPriorities before it is loaded again.
 */
#include "source/center/tools/ptz/PtzUserPriority.h"

#include "source/center/common/IniStore.h"

#include <cctype>

namespace {

constexpr const char* kPriorityKey = "priority";

// An empty folder gets no separator, so the result is the bare file name, relative to the current
// directory.
std::string UserFilePath(std::string_view siteFolder) {
    std::string path(siteFolder);
    if (!path.empty() && path.back() != '\\' && path.back() != '/')
        path += '\\';
    return path + kPtzUserFile;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The cast to unsigned char is required: std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

CPtzUserPriority* CreateDefaultPtzUserPriority() {
    return new CPtzUserPriority();
}

void LoadPtzUserPriorities(std::string_view siteFolder, CPtzUserPriorityArray& list) {
    list.clear();
    CIniStore ini;
    ini.SetPath(UserFilePath(siteFolder));
    if (!ini.ReadFile())
        return;
    for (int i = 0; i < ini.GetSectionCount(); ++i) {
        auto* entry = new CPtzUserPriority();
        const std::string name = ini.GetSectionName(i);
        entry->SetUserName(name);
        entry->SetPriority(ini.GetValueInt(name, kPriorityKey));
        list.push_back(entry);
    }
}

bool SavePtzUserPriorities(std::string_view siteFolder, const CPtzUserPriorityArray& list) {
    // The document starts empty and is not read first, so only the list's users reach the file.
    CIniStore ini;
    ini.SetPath(UserFilePath(siteFolder));
    for (const CPtzUserPriority* entry : list)
        if (entry)
            ini.SetValueInt(entry->GetUserName(), kPriorityKey, entry->GetPriority(), true);
    return ini.WriteFile();
}

int32_t GetPtzUserPriority(std::string_view siteFolder, std::string_view userName) {
    if (userName.empty())
        return kPtzPriorityNoUserName;
    CIniStore ini;
    ini.SetPath(UserFilePath(siteFolder));
    if (!ini.ReadFile())
        return kPtzPriorityNewUser;
    return ini.GetValueInt(userName, kPriorityKey);
}

CPtzUserPriority* FindPtzUserPriority(std::string_view name, const CPtzUserPriorityArray& list) {
    // The index is needed only to satisfy the shared search.
    int index = -1;
    return FindPtzUserPriorityIndex(name, list, index);
}

CPtzUserPriority* FindPtzUserPriorityIndex(std::string_view name, const CPtzUserPriorityArray& list,
                                           int& index) {
    index = -1;
    // Null entries are skipped but still counted, so index is the true position in list and can be
    // used to erase.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && SameNameIgnoringCase(list[i]->GetUserName(), name)) {
            index = static_cast<int>(i);
            return list[i];
        }
    return nullptr;
}

void ClearPtzUserPriorities(CPtzUserPriorityArray& list) {
    for (CPtzUserPriority* entry : list)
        delete entry;
    list.clear();
}
