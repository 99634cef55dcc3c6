/*
 * Keeps the users' PTZ priorities in a list in memory, filled from an INI store and written back
 * to one. Load replaces the list, Set and Remove change only memory, and Save is needed to make
 * changes last. Find, Set and Remove share one lookup that ignores case.
 */
#include "source/center/users/UserPtzPriorities.h"

#include "source/center/common/IniStore.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

constexpr const char* kFileName = "PTZUser.dat";

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

class CFilePtzPriorities final : public IUserPtzPriorities {
public:
    void Load(const std::string& siteFolder) override {
        // Emptied before the read, so entries of a previously loaded site do not survive a failed
        // one.
        m_entries.clear();
        CIniStore store(siteFolder + kFileName);
        if (!store.ReadFile())
            return;
        // A section with a missing or empty priority gets 30, while text that is not a number
        // becomes 0 through std::atoi.
        for (int s = 0; s < store.GetSectionCount(); ++s)
            m_entries.push_back(
                {store.GetSectionName(s), store.GetValueAtIndex(s, "priority").empty()
                                              ? kDefaultPriority
                                              : std::atoi(store.GetValueAtIndex(s, "priority").c_str())});
    }
    std::optional<int> Find(const std::string& name) const override {
        const auto it = Lookup(name);
        return it == m_entries.end() ? std::nullopt : std::optional<int>(it->priority);
    }
    void Set(const std::string& name, int priority) override {
        const auto it = Lookup(name);
        // A new entry takes the name as given; an existing one keeps its spelling. The iterator is
        // const, so the element is reached by its index to be changed.
        if (it == m_entries.end())
            m_entries.push_back({name, priority});
        else
            m_entries[static_cast<size_t>(it - m_entries.begin())].priority = priority;
    }
    void Remove(const std::string& name) override {
        const auto it = Lookup(name);
        if (it != m_entries.end())
            m_entries.erase(m_entries.begin() + (it - m_entries.begin()));
    }
    bool Save(const std::string& siteFolder) override {
        CIniStore store(siteFolder + kFileName);
        for (const Entry& entry : m_entries)
            store.SetValueInt(entry.name, "priority", entry.priority, true);
        return store.WriteFile();
    }

private:
    struct Entry {
        std::string name;
        int priority;
    };
    // Returns the first match, so of two names that differ only in case the later one is out of
    // reach.
    std::vector<Entry>::const_iterator Lookup(const std::string& name) const {
        const std::string lower = Lower(name);
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry& e) { return Lower(e.name) == lower; });
    }
    std::vector<Entry> m_entries;
};

} // namespace

// The list starts empty; the caller has to call Load before Find can return a stored priority.
std::unique_ptr<IUserPtzPriorities> MakeFilePtzPriorities() {
    return std::make_unique<CFilePtzPriorities>();
}
