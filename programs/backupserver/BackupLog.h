// CBackupLog, the log file of one backup session in the BackupLog folder, and the reading of such
// files for the log list and the log view. A file is named after the login time ("%.10d._bl");
// it holds an [INFORMATION] section (client, title, time) and a [LOG] section with one line per
// event, "MM/DD/YYYY-hh:mm:ss => text"; lines end in CR LF. The file is opened and closed again for
// every entry.
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CBackupLog {
public:
    static constexpr const char* kExtension = "_bl";
    static constexpr const char* kFolderName = "BackupLog";

    CBackupLog() = default;

    // Names the file after the time (now when none is given) in the folder (made when missing).
    // A new file gets its header and true; when the file exists already its path is kept (entries
    // go below the existing ones) and false is answered; false too when it cannot be created.
    bool Open(const std::filesystem::path& folder, const std::string& clientText, const std::string& title,
              std::optional<std::time_t> time = std::nullopt);
    // Appends "time => text" when the file exists: 1, else 0.
    int AddLine(const std::string& text);
    const std::filesystem::path& GetPath() const { return m_path; }

    // The folder of the logs: BackupLog in the station root.
    static std::filesystem::path Folder();

private:
    std::filesystem::path m_path;
};

struct BackupLogHeader {
    std::string clientText;
    std::string title;
    std::time_t time = 0;
};

// Reads the header of a log file: nothing when the file cannot be opened or its first line does not
// start with "[INFORMATION]". Keys are read at the start of their lines.
std::optional<BackupLogHeader> ReadBackupLogHeader(const std::filesystem::path& path);
// From the start of the file, reads lines until one starts with "[INFORMATION]" (section 1) or
// "[LOG]" (section 2): 1 when found, else 0. The file is left after that line.
int SeekBackupLogSection(std::FILE* file, int section);
// The entry lines after "[LOG]" (a last line without its line end is left out); nothing when the
// header cannot be read.
std::optional<std::vector<std::string>> ReadBackupLogEntries(const std::filesystem::path& path);

struct BackupLogListItem {
    BackupLogHeader header;
    std::string fileName;
};
// Every "*._bl" file of the folder whose header can be read, in the order the folder lists them.
std::vector<BackupLogListItem> ListBackupLogs(const std::filesystem::path& folder);
