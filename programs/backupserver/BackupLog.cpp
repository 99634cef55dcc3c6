#include "programs/backupserver/BackupLog.h"

#include "libs/filetransfer/lanmere/VFileTransUtil.h"
#include "platform/base/Clock.h"
#include "platform/base/StationRoot.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A client's texts go into the file on one line each: a line break or other control character
// from the peer would make lines (or sections) of its own, so each becomes a blank.
std::string OneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

std::string FileNameFor(std::time_t time) {
    char name[32];
    std::snprintf(name, sizeof name, "%.10lld.%s", static_cast<long long>(time), CBackupLog::kExtension);
    return name;
}

// One line up to its line feed (not included, a CR before it dropped); ended is set when the file
// ended before a line feed. false when nothing at all could be read.
bool ReadLine(std::FILE* file, std::string& line, bool& ended) {
    line.clear();
    ended = false;
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        line += static_cast<char>(c);
    }
    ended = true;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

struct FileCloser {
    void operator()(std::FILE* file) const {
        if (file)
            std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

std::filesystem::path CBackupLog::Folder() {
    return plat::StationRoot() / kFolderName;
}

bool CBackupLog::Open(const std::filesystem::path& folder, const std::string& clientText,
                      const std::string& title, std::optional<std::time_t> time) {
    const std::time_t when = time ? *time : std::chrono::system_clock::to_time_t(plat::Now());
    m_path = folder / FileNameFor(when);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (std::filesystem::exists(m_path, ec))
        return false;
    File file(std::fopen(m_path.c_str(), "wbx"));
    if (!file)
        return false;
    std::fprintf(file.get(), "[INFORMATION]\r\nCLIENT=%s\r\nTITLE=%s\r\nTIME=%.10lld\r\n\r\n[LOG]\r\n",
                 OneLine(clientText).c_str(), OneLine(title).c_str(), static_cast<long long>(when));
    return true;
}

int CBackupLog::AddLine(const std::string& text) {
    std::error_code ec;
    if (m_path.empty() || !std::filesystem::is_regular_file(m_path, ec))
        return 0;
    File file(std::fopen(m_path.c_str(), "ab"));
    if (!file)
        return 0;
    const std::string time =
        CVFileTransUtil::GetCTimeToCString(std::chrono::system_clock::to_time_t(plat::Now()));
    std::fprintf(file.get(), "%s => %s\r\n", time.c_str(), OneLine(text).c_str());
    return 1;
}

std::optional<BackupLogHeader> ReadBackupLogHeader(const std::filesystem::path& path) {
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    std::string line;
    bool ended = false;
    if (!ReadLine(file.get(), line, ended) || !line.starts_with("[INFORMATION]"))
        return std::nullopt;
    BackupLogHeader header;
    // Keys and section marks are read at the start of their line only: a client text or title
    // from the peer that holds "TITLE=" or "[LOG]" is part of its own line and changes no other.
    while (!ended && ReadLine(file.get(), line, ended)) {
        if (line.starts_with("[LOG]"))
            break;
        if (line.starts_with("CLIENT="))
            header.clientText = line.size() > 7 ? line.substr(7) : std::string();
        else if (line.starts_with("TITLE="))
            header.title = line.size() > 6 ? line.substr(6) : std::string();
        else if (line.starts_with("TIME="))
            header.time =
                line.size() > 5 ? static_cast<std::time_t>(std::strtoll(line.c_str() + 5, nullptr, 10)) : 0;
    }
    return header;
}

int SeekBackupLogSection(std::FILE* file, int section) {
    if (!file || (section != 1 && section != 2))
        return 0;
    std::rewind(file);
    const char* mark = section == 1 ? "[INFORMATION]" : "[LOG]";
    std::string line;
    bool ended = false;
    while (!ended && ReadLine(file, line, ended))
        if (line.starts_with(mark))
            return 1;
    return 0;
}

std::optional<std::vector<std::string>> ReadBackupLogEntries(const std::filesystem::path& path) {
    if (!ReadBackupLogHeader(path))
        return std::nullopt;
    File file(std::fopen(path.c_str(), "rb"));
    if (!file)
        return std::nullopt;
    std::vector<std::string> entries;
    if (!SeekBackupLogSection(file.get(), 2))
        return entries;
    std::string line;
    bool ended = false;
    while (ReadLine(file.get(), line, ended) && !ended)
        entries.push_back(line);
    return entries;
}

std::vector<BackupLogListItem> ListBackupLogs(const std::filesystem::path& folder) {
    std::vector<BackupLogListItem> items;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const auto name = it->path().filename().string();
        const std::string suffix = std::string(".") + CBackupLog::kExtension;
        if (name.size() <= suffix.size() ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        if (auto header = ReadBackupLogHeader(it->path()))
            items.push_back({std::move(*header), name});
    }
    return items;
}
