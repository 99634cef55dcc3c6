#include "source/center/users/UserStore.h"

#include "platform/base/FileLookup.h"
#include "source/center/common/IniStore.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kLogoutUser = "LOGOUT";
constexpr const char* kListSection = "userinfo";
constexpr int kOemWithoutExpiry = 202;
constexpr int kNoExpiryList = 0;
constexpr const char* kVersionSection = "version";
constexpr const char* kDefaultVersion = "1";

// A text copied into a fixed field with its terminator; false when it does not fit.
template <size_t N> bool CopyField(char (&field)[N], std::string_view text) {
    if (text.size() >= N)
        return false;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
    return true;
}

// A text cut to its field, terminator kept.
template <size_t N> void CutField(char (&field)[N], std::string_view text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

std::string_view FieldText(const char* field, size_t size) {
    return {field, strnlen(field, size)};
}

// The words are stored as signed 16-bit decimals; the low 16 bits of the number restore them.
uint16_t ReadWord(CIniStore& store, std::string_view section, std::string_view key) {
    return static_cast<uint16_t>(store.GetValueInt(section, key));
}

} // namespace

std::string GetLogoutUserName() {
    return kLogoutUser;
}

const char* GetUserFileName(int oemType, int expiryState) {
    return oemType != kOemWithoutExpiry && expiryState != kNoExpiryList ? "User_Org.Dat" : "User.Dat";
}

std::string GetUserFilePath(int oemType) {
    if (!g_pCurSession || g_nCurSite < 0 || g_nCurSite >= kMaxSiteContexts)
        return {};
    return g_pCurSession->GetSiteFolder() + GetUserFileName(oemType, g_anSiteExpiryState[g_nCurSite]);
}

int ReadUserRecord(const std::string& path, std::string_view userName, tagUSER_INFO* out) {
    if (!out || path.empty())
        return 0;
    CIniStore store(path);
    tagUSER_INFO record{};
    // An unreadable file gives the asked user with no password and no rights: the auto-login then
    // watches with nothing allowed rather than with rights that cannot be checked.
    if (!store.ReadFile()) {
        if (!CopyField(record.name, userName))
            return 0;
        *out = record;
        return 1;
    }
    const std::string section(userName);
    if (userName == kLogoutUser && store.GetValue(section, "camstate").empty()) {
        CopyField(record.name, kLogoutUser);
        *out = record;
        return 1;
    }
    if (store.GetValueInt(kListSection, "count") == 0)
        return 0;
    if (store.GetValue(section, "camstate").empty())
        return 0;
    // A name or password longer than its field would be cut, and a cut password would let a
    // shorter one pass: such a user is not taken.
    if (!CopyField(record.name, userName) || !CopyField(record.password, store.GetValue(section, "password")))
        return 0;
    const std::string group = store.GetValue(section, "group");
    std::memcpy(record.group, group.data(), std::min(group.size(), sizeof record.group - 1));
    record.camstate = ReadWord(store, section, "camstate");
    record.psa = ReadWord(store, section, "psa");
    record.psa1 = ReadWord(store, section, "psa1");
    *out = record;
    return 1;
}

int LoadUserRecord(const std::string& /*siteId*/, const std::string& userName, tagUSER_INFO* out,
                   int oemType) {
    return ReadUserRecord(GetUserFilePath(oemType), userName, out);
}

std::string ReadUserFileVersion(const std::string& path) {
    if (path.empty())
        return kDefaultVersion;
    CIniStore store(path);
    if (!store.ReadFile())
        return kDefaultVersion;
    std::string version = store.GetValue(kVersionSection, kVersionSection);
    return version.empty() ? kDefaultVersion : version;
}

std::string GetUserFileVersion(const std::string& /*siteId*/, int oemType) {
    return ReadUserFileVersion(GetUserFilePath(oemType));
}

CUserStore::CUserStore(int oemType) : m_nOemType(oemType) {}

CUserStore::~CUserStore() = default;

