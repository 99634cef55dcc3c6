/*
 * Keeps one connection's facts in a small text file of key=value lines. The owner's process id and
 * the number stand only in the file name, so Path and Parse must agree on its form, as Format and
 * Parse must on the keys. LoadAll reads the folder back, and the two alive tests compare process
 * start times to tell whether a record still describes running processes.
 */
#include "platform/dialup/LinkRecord.h"

#include "platform/base/FileWrite.h"
#include "platform/base/Process.h"
#include "platform/dialup/DialUpSettings.h"
#include "platform/dialup/PppDaemon.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace plat::dialup {
namespace {

// Limits on what LoadAll takes in: bytes read from one file, and records returned.
constexpr size_t kMaxRecordBytes = 4096;
constexpr size_t kMaxRecords = 256;

uint64_t ToNumber(std::string_view text) {
    // strtoull needs a terminated string, which a view does not promise. Text without leading
    // digits gives 0, "12ab" gives 12, and a number too large gives the type's maximum.
    const std::string copy(text);
    char* end = nullptr;
    const unsigned long long value = std::strtoull(copy.c_str(), &end, 10);
    return end != copy.c_str() ? value : 0;
}

} // namespace

std::filesystem::path LinkRecord::Path() const {
    const std::filesystem::path folder = RunFolder();
    // Callers take an empty path as no record file; joining the name to an empty folder would
    // point into the current directory.
    if (folder.empty())
        return {};
    return folder / ("link-" + std::to_string(ownerPid) + "-" + std::to_string(number));
}

std::string LinkRecord::Format() const {
    return "entry=" + entryName + "\ndevice=" + deviceName + "\nholder=" + std::to_string(holder) +
           "\nownerstart=" + std::to_string(ownerStart) + "\ndaemon=" + std::to_string(daemonPid) +
           "\ndaemonstart=" + std::to_string(daemonStart) + "\n";
}

bool LinkRecord::Save() const {
    const std::filesystem::path path = Path();
    // Mode 0600 lets only the owning user read or write the record.
    return !path.empty() && ReplaceFileContents(path, Format(), 0600);
}

void LinkRecord::Remove() const {
    const std::filesystem::path path = Path();
    // With the error code, remove does not throw, and a file already gone does no harm.
    std::error_code ec;
    if (!path.empty())
        std::filesystem::remove(path, ec);
}

std::optional<LinkRecord> LinkRecord::Parse(std::string_view fileName, std::string_view text) {
    LinkRecord record;
    unsigned pid = 0, number = 0;
    char rest = 0;
    const std::string name(fileName);
    // The trailing %c catches extra characters: "link-1234-3" fills two fields and passes,
    // "link-1234-3.x" fills three and is refused. The upper bound keeps the process id within a
    // positive int.
    if (std::sscanf(name.c_str(), "link-%u-%u%c", &pid, &number, &rest) != 2 || pid == 0 || pid > 0x7FFFFFFF)
        return std::nullopt;
    record.ownerPid = static_cast<int>(pid);
    record.number = number;
    size_t pos = 0;
    // Lines without '=' and unknown keys are skipped, and a missing key keeps its default. The
    // last line needs no newline, since the end of the text closes it.
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        // Only the first '=' splits, so "entry=a=b" gives the name "a=b".
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "entry")
            record.entryName = std::string(value.substr(0, 255));
        else if (key == "device")
            record.deviceName = std::string(value.substr(0, 255));
        else if (key == "holder")
            record.holder = ToNumber(value);
        else if (key == "ownerstart")
            record.ownerStart = ToNumber(value);
        else if (key == "daemon")
            record.daemonPid = static_cast<int>(ToNumber(value) & 0x7FFFFFFF);
        else if (key == "daemonstart")
            record.daemonStart = ToNumber(value);
    }
    return record;
}

std::vector<LinkRecord> LinkRecord::LoadAll() {
    std::vector<LinkRecord> records;
    const std::filesystem::path folder = RunFolder();
    if (folder.empty())
        return records;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The prefix is tested before opening; files that pass it but are no records are refused
        // by Parse.
        if (name.rfind("link-", 0) != 0 || records.size() >= kMaxRecords)
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::string text(kMaxRecordBytes, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer is normal; gcount tells how much was read, and the zero
        // padding is cut off.
        text.resize(static_cast<size_t>(in.gcount()));
        if (std::optional<LinkRecord> record = Parse(name, text))
            records.push_back(std::move(*record));
    }
    return records;
}

bool LinkRecord::DaemonAlive() const {
    // A daemon id of 0 means none has started yet. If the record says process 812 with start 5000
    // and process 812 now has start 9000, the daemon is gone.
    return daemonPid > 0 && IsProcessAlive(daemonPid) &&
           PppDaemon::ProcessStartTime(daemonPid) == daemonStart;
}

bool LinkRecord::OwnerAlive() const {
    // The same test for the program that dialled, against the start time stored by DialLink's
    // constructor.
    return ownerPid > 0 && IsProcessAlive(ownerPid) && PppDaemon::ProcessStartTime(ownerPid) == ownerStart;
}

} // namespace plat::dialup
