// The users page's PTZ priorities (UserPtzPriorities.h of the users folder) kept in this folder's
// list of PTZUser.dat, so that the page and the camera-control requests read one list.
#include "source/center/tools/ptz/PtzUserPriority.h"
#include "source/center/users/UserPtzPriorities.h"

namespace {

static_assert(IUserPtzPriorities::kDefaultPriority == kPtzPriorityNewUser);

// The list of a site: a user's entry holds what GetPtzUserPriority answers for him.
class CFilePtzPriorities final : public IUserPtzPriorities {
public:
    CFilePtzPriorities() = default;
    ~CFilePtzPriorities() override { ClearPtzUserPriorities(m_list); }
    CFilePtzPriorities(const CFilePtzPriorities&) = delete;
    CFilePtzPriorities& operator=(const CFilePtzPriorities&) = delete;

    void Load(const std::string& siteFolder) override {
        ClearPtzUserPriorities(m_list);
        LoadPtzUserPriorities(siteFolder, m_list);
    }
    std::optional<int> Find(const std::string& name) const override {
        const CPtzUserPriority* entry = FindPtzUserPriority(name, m_list);
        return entry ? std::optional<int>(entry->GetPriority()) : std::nullopt;
    }
    void Set(const std::string& name, int priority) override {
        CPtzUserPriority* entry = FindPtzUserPriority(name, m_list);
        if (!entry) {
            entry = CreateDefaultPtzUserPriority();
            entry->SetUserName(name);
            m_list.push_back(entry);
        }
        entry->SetPriority(priority);
    }
    void Remove(const std::string& name) override {
        int index = -1;
        if (CPtzUserPriority* entry = FindPtzUserPriorityIndex(name, m_list, index)) {
            delete entry;
            m_list.erase(m_list.begin() + index);
        }
    }
    bool Save(const std::string& siteFolder) override { return SavePtzUserPriorities(siteFolder, m_list); }

private:
    CPtzUserPriorityArray m_list;
};

} // namespace

std::unique_ptr<IUserPtzPriorities> MakeFilePtzPriorities() {
    return std::make_unique<CFilePtzPriorities>();
}
