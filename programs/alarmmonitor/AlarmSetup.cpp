/*
 * Loads and saves the monitor's settings record and pid file, and checks the typed log size. The
 * settings travel as the raw bytes of tagEmergencySetup, so its field order and size are the file
 * format. Loading starts from the defaults and replaces them only after a full record was read,
 * and both files are written through plat::ReplaceFileContents.
 */
#include "programs/alarmmonitor/AlarmSetup.h"

#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"

#include <cstring>
#include <fstream>

namespace sirenta {
namespace {

constexpr size_t kMaxPidText = 1024;

} // namespace

tagEmergencySetup DefaultSetup() {
    return tagEmergencySetup{0, 0, 0, kMaxLogSize};
}

std::filesystem::path SetupFilePath(const std::string& installFolder, bool mirenko) {
    return plat::ResolvePath(installFolder +
                             (mirenko ? "\\SETUPD\\EmergencySetup.dat" : "\\data\\EmergencySetup.dat"));
}

std::filesystem::path PidFilePath(const std::string& installFolder) {
    return plat::ResolvePath(installFolder + "\\Emergency.pid");
}

SetupLoad LoadSetup(const std::filesystem::path& path, tagEmergencySetup& setup) {
    setup = DefaultSetup();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return SetupLoad::Missing;
    // Read aside first, so a 10-byte file leaves the defaults in setup instead of a half-filled
    // record.
    char bytes[sizeof(tagEmergencySetup)];
    in.read(bytes, sizeof bytes);
    if (in.gcount() != static_cast<std::streamsize>(sizeof bytes))
        return SetupLoad::Short;
    std::memcpy(&setup, bytes, sizeof setup);
    return SetupLoad::Read;
}

tagEmergencySetup LoadOrCreateSetup(const std::filesystem::path& path) {
    tagEmergencySetup setup{};
    // LoadSetup has already put the defaults in setup, so they are saved and returned, even when
    // the folder or file cannot be made.
    if (LoadSetup(path, setup) == SetupLoad::Missing) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        SaveSetup(path, setup);
    }
    return setup;
}

bool SaveSetup(const std::filesystem::path& path, const tagEmergencySetup& setup) {
    return plat::ReplaceFileContents(
        path, std::string_view(reinterpret_cast<const char*>(&setup), sizeof setup), 0644);
}

std::optional<int> ParseLogSizeText(std::string_view text) {
    // Cutting first keeps value at 9999 or less, so it cannot overflow. It also means "10245" is
    // read as 1024 and accepted, while "12ab" stops at the letter and gives 12.
    text = text.substr(0, kLogSizeTextLimit);
    int value = 0;
    size_t digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        ++digits;
    }
    if (digits == 0 || value < kMinLogSize || value > kMaxLogSize)
        return std::nullopt;
    return value;
}

bool WritePidFile(const std::filesystem::path& path, std::string_view title) {
    std::string bytes(title);
    bytes.push_back('\0');
    return plat::ReplaceFileContents(path, bytes, 0644);
}

std::optional<std::string> ReadPidFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(kMaxPidText, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    // A file with no zero byte keeps the whole text read.
    if (const size_t zero = text.find('\0'); zero != std::string::npos)
        text.resize(zero);
    return text;
}

} // namespace sirenta
