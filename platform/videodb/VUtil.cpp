/*
 * Helpers for frame ids, paths, drives, settings and frames, which keep no state between calls.
 * File and folder queries first turn their path into a local one with vdb::LocalPath, while texts
 * with a drive letter are asked of the drive map. The frame comparisons agree that a later second
 * argument gives a positive answer. Null arguments are met with a plain value or an error code,
 * not an exception.
 */
#include "platform/videodb/VUtil.h"

#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "platform/base/StationRoot.h"
#include "platform/imaging/WaterMark.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/VdbCodes.h"
#include "platform/videodb/VdbFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <sys/statvfs.h>
#include <system_error>

namespace {

// The sign is the reverse of the usual compare: Sign(3, 5) is 1, because the smaller, earlier
// value counts as greater.
template <typename T> int Sign(T a, T b) {
    return a < b ? 1 : (a > b ? -1 : 0);
}

// Holds a value to the 32-bit range whatever the width of long, so a large one stops at 2147483647
// instead of wrapping.
long ClampLong(int64_t v) {
    return static_cast<long>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

bool HasDrive(const char* path) {
    return path && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
}

// The shift divides by 1048576 and rounds down, so 1572864 bytes count as 1 MB.
long ToMB(uint64_t bytes) {
    return ClampLong(static_cast<int64_t>(bytes >> 20));
}

} // namespace

int CVUtil::FrameIDCompare(const tagBOX_FRAMEID* a, const tagBOX_FRAMEID* b) {
    // A missing id gives the same 0 as two equal ids, so callers that must tell them apart check
    // for null first.
    if (!a || !b)
        return 0;
    if (a->dwTime != b->dwTime)
        return Sign(a->dwTime, b->dwTime);
    if (a->byCSec != b->byCSec)
        return Sign(a->byCSec, b->byCSec);
    if (a->bySequence != b->bySequence)
        return Sign(a->bySequence, b->bySequence);
    return Sign(a->byCamera, b->byCamera);
}

int CVUtil::FrameIDCompare(const tagBOX_FRAMEID2* a, const tagBOX_FRAMEID2* b) {
    if (!a || !b)
        return 0;
    // The day lies in the low 24 bits and the camera in the top 8. Without the mask the camera
    // would outweigh the day; it is compared last instead.
    const uint32_t da = a->dwDayCamera & 0xFFFFFF, db = b->dwDayCamera & 0xFFFFFF;
    if (da != db)
        return Sign(da, db);
    const uint32_t ca = a->dwCSecPDay & 0xFFFFFF, cb = b->dwCSecPDay & 0xFFFFFF;
    if (ca != cb)
        return Sign(ca, cb);
    return Sign(a->dwDayCamera >> 24, b->dwDayCamera >> 24);
}

int CVUtil::FrameIDCompareFrameCount(const tagBOX_FRAMEID* a, const tagBOX_FRAMEID* b) {
    if (!a || !b)
        return 0;
    if (a->dwTime != b->dwTime)
        return Sign(a->dwTime, b->dwTime);
    // Hundredths and camera are left out, so ids of two cameras with the same second and sequence
    // compare as equal.
    return Sign(a->bySequence, b->bySequence);
}

long CVUtil::FrameIDCompareTime(const tagBOX_FRAMEID* a, const tagBOX_FRAMEID* b) {
    if (!a || !b)
        return 0;
    // Widened to 64 bits first, since present-day seconds times 100 no longer fit in 32. With a at
    // 10 s and 50 hundredths and b at 12 s and 25, the answer is 1225 - 1050 = 175.
    const int64_t ta = static_cast<int64_t>(a->dwTime) * 100 + a->byCSec;
    const int64_t tb = static_cast<int64_t>(b->dwTime) * 100 + b->byCSec;
    return ClampLong(tb - ta);
}

long CVUtil::FrameIDCompareTime(const tagBOX_FRAMEID2* a, const tagBOX_FRAMEID2* b) {
    if (!a || !b)
        return 0;
    // A day has 24 * 3600 * 100 = 8640000 hundredths, so the last hundredth of one day and the
    // first of the next are 1 apart. Differences beyond about 248 days are clamped below.
    const int64_t ta = static_cast<int64_t>(a->dwDayCamera & 0xFFFFFF) * 8640000 + (a->dwCSecPDay & 0xFFFFFF);
    const int64_t tb = static_cast<int64_t>(b->dwDayCamera & 0xFFFFFF) * 8640000 + (b->dwCSecPDay & 0xFFFFFF);
    return ClampLong(tb - ta);
}

std::string CVUtil::GetPathDrive(const char* path) {
    if (!HasDrive(path))
        return {};
    return std::string{static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))), ':', '\\'};
}

