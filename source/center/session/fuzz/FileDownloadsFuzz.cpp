// The site's answers to the file exchanges as the session stores and reads them: a setup file
// written whole (SSYSTEM.DAT behind its header), a camera's speed levels, a text answer. The first
// byte picks the answer, the rest is its body. A downloaded file holds exactly what arrived (the
// header's image for SSYSTEM.DAT, its body cut to its room), a short levels answer is refused, and a
// text stops at its first NUL.
#include "platform/base/ByteOrder.h"
#include "source/center/session/DizudeFileTransfer.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using fuzz_support::Require;

namespace {

const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path path = fuzz_support::FuzzFolder() / "downloads";
        std::error_code ec;
        fs::create_directories(path, ec);
        return path;
    }();
    return folder;
}

std::vector<uint8_t> ReadBack(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Download(const uint8_t* data, size_t size, const char* name, int32_t kind) {
    const std::vector<uint8_t> reply(data, data + size);
    Require(CDizudeFileTransfer::StoreDownload(name, Folder().string(), kind, reply));
    const std::vector<uint8_t> stored = ReadBack(Folder() / name);
    if (kind == FILE_KIND_SETUP && std::strcmp(name, CDizudeFileTransfer::kSystemFileName) == 0) {
        Require(stored.size() == sizeof(tagSYSTEM_SETUP_FILE));
        tagSYSTEM_SETUP_FILE image;
        std::memcpy(&image, stored.data(), sizeof image);
        const size_t body = std::min(reply.size(), sizeof image.byBody);
        Require(std::memcmp(image.szTitle, CDizudeFileTransfer::kSystemFileTitle,
                            std::strlen(CDizudeFileTransfer::kSystemFileTitle)) == 0 &&
                image.nFormat == CDizudeFileTransfer::kSystemFileFormat &&
                std::equal(reply.begin(), reply.begin() + long(body), image.byBody) &&
                std::all_of(image.byBody + body, std::end(image.byBody), [](uint8_t b) { return b == 0; }));
    } else {
        Require(stored == reply);
    }
}

void SystemSetup(const uint8_t* data, size_t size) {
    Download(data, size, CDizudeFileTransfer::kSystemFileName, FILE_KIND_SETUP);
}

void SystemWhole(const uint8_t* data, size_t size) {
    Download(data, size, CDizudeFileTransfer::kSystemFileName, FILE_KIND_WHOLE);
}

void SetupFile(const uint8_t* data, size_t size) {
    Download(data, size, "Etc.dat", FILE_KIND_SETUP);
}

void CameraLevels(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> reply(data, data + size);
    int32_t levels[3] = {-7, -7, -7};
    if (!CDizudeFileTransfer::ReadCameraLevels(reply, levels)) {
        Require(reply.size() < CDizudeFileTransfer::kCameraLevelsSize && levels[0] == -7 && levels[1] == -7 &&
                levels[2] == -7);
        return;
    }
    for (size_t i = 0; i < 3; ++i)
        Require(levels[i] == static_cast<int32_t>(plat::ReadLe32(reply.data() + 4 * i)));
}

void Text(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> reply(data, data + size);
    const std::string text = CDizudeFileTransfer::ReadTextReply(reply);
    Require(text.size() <= reply.size() && text.find('\0') == std::string::npos &&
            std::equal(text.begin(), text.end(), reply.begin(),
                       [](char c, uint8_t b) { return uint8_t(c) == b; }) &&
            (text.size() == reply.size() || reply[text.size()] == 0));
}

const fuzz_support::Reader kReaders[] = {SystemSetup, SystemWhole, SetupFile, CameraLevels, Text};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
