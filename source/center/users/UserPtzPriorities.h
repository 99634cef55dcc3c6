// The PTZ priorities of a site's users as the users page keeps them: the site folder's PTZUser.dat,
// an INI store with one section per user (named by the user) and its key "priority". The page
// works through this small interface. The list behind it is the PTZ tools' own (center_ptz makes
// it), so that the page shows what every camera-control request sends.
#pragma once

#include <memory>
#include <optional>
#include <string>

class IUserPtzPriorities {
public:
    // A user the list does not hold yet: the priority of the PTZ tools' new entry.
    static constexpr int kDefaultPriority = 30;

    virtual ~IUserPtzPriorities() = default;
    // Empties the list and reads the folder's file (a file that cannot be read gives no entries).
    virtual void Load(const std::string& siteFolder) = 0;
    // The priority of the user (names compared ignoring case), none when the user has no entry.
    virtual std::optional<int> Find(const std::string& name) const = 0;
    virtual void Set(const std::string& name, int priority) = 0;
    virtual void Remove(const std::string& name) = 0;
    // Writes the file into the folder; false when it could not be written.
    virtual bool Save(const std::string& siteFolder) = 0;
};

// The PTZ tools' list of PTZUser.dat (defined with them, in center_ptz).
std::unique_ptr<IUserPtzPriorities> MakeFilePtzPriorities();