long CVUtil::GetDiskFreeSpaceA(const char* drive, long* totalMB, long* freeMB) {
    if (!drive || !totalMB || !freeMB)
        return VDB_ERR_BAD_ARGUMENT;
    // Only the letter counts here; a folder after it is ignored.
    if (HasDrive(drive)) {
        const auto space = plat::GetDriveSpace(drive[0]);
        if (!space)
            return VDB_ERR_IO;
        *totalMB = ToMB(space->totalBytes);
        *freeMB = ToMB(space->freeBytes);
        return VDB_OK;
    }
    // Block counts are in units of f_frsize. Free space comes from f_bavail, which leaves out
    // blocks reserved for privileged users, so it can be less than the total minus what is used.
    struct statvfs st;
    if (::statvfs(vdb::LocalPath(drive).c_str(), &st) != 0)
        return VDB_ERR_IO;
    *totalMB = ToMB(static_cast<uint64_t>(st.f_blocks) * st.f_frsize);
    *freeMB = ToMB(static_cast<uint64_t>(st.f_bavail) * st.f_frsize);
    return VDB_OK;
}

long CVUtil::MakeDirectory(const char* path) {
    if (!path || !*path)
        return VDB_ERR_FOLDER;
    std::error_code ec;
    const auto local = vdb::LocalPath(path);
    std::filesystem::create_directories(local, ec);
    // The folder being there afterwards decides the result, not the error of the call above, so a
    // folder that already existed is a success.
    return std::filesystem::is_directory(local, ec) ? VDB_OK : VDB_ERR_FOLDER;
}

int CVUtil::IsDirectory(const char* path) {
    std::error_code ec;
    return path && *path && std::filesystem::is_directory(vdb::LocalPath(path), ec) ? 1 : 0;
}

int CVUtil::IsFile(const char* path) {
    std::error_code ec;
    return path && *path && std::filesystem::is_regular_file(vdb::LocalPath(path), ec) ? 1 : 0;
}

long CVUtil::GetFileLength(const char* path) {
    if (!path || !*path)
        return 0;
    std::error_code ec;
    const auto size = std::filesystem::file_size(vdb::LocalPath(path), ec);
    // The size is capped before the cast so it cannot turn negative, then clamped: a file of 2 GiB
    // or more reports 2147483647. An empty file and a failed query both give 0.
    return ec ? 0 : ClampLong(static_cast<int64_t>(std::min<uintmax_t>(size, INT64_MAX)));
}

std::string CVUtil::SUIDToString(const GUID* suid) {
    // A null id is written as all zeros.
    GUID id{};
    if (suid)
        id = *suid;
    char text[40];
    std::snprintf(text, sizeof(text), "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", id.Data1, id.Data2,
                  id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5],
                  id.Data4[6], id.Data4[7]);
    return text;
}

int CVUtil::StringToSUID(const char* text, GUID* suid) {
    if (!suid)
        return 0;
    *suid = GUID{};
    if (!text)
        return 0;
    std::string s(text);
    if (s.size() == 38 && s.front() == '{' && s.back() == '}')
        s = s.substr(1, 36);
    if (s.size() != 36 || s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-')
        return 0;
    std::string hex;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        // Checking each digit here means the conversions below cannot throw, nor accept a sign or
        // space that stoull would let through.
        if (!std::isxdigit(static_cast<unsigned char>(s[i])))
            return 0;
        hex += s[i];
    }
    // Offsets count hexadecimal digits with the dashes gone: 8 for Data1, 4 each for Data2 and
    // Data3, then pairs from 16, so Data4[3] is read from digits 22 and 23.
    auto part = [&](size_t at, size_t digits) { return std::stoull(hex.substr(at, digits), nullptr, 16); };
    GUID id;
    id.Data1 = static_cast<uint32_t>(part(0, 8));
    id.Data2 = static_cast<uint16_t>(part(8, 4));
    id.Data3 = static_cast<uint16_t>(part(12, 4));
    for (int i = 0; i < 8; ++i)
        id.Data4[i] = static_cast<uint8_t>(part(16 + 2 * static_cast<size_t>(i), 2));
    *suid = id;
    return 1;
}

