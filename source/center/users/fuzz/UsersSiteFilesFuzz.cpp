// The users' files of a site folder and of the station, as the users pages and the log viewer read
// them: the first byte picks the file, the rest is the file. Whatever the bytes, each reader takes
// the file or refuses it without harm, and what the client writes back reads again to the same
// content.
#include "source/center/common/IniStore.h"
#include "source/center/users/AccountFile.h"
#include "source/center/users/SiteLog.h"
#include "source/center/users/UserExpiryList.h"
#include "source/center/users/UserPtzPriorities.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;
namespace fs = std::filesystem;

// An empty folder of the given name below the fuzz folder.
fs::path FreshFolder(const char* name) {
    const fs::path folder = FuzzFolder() / name;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    return folder;
}

// The client names site folders with a trailing separator.
std::string FolderText(const fs::path& folder) {
    return folder.string() + "/";
}

bool SameEntries(const CUserExpiryList& a, const CUserExpiryList& b) {
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (std::memcmp(&a.GetAt(i), &b.GetAt(i), sizeof(tagUSER_EXPIRY)) != 0)
            return false;
    return true;
}

// UExpired.dat: every record is judged without harm, and the saved list loads to the same entries.
void FuzzExpiry(const uint8_t* data, size_t size) {
    const fs::path folder = FreshFolder("site");
    if (!WriteInput(folder / "UExpired.dat", data, size))
        return;
    const SITE_CLOCK now = MakeSiteClock(2026, 12, 15, 12, 30, 0);
    CUserExpiryList list(FolderText(folder), now);
    Require(list.Load() == 1);
    Require(list.GetCount() >= 1); // the default entry at least
    for (int i = 0; i < list.GetCount(); ++i) {
        const tagUSER_EXPIRY& entry = list.GetAt(i);
        const std::string name(entry.name, strnlen(entry.name, sizeof entry.name));
        list.CheckEndDate(name);
        list.CheckStartDate(name);
        list.TestTimeWindow(name);
        list.GetStartDateTime(name);
        list.GetEndDateTime(name);
    }
    Require(list.Save() == 1);
    CUserExpiryList again(FolderText(folder), now);
    Require(again.Load() == 1);
    Require(SameEntries(list, again));
}

// PTZUser.dat: every user the file names has the same priority after a save and a reload.
void FuzzPtzPriorities(const uint8_t* data, size_t size) {
    const fs::path folder = FreshFolder("site");
    if (!WriteInput(folder / "PTZUser.dat", data, size))
        return;
    auto priorities = MakeFilePtzPriorities();
    priorities->Load(FolderText(folder));
    CIniStore store((folder / "PTZUser.dat").string());
    std::vector<std::pair<std::string, std::optional<int>>> read;
    if (store.ReadFile())
        for (int s = 0; s < store.GetSectionCount(); ++s) {
            const std::string name = store.GetSectionName(s);
            read.emplace_back(name, priorities->Find(name));
        }
    const fs::path back = FreshFolder("back");
    Require(priorities->Save(FolderText(back)));
    auto again = MakeFilePtzPriorities();
    again->Load(FolderText(back));
    for (const auto& [name, priority] : read)
        Require(again->Find(name) == priority);
}

// loglist.ini: only months and days of the writer's form are listed, newest first, and each of
// them names a day file inside the logs folder.
void FuzzLogList(const uint8_t* data, size_t size) {
    const fs::path folder = FreshFolder("logs");
    const fs::path file = folder / "loglist.ini";
    if (!WriteInput(file, data, size))
        return;
    const auto months = users::ReadLogList(file);
    for (size_t m = 0; m < months.size(); ++m) {
        Require(users::IsLogMonthSection(months[m].section));
        if (m > 0)
            Require(users::LogMonthKey(months[m - 1].text) >= users::LogMonthKey(months[m].text));
        for (const auto& day : months[m].days) {
            Require(users::IsLogDayFile(day.file));
            const auto path = users::DayLogPath(folder, months[m].section, day.file);
            Require(path.has_value());
            const std::string text = path->lexically_normal().string();
            Require(text.starts_with(folder.string() + "/"));
        }
    }
}

// A day file: the entries read in file order, and a comment stored on an entry is read back on
// that entry while the other entries keep what they held.
void FuzzDayLog(const uint8_t* data, size_t size) {
    const fs::path folder = FreshFolder("logs");
    const fs::path file = folder / "lg15012004.log";
    if (!WriteInput(file, data, size))
        return;
    const auto entries = users::ReadDayLog(file);
    if (entries.empty())
        return;
    const int32_t time = entries.front().time;
    const std::string section = std::to_string(time);
    const std::string comment = "checked by the operator";
    if (!users::StoreLogComment(file, time, comment))
        return;
    const auto again = users::ReadDayLog(file);
    Require(again.size() == entries.size() || again.size() == entries.size() + 1);
    bool stored = false;
    for (size_t i = 0; i < again.size(); ++i) {
        if (again[i].section == section) {
            stored = stored || again[i].comment == comment;
            continue;
        }
        Require(i < entries.size());
        Require(again[i].section == entries[i].section && again[i].user == entries[i].user &&
                again[i].text == entries[i].text && again[i].comment == entries[i].comment);
    }
    Require(stored);
}

// A.dat: the three lines read are written and read again unchanged.
void FuzzAccountFile(const uint8_t* data, size_t size) {
    FuzzFolder(); // sets the station root
    const fs::path station = std::getenv("DIZUDE_HOME");
    std::error_code ec;
    fs::remove_all(station / "data", ec);
    fs::create_directories(station / "data", ec);
    if (!WriteInput(station / "data" / "A.dat", data, size))
        return;
    users::AccountFileLines lines;
    Require(users::ReadAccountFile(lines) == users::kAccountFileRead);
    Require(users::WriteAccountFile(lines) == 0);
    users::AccountFileLines again;
    Require(users::ReadAccountFile(again) == users::kAccountFileRead);
    Require(again.line1 == lines.line1 && again.line2 == lines.line2 && again.line3 == lines.line3);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzExpiry, FuzzPtzPriorities, FuzzLogList, FuzzDayLog,
                                                    FuzzAccountFile};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
