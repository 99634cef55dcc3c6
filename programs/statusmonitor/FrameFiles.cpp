/*
 * Reads and writes the monitor's small files, most of them the plain memory image of one record.
 * ReadHead reports how many bytes it got, so that callers can tell missing, short and whole files
 * apart, and WriteWhole replaces a file completely. Missing settings are answered with defaults
 * that are also written out, while a direct-connect file is a one-time hand-over, removed when
 * taken.
 */
#include "programs/statusmonitor/FrameFiles.h"

#include "libs/statuslink/Util.h"
#include "platform/base/FileLookup.h"
#include "platform/base/FileWrite.h"

#include <cstring>
#include <fstream>
#include <system_error>

namespace corvina {

namespace {

constexpr const char* kModemFile = "ModemA.cfg";
constexpr const char* kSetupFile = "CorvinaSetup.dat";
constexpr const char* kPidFile = "Corvina.pid";
constexpr const char* kDirectConnectFile = "CorvinaDConnect.dat";
constexpr const char* kCenterDirectConnectFile = "CenterDConnect.dat";

// Settings the station shares; the hand-over files carry a site password and stay the owner's.
constexpr mode_t kSharedMode = 0644;
constexpr mode_t kOwnerOnlyMode = 0600;

// Reads up to size bytes from the start of the file; the count read, or nullopt when it cannot be
// opened.
std::optional<size_t> ReadHead(const std::string& path, void* data, size_t size) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    in.read(static_cast<char*>(data), static_cast<std::streamsize>(size));
    // A file shorter than size puts the stream in a failed state, yet gcount still holds the
    // number of bytes read.
    return static_cast<size_t>(in.gcount());
}

bool WriteWhole(const std::string& path, const void* data, size_t size, mode_t mode) {
    return plat::ReplaceFileContents(path, std::string_view(static_cast<const char*>(data), size), mode);
}

} // namespace

std::string FileIn(std::string_view folder, std::string_view name) {
    std::string joined(folder);
    // An empty folder gets no separator, so the name does not turn into a path from the root.
    if (!joined.empty() && joined.back() != '\\' && joined.back() != '/')
        joined += '/';
    joined += name;
    return plat::ResolvePath(joined).string();
}

int32_t ModemConfig::ConnectionKind() const {
    int32_t kind = 0;
    // The kind is the first four bytes; copying them avoids a misaligned read of the byte buffer.
    std::memcpy(&kind, bytes.data(), sizeof kind);
    return kind;
}

ModemConfig ModemConfig::Defaults() {
    ModemConfig config;
    std::memcpy(config.bytes.data(), &kLan, sizeof kLan);
    return config;
}

ModemLoad LoadModemConfig(std::string_view dataFolder, ModemConfig& config) {
    const std::string path = FileIn(dataFolder, kModemFile);
    ModemConfig read;
    std::optional<size_t> got = ReadHead(path, read.bytes.data(), read.bytes.size());
    if (!got) {
        config = ModemConfig::Defaults();
        // config already holds the defaults, so the caller has usable settings even after
        // CreateFailed.
        return WriteWhole(path, config.bytes.data(), config.bytes.size(), kSharedMode)
                   ? ModemLoad::Read
                   : ModemLoad::CreateFailed;
    }
    config = read;
    return *got == ModemConfig::kSize ? ModemLoad::Read : ModemLoad::Short;
}

tagSetup LoadMonitorSetup(std::string_view dataFolder, bool* written) {
    const std::string path = FileIn(dataFolder, kSetupFile);
    tagSetup setup{};
    if (written)
        *written = false;
    // One byte more than the record tells a longer file from a whole one.
    char buffer[sizeof(tagSetup) + 1];
    std::optional<size_t> got = ReadHead(path, buffer, sizeof buffer);
    if (got && *got == sizeof(tagSetup)) {
        std::memcpy(&setup, buffer, sizeof setup);
        return setup;
    }
    // A file of the wrong length, too short or too long, is overwritten with defaults just like a
    // missing one.
    CUtil::GenerateDefaultConfig(&setup);
    const bool ok = WriteWhole(path, &setup, sizeof setup, kSharedMode);
    if (written)
        *written = ok;
    return setup;
}

bool SaveMonitorSetup(std::string_view dataFolder, const tagSetup& setup) {
    return WriteWhole(FileIn(dataFolder, kSetupFile), &setup, sizeof setup, kSharedMode);
}

bool WritePidFile(std::string_view installFolder, std::string_view title) {
    std::string bytes(title);
    // The zero byte is part of the file: a title of 7 bytes makes 8.
    bytes.push_back('\0');
    return WriteWhole(FileIn(installFolder, kPidFile), bytes.data(), bytes.size(), kSharedMode);
}

DirectConnect TakeDirectConnect(std::string_view installFolder, CSiteInfo& site) {
    const std::string path = FileIn(installFolder, kDirectConnectFile);
    CSiteInfo read{};
    std::optional<size_t> got = ReadHead(path, &read, sizeof read);
    if (!got)
        return DirectConnect::None;
    // A short file stays in place and site is left untouched, so a later call can read it once it
    // is complete.
    if (*got < sizeof read)
        return DirectConnect::Short;
    std::error_code error;
    // The error argument keeps a failed removal from throwing; the request is taken all the same.
    std::filesystem::remove(path, error);
    site = read;
    return DirectConnect::Taken;
}

bool WriteCenterDirectConnect(std::string_view installFolder, const CSiteInfo& site) {
    return WriteWhole(FileIn(installFolder, kCenterDirectConnectFile), &site, sizeof site, kOwnerOnlyMode);
}

} // namespace corvina
