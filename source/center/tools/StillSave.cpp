#include "source/center/tools/StillSave.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"
#include "platform/imaging/WaterMark.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace still {

int OfferedBackupTypes(bool cellSelected, int sourceKind, std::string_view siteVersion,
                       std::string_view minVersion, std::string_view aviVersion) {
    const int still = cellSelected ? kTypeStill : 0;
    switch (sourceKind) {
    case kSourceRemote: {
        // Plain string order, as the sites' version texts have always been compared here.
        if (minVersion > siteVersion)
            return still; // an older site: a still of a cell, nothing else
        return still | kTypeEncrypted | (siteVersion > aviVersion ? kTypeAvi : 0);
    }
    case kSourceBackupDrive:
        return still | kTypeAvi;
    default:
        return still | kTypeEncrypted | kTypeAvi;
    }
}

std::string StillFileName(std::string_view t, int cell, int camera, bool jpeg) {
    // " YYYY/MM/DD-hh:mm:ss": fields at 1, 6, 9, 12, 15 and 18.
    struct Field {
        size_t at, length;
    };
    static constexpr Field kFields[] = {{1, 4}, {6, 2}, {9, 2}, {12, 2}, {15, 2}, {18, 2}};
    if (t.size() < 20)
        return {};
    std::string parts[6];
    for (size_t i = 0; i < 6; ++i) {
        parts[i] = std::string(t.substr(kFields[i].at, kFields[i].length));
        for (char c : parts[i])
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return {};
    }
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "-%.2d-", cell + 1);
    char cam[16];
    std::snprintf(cam, sizeof cam, "%.2d", camera);
    return parts[0] + parts[1] + parts[2] + numbers + parts[3] + parts[4] + parts[5] + cam +
           (jpeg ? ".jpg" : ".bmp");
}

namespace {

// A BMP file gives its whole length in its header (bytes 2 to 5). The mark follows the picture's
// bytes in the file, so a still written as a BMP has the header grow by the mark before it is
// marked: the file's length and its header agree, and the mark still proves every byte before it.
constexpr size_t kBmpHeaderBytes = 14;
constexpr size_t kBmpSizeAt = 2;

void MakeRoomForMarkInBmpHeader(std::vector<BYTE>& file) {
    if (file.size() < kBmpHeaderBytes || file[0] != 'B' || file[1] != 'M')
        return;
    uint32_t size = 0;
    for (size_t i = 0; i < 4; ++i)
        size |= static_cast<uint32_t>(file[kBmpSizeAt + i]) << (8 * i);
    // Only a header that names the file's own length: any other is left as the writer made it.
    if (size != file.size() || file.size() > UINT32_MAX - CWaterMark::kMarkSize)
        return;
    size += static_cast<uint32_t>(CWaterMark::kMarkSize);
    for (size_t i = 0; i < 4; ++i)
        file[kBmpSizeAt + i] = static_cast<BYTE>(size >> (8 * i));
}

bool ReadWhole(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

bool SysInfoAsksJpeg(const std::filesystem::path& sysInfo) {
    // The record's own bytes only, however long the site made the file.
    std::ifstream in(sysInfo, std::ios::binary);
    char record[kSysInfoSize];
    if (!in.read(record, sizeof record))
        return false;
    return record[kSysInfoJpegFlag] != 0;
}

StampResult StampWatermarkFile(const std::filesystem::path& file) {
    std::string bytes;
    if (!ReadWhole(file, bytes))
        return StampResult::kUnreadable;
    if (bytes.empty() || bytes.size() > 0x7FFFFFFF)
        return StampResult::kNotStamped;
    CWaterMark mark;
    std::vector<BYTE> buffer(bytes.begin(), bytes.end());
    MakeRoomForMarkInBmpHeader(buffer);
    if (!mark.MkWaterMark_Image(buffer.data(), static_cast<long>(buffer.size()), nullptr))
        return StampResult::kNotStamped;
    std::string stamped(buffer.begin(), buffer.end());
    stamped.append(reinterpret_cast<const char*>(mark.GetMarkData()), CWaterMark::kMarkSize);
    // The old file stays until the new one is whole and renamed over it.
    std::error_code ec;
    const auto perms = std::filesystem::status(file, ec).permissions();
    const mode_t mode = ec ? 0644 : static_cast<mode_t>(perms) & 0777;
    return plat::ReplaceFileContents(file, stamped, mode) ? StampResult::kStamped : StampResult::kNotStamped;
}

bool HasWatermarkChecker(const std::filesystem::path& programFolder) {
    std::error_code ec;
    return std::filesystem::is_regular_file(plat::ResolvePath(programFolder / kCheckerProgram), ec);
}

CheckerCopy CopyWatermarkChecker(const std::filesystem::path& programFolder,
                                 const std::filesystem::path& folder) {
    const std::filesystem::path source = plat::ResolvePath(programFolder / kCheckerProgram);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(source, ec))
        return CheckerCopy::kNoSource;
    const std::filesystem::path target = folder / kCheckerProgram;
    if (std::filesystem::exists(target, ec))
        return CheckerCopy::kAlreadyThere;
    // A copy that fails must not leave half a program: written whole beside, then renamed.
    std::string bytes;
    if (!ReadWhole(source, bytes) || !plat::ReplaceFileContents(target, bytes, 0755))
        return CheckerCopy::kFailed;
    return CheckerCopy::kCopied;
}

} // namespace still