int CVUtil::GetLocalDrives(int fixed, int removable, int remote, int cdrom, int floppy, char* buffer,
                           int size) {
    if (!buffer || size <= 0)
        return 0;
    int n = 0;
    for (char letter : plat::LocalDrives()) {
        // Keeps one byte for the terminator: a buffer of 4 takes at most 3 letters, and further
        // drives are dropped without notice.
        if (n + 1 >= size)
            break;
        int wanted = 0;
        switch (plat::GetDriveKind(letter)) {
        case plat::DriveKind::Fixed:
            wanted = fixed;
            break;
        case plat::DriveKind::Removable:
            wanted = removable;
            break;
        case plat::DriveKind::Network:
            wanted = remote;
            break;
        case plat::DriveKind::CdRom:
            wanted = cdrom;
            break;
        case plat::DriveKind::Floppy:
            wanted = floppy;
            break;
        }
        if (!wanted)
            continue;
        buffer[n++] = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    }
    buffer[n] = '\0';
    return n;
}

char CVUtil::GetProgExcuteDrive() {
    std::error_code ec;
    const auto root = std::filesystem::weakly_canonical(plat::StationRoot(), ec);
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const auto folder = std::filesystem::weakly_canonical(plat::DriveFolder(letter), ec);
        if (ec || folder.empty())
            continue;
        // A root of /a/b/c against a folder /a/b gives "c" and matches; against /a/x it gives
        // "../b/c" and does not. The first matching letter wins, even if a later drive's folder
        // lies closer to the root.
        const auto rel = root.lexically_relative(folder);
        if (!rel.empty() && *rel.begin() != "..")
            return letter;
    }
    return 'C';
}

std::string CVUtil::GetRegValueString(plat::Hive hive, const char* key, const char* name) {
    if (!key || !name)
        return {};
    return plat::Settings::GetString(hive, key, name);
}

long CVUtil::SetRegValue(plat::Hive hive, const char* key, const char* name, const char* value) {
    if (!key || !name || !value)
        return VDB_ERR_BAD_ARGUMENT;
    return plat::Settings::SetString(hive, key, name, value);
}

long CVUtil::GetDelay(int position) {
    // Steps outside the range are pulled to its ends: 70 is taken as 50 and gives 1000 ms, -3
    // gives 0.
    return static_cast<long>(std::clamp(position, 0, 50)) * 20;
}

CVFrame2* CVUtil::CopyVFrame(CVFrame2* frame) {
    if (!frame)
        return nullptr;
    BYTE* bytes = nullptr;
    long length = 0;
    frame->GetBuffer(&bytes, &length);
    if (!bytes || length <= 0)
        return nullptr;
    auto* copy = new (std::nothrow) CVFrame2;
    if (!copy)
        return nullptr;
    // Create answers 1 on success; otherwise the new frame is deleted here, as nobody else holds
    // it. A finished copy belongs to the caller.
    if (copy->Create(bytes, length, 1) != 1) {
        delete copy;
        return nullptr;
    }
    return copy;
}

int CVUtil::WaterMarkCheck(CVFrame2* frame, void*) {
    const CSIBoxIndex* header = frame ? frame->GetIndex() : nullptr;
    // Without the flag the frame counts as unmarked. Once the flag is set, missing or short data
    // below counts as broken instead.
    if (!header || !(header->dwFlags & VF_FLAG_WATERMARK))
        return kWaterMarkNone;
    BYTE* video = nullptr;
    long length = 0;
    frame->GetVideoBuffer(&video, &length);
    // The accessor leaves the 16-byte trailer out of the length when the frame holds it whole;
    // the buffer's frame part must still reach past it.
    BYTE* part = nullptr;
    long partLength = 0;
    frame->GetFrameBuffer(&part, &partLength);
    // With a 1000-byte frame part and video starting at byte 60, a video length of 924 just leaves
    // room for the 16-byte trailer; 925 is refused before the mark is read.
    if (!video || !part || video + length + VF_WATERMARK_TRAILER > part + partLength)
        return kWaterMarkBroken;
    CWaterMark mark;
    return mark.ChkWaterMark_Image(video, length, video + length) ? kWaterMarkProven : kWaterMarkBroken;
}
