#include "platform/strings/ResString.h"

#include "platform/strings/StringTable.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef DZ_STRINGS_DIR
#define DZ_STRINGS_DIR ""
#endif

namespace {

constexpr std::string_view kEnglishCode = "en";

// Windows language ids of the tables the client knows, and the table file each one reads.
struct LanguageFile {
    uint16_t languageId;
    std::string_view code;
};
constexpr std::array kLanguageFiles{
    LanguageFile{1033, "en"}, LanguageFile{1034, "es"},    LanguageFile{3082, "es"},
    LanguageFile{1036, "fr"}, LanguageFile{2052, "zh_CN"}, LanguageFile{1028, "zh_TW"},
    LanguageFile{1041, "ja"}, LanguageFile{1049, "ru"},    LanguageFile{1045, "pl"},
    LanguageFile{1042, "ko"}, LanguageFile{2070, "pt"},    LanguageFile{1046, "pt_BR"},
};

// Ids whose texts a main window may want in English whatever the user's language.
constexpr std::array<uint32_t, 20> kEnglishOnlyIds{61128, 61129, 61130, 63205, 63207, 63210, 64613,
                                                   64614, 64615, 64617, 64618, 64619, 64620, 64621,
                                                   64642, 64643, 64684, 64685, 64686, 64687};

std::mutex g_lock;
std::filesystem::path g_folder;
// Tables read so far, by file; a file that could not be read is kept as null, so it is not
// looked for again on every text.
std::map<std::filesystem::path, std::shared_ptr<const CStringTable>> g_tables;
EnglishTextQuery g_englishQuery;
std::string g_sharedText;

std::filesystem::path DefaultFolder() {
    return ProgramStringFolder("strings", DZ_STRINGS_DIR);
}

std::filesystem::path FolderLocked() {
    if (g_folder.empty())
        g_folder = DefaultFolder();
    return g_folder;
}

std::shared_ptr<const CStringTable> TableLocked(std::string_view code) {
    const auto file = FolderLocked() / (std::string(code) + ".txt");
    auto it = g_tables.find(file);
    if (it != g_tables.end())
        return it->second;
    auto table = std::make_shared<CStringTable>();
    std::error_code ec;
    std::shared_ptr<const CStringTable> kept;
    if (std::filesystem::is_regular_file(file, ec) && table->Load(file))
        kept = std::move(table);
    g_tables.emplace(file, kept);
    return kept;
}

std::shared_ptr<const CStringTable> Table(std::string_view code) {
    std::lock_guard lock(g_lock);
    return TableLocked(code);
}

// Table of the user's language: the full code first ("pt_BR"), then the language alone ("pt").
std::shared_ptr<const CStringTable> UserTable() {
    const std::string code = GetUserLanguageCode();
    std::lock_guard lock(g_lock);
    if (auto table = TableLocked(code))
        return table;
    if (auto underscore = code.find('_'); underscore != std::string::npos)
        return TableLocked(std::string_view(code).substr(0, underscore));
    return nullptr;
}

// An empty entry counts as missing, as an empty string resource does.
std::optional<std::string> FindText(const std::shared_ptr<const CStringTable>& table, uint32_t id) {
    if (!table)
        return std::nullopt;
    auto text = table->Find(id);
    if (!text || text->empty())
        return std::nullopt;
    return text;
}

} // namespace

std::string GetUserLanguageCode() {
    const char* value = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        value = std::getenv(name);
        if (value && *value)
            break;
        value = nullptr;
    }
    if (!value)
        return std::string(kEnglishCode);
    // "fr_FR.UTF-8@euro" names the table "fr_FR".
    std::string code = value;
    code = code.substr(0, code.find_first_of(".@"));
    if (code.empty() || code == "C" || code == "POSIX")
        return std::string(kEnglishCode);
    // A locale name from the environment becomes a file name: keep it to letters and '_'.
    const bool plain = std::all_of(code.begin(), code.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    });
    return plain ? code : std::string(kEnglishCode);
}

namespace {

// Replaces each "%" followed by one of marks with the next value, in order; the values are taken
// as they stand, never as a format. A mark without a value is dropped or kept as written.
std::string FillMarks(const std::string& text, const std::string* value, const std::string* end,
                      std::string_view marks, bool dropUnfilled) {
    std::string out;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '%' && at + 1 < text.size() && marks.find(text[at + 1]) != std::string_view::npos) {
            if (value != end) {
                out += *value++;
                ++at;
                continue;
            }
            if (dropUnfilled) {
                ++at;
                continue;
            }
        }
        out += text[at];
    }
    return out;
}

} // namespace

std::string LoadResString(uint32_t id) {
    if (auto text = FindText(UserTable(), id))
        return *text;
    if (auto text = FindText(Table(kEnglishCode), id))
        return *text;
    return {};
}

std::string LoadResStringWith(uint32_t id, std::initializer_list<std::string> values) {
    return FillMarks(LoadResString(id), values.begin(), values.end(), "sd", true);
}

const char* LoadResStringPtr(uint32_t id) {
    g_sharedText = LoadResString(id);
    return g_sharedText.c_str();
}

std::string LoadResStringInLanguage(uint32_t id, uint16_t languageId) {
    auto file = std::find_if(kLanguageFiles.begin(), kLanguageFiles.end(),
                             [languageId](const LanguageFile& f) { return f.languageId == languageId; });
    if (file == kLanguageFiles.end())
        return {};
    return FindText(Table(file->code), id).value_or(std::string{});
}

bool IsEnglishOnlyStringId(uint32_t id) {
    return std::find(kEnglishOnlyIds.begin(), kEnglishOnlyIds.end(), id) != kEnglishOnlyIds.end();
}

EnglishTextQuery SetEnglishTextQuery(EnglishTextQuery query) {
    std::lock_guard lock(g_lock);
    std::swap(g_englishQuery, query);
    return query;
}

std::string LoadResStringEnglishFor(uint32_t id) {
    EnglishTextQuery query;
    {
        std::lock_guard lock(g_lock);
        query = g_englishQuery;
    }
    if (query && query() && IsEnglishOnlyStringId(id))
        return LoadResStringInLanguage(id, kLanguageEnglish);
    return LoadResString(id);
}

void SetStringTableFolder(const std::filesystem::path& folder) {
    std::lock_guard lock(g_lock);
    g_folder = folder;
    g_tables.clear();
}

std::filesystem::path GetStringTableFolder() {
    std::lock_guard lock(g_lock);
    return FolderLocked();
}

std::filesystem::path ProgramStringFolder(const std::string& name, const std::filesystem::path& fallback) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto program = exe.parent_path();
        for (const auto& candidate : {program / name, program / ".." / "share" / "dizude" / name})
            if (std::filesystem::is_directory(candidate, ec))
                return candidate;
    }
    return fallback;
}

std::string FillTextPlaces(const std::string& text, const std::vector<std::string>& values) {
    return FillMarks(text, values.data(), values.data() + values.size(), "s", false);
}

plat::NoticeTextSource TableNoticeTexts() {
    return [](uint32_t id, const std::vector<std::string>& values) {
        return FillTextPlaces(LoadResString(id), values);
    };
}