int CUserStore::Load() {
    return LoadFrom(GetUserFilePath(m_nOemType));
}

int CUserStore::LoadFrom(const std::string& path) {
    if (path.empty())
        return 0;
    CIniStore store(path);
    if (!store.ReadFile())
        return 0;
    int count = store.GetValueInt(kListSection, "count");
    if (count <= 0)
        return 0;
    // The list section cannot name more users than it holds keys besides "count": a larger count
    // names no further user, and taken as it stands it would fill the store with empty names.
    count = std::min(count, store.GetValueCount(kListSection) - 1);
    bool hasLogout = false;
    for (int i = 1; i <= count; ++i) {
        const std::string name = store.GetValue(kListSection, "name" + std::to_string(i));
        hasLogout = hasLogout || plat::EqualsNoCase(name, kLogoutUser);
        tagUSER_INFO record{};
        // Texts longer than their fields are cut, terminator kept.
        CutField(record.name, name);
        CutField(record.group, store.GetValue(name, "group"));
        CutField(record.password, store.GetValue(name, "password"));
        record.camstate = ReadWord(store, name, "camstate");
        record.psa = ReadWord(store, name, "psa");
        record.psa1 = ReadWord(store, name, "psa1");
        AddUser(record);
    }
    if (!hasLogout) {
        tagUSER_INFO logout{};
        CutField(logout.name, kLogoutUser);
        AddUser(logout);
    }
    return 1;
}

int CUserStore::Save() {
    return SaveTo(GetUserFilePath(m_nOemType));
}

int CUserStore::SaveTo(const std::string& path) {
    if (path.empty())
        return 0;
    // The file is written afresh from the store: sections the store does not own, such as the
    // site's "version", are not kept.
    CIniStore store(path);
    store.SetValueInt(kListSection, "count", GetCount(), true);
    for (int i = 0; i < GetCount(); ++i)
        store.SetValue(kListSection, "name" + std::to_string(i + 1), m_names[static_cast<size_t>(i)], true);
    for (const std::string& listed : m_names) {
        const auto it = m_users.find(listed);
        if (it == m_users.end())
            continue;
        const tagUSER_INFO& user = it->second;
        const std::string section(FieldText(user.name, sizeof user.name));
        store.SetValue(section, "password", FieldText(user.password, sizeof user.password), true);
        store.SetValue(section, "group", FieldText(user.group, sizeof user.group), true);
        // Signed 16-bit decimals: 0xFFFF is written -1.
        store.SetValueInt(section, "camstate", static_cast<int16_t>(user.camstate), true);
        store.SetValueInt(section, "psa", static_cast<int16_t>(user.psa), true);
        store.SetValueInt(section, "psa1", static_cast<int16_t>(user.psa1), true);
    }
    return store.WriteFile() ? 1 : 0;
}

int CUserStore::AddUser(const tagUSER_INFO& user) {
    const std::string name(FieldText(user.name, sizeof user.name));
    m_names.push_back(name);
    m_users[name] = user;
    return 1;
}

int CUserStore::PutUser(const tagUSER_INFO& user) {
    const std::string name(FieldText(user.name, sizeof user.name));
    if (Contains(name))
        RemoveUser(name);
    return AddUser(user);
}

int CUserStore::RemoveUser(const std::string& name) {
    const auto it = std::find(m_names.begin(), m_names.end(), name);
    if (it == m_names.end())
        return -1;
    const int index = static_cast<int>(it - m_names.begin());
    m_names.erase(it);
    // A name the file listed twice keeps its record while the list still names it.
    if (std::find(m_names.begin(), m_names.end(), name) == m_names.end())
        m_users.erase(name);
    return index;
}

bool CUserStore::GetUser(const std::string& name, tagUSER_INFO& out) const {
    const auto it = m_users.find(name);
    if (it == m_users.end())
        return false;
    out = it->second;
    return true;
}

bool CUserStore::Contains(const std::string& name) const {
    return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
}

std::string CUserStore::GetNameAt(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    return m_names[static_cast<size_t>(index)];
}
