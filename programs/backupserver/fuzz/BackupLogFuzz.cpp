// The backup server's session logs as its log list and log view read them: whatever a file in the
// log folder holds, its header and entries are read or refused without harm, no entry holds a
// line end, and the list names it exactly when its header reads. A log the server writes for any
// client text and title (both from the peer) reads back with the texts it wrote.
#include "programs/backupserver/BackupLog.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using fuzz_support::Require;

fs::path FreshFolder() {
    const fs::path folder = fuzz_support::FuzzFolder() / "BackupLog";
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    return folder;
}

std::string OneLine(std::string text) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return text;
}

void ReadAnyFile(const uint8_t* data, size_t size) {
    const fs::path folder = FreshFolder();
    const fs::path file = folder / "0000000001._bl";
    if (!fuzz_support::WriteInput(file, data, size))
        return;
    const auto header = ReadBackupLogHeader(file);
    const auto entries = ReadBackupLogEntries(file);
    Require(entries.has_value() == header.has_value());
    size_t lineEnds = 0;
    for (size_t i = 0; i < size; ++i)
        lineEnds += data[i] == '\n';
    if (entries) {
        Require(entries->size() <= lineEnds);
        for (const std::string& entry : *entries)
            Require(entry.find('\n') == std::string::npos);
    }
    if (std::FILE* f = std::fopen(file.c_str(), "rb")) {
        SeekBackupLogSection(f, 1);
        SeekBackupLogSection(f, 2);
        Require(SeekBackupLogSection(f, 3) == 0);
        std::fclose(f);
    }
    const auto listed = ListBackupLogs(folder);
    Require(listed.size() == (header ? 1u : 0u));
}

// The input as a client text and a title (split at its first NUL byte): what the server writes
// reads back the same, and its entries stay entries.
void WriteAndReadBack(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string client = input.substr(0, cut);
    const std::string title = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    const fs::path folder = FreshFolder();
    CBackupLog log;
    const std::time_t when = 1700000000;
    Require(log.Open(folder, client, title, when));
    Require(log.AddLine(title) == 1);
    Require(log.AddLine(client) == 1);
    const auto header = ReadBackupLogHeader(log.GetPath());
    Require(header.has_value());
    Require(header->clientText == OneLine(client));
    Require(header->title == OneLine(title));
    Require(header->time == when);
    const auto entries = ReadBackupLogEntries(log.GetPath());
    Require(entries && entries->size() == 2);
    Require((*entries)[0].size() >= title.size() && (*entries)[0].ends_with(OneLine(title)));
    Require((*entries)[1].ends_with(OneLine(client)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader readers[] = {ReadAnyFile, WriteAndReadBack};
    fuzz_support::RunPicked(data, size, readers);
    return 0;
}
