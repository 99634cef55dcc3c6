#include "source/center/setup/SetupVersion.h"

#include "source/center/session/ServiceManager.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

bool IsLevelWord(std::string_view token) {
    const auto same = [](std::string_view a, std::string_view b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](char x, char y) { return std::toupper(static_cast<unsigned char>(x)) == y; });
    };
    return same(token, "PATCH") || same(token, "ALPHA");
}

bool IsDigits(std::string_view token) {
    return !token.empty() && std::all_of(token.begin(), token.end(),
                                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Sites write a level both as "Patch2" and as "Patch 2". The session's parse reads a lone "Patch"
// as level 0 and skips the number after it, so "4.010 Patch 2" and "4.010 Patch 10" would read as
// "4.010 Patch 1" does: a number standing alone after "Patch" or "Alpha" is joined to the word
// before the parse.
std::string JoinLevels(std::string_view text) {
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of(" -", pos);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > pos)
            tokens.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    std::string joined;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!joined.empty())
            joined += ' ';
        joined += tokens[i];
        if (IsLevelWord(tokens[i]) && i + 1 < tokens.size() && IsDigits(tokens[i + 1]))
            joined += tokens[++i];
    }
    return joined;
}

} // namespace

bool IsSiteVersionAtLeast(std::string_view site, std::string_view required) {
    return CServiceManager::CompareVersions(JoinLevels(site), JoinLevels(required));
}

bool IsSiteVersionAbove(std::string_view site, std::string_view bound) {
    // At least the bound, and the bound not at least the site: strictly newer.
    return IsSiteVersionAtLeast(site, bound) && !IsSiteVersionAtLeast(bound, site);
}

bool IsSiteVersionAtMost(std::string_view site, std::string_view bound) {
    return !IsSiteVersionAbove(site, bound);
}

bool IsSiteVersionBelow(std::string_view site, std::string_view bound) {
    return !IsSiteVersionAtLeast(site, bound);
}
