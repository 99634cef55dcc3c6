#include "source/center/users/UserStore.h"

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

// A text copied into a fixed field with its terminator; false when it does not fit.
template <size_t N> bool CopyField(char (&field)[N], std::string_view text) {
    if (text.size() >= N)
        return false;
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), text.size());
    return true;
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
    // An unreadable file names no user: the caller refuses the user rather than take an account
    // that cannot be checked.
    if (!store.ReadFile())
        return 0;
    tagUSER_INFO record{};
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
