/*
 * Loads and stores the four-byte current-screen option record and answers the questions its page
 * asks about quality and mono cameras. Reading and writing share one path and one fixed size; the
 * mask helpers work on plain values and leave storing the result to the caller.
 */
#include "source/center/setup/CurrentScreenCap.h"

#include "source/center/common/AppUtil.h"
#include "source/center/setup/RecordFile.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

constexpr size_t kCapSize = sizeof(CURRENT_SCREEN_CAP);

// The position is the list index, so the order matters: 75 is at index 5.
constexpr std::array<int, 15> kQualities = {100, 95, 90, 85, 80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30};

} // namespace

std::string CurrentScreenCapPath() {
    return GetAppDirectory() + "\\Dizude\\csCap.dat";
}

int ReadCurrentScreenCap(void* buffer) {
    if (!buffer)
        return 0;
    std::ifstream in(LocalFilePath(CurrentScreenCapPath()), std::ios::binary);
    if (!in)
        return 0;
    // Read into a local array first, so a short file leaves the caller's buffer as it was.
    char bytes[kCapSize];
    in.read(bytes, kCapSize);
    if (in.gcount() != static_cast<std::streamsize>(kCapSize))
        return 0;
    CopyRecord(buffer, bytes, kCapSize);
    return 1;
}

int WriteCurrentScreenCap(const void* buffer) {
    if (!buffer)
        return 0;
    const std::filesystem::path local = LocalFilePath(CurrentScreenCapPath());
    std::error_code ec;
    // The error is not examined, because a missing folder makes the write below fail and report
    // it.
    std::filesystem::create_directories(local.parent_path(), ec);
    return WriteRecordFile(CurrentScreenCapPath(), buffer, kCapSize);
}

std::span<const int> CurrentScreenQualities() {
    return kQualities;
}

int CurrentScreenQualityIndex(int quality) {
    for (size_t i = 0; i < kQualities.size(); ++i)
        if (kQualities[i] == quality)
            return static_cast<int>(i);
    return -1;
}

bool IsMonoCamera(uint16_t mask, int camera) {
    return camera >= 1 && camera <= 16 && ((mask >> (camera - 1)) & 1u) != 0;
}

// Camera 3 is bit 2: setting it in 0x0001 gives 0x0005, and clearing it again gives 0x0001.
uint16_t WithMonoCamera(uint16_t mask, int camera, bool mono) {
    if (camera < 1 || camera > 16)
        return mask;
    const auto bit = static_cast<uint16_t>(1u << (camera - 1));
    return static_cast<uint16_t>(mono ? (mask | bit) : (mask & ~bit));
}
