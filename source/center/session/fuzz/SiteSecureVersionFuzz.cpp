// What a site gives that the session reads whole: its secure-channel file SecureChInfo.dat and its
// version text. The first byte picks which, the rest is the file or the text. Whatever the bytes,
// the file loads to its first 64 bytes (or is refused when shorter) and saves over itself to the
// same bytes, and the version text is parsed without harm and compares as at least itself.
#include "source/center/session/SecureChInfo.h"
#include "source/center/session/ServiceManager.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void FuzzSecureChannels(const uint8_t* data, size_t size) {
    const auto file = FuzzFolder() / CSecureChInfo::kFileName;
    if (!WriteInput(file, data, size))
        return;
    CSecureChInfo info;
    const bool whole = size >= CSecureChInfo::kFileSize;
    Require(info.Load(file.string()) == whole);
    if (!whole)
        return;
    for (int i = 0; i < CSecureChInfo::kWordCount; ++i) {
        int32_t word;
        std::memcpy(&word, data + i * sizeof word, sizeof word);
        Require(info.GetWord(i) == word);
    }
    // Saved over itself, the words go back in place and a longer file keeps its tail.
    Require(info.Save(file.string()) == CSecureChInfo::kSaved);
    Require(ReadAll(file) == std::string(reinterpret_cast<const char*>(data), size));
    CSecureChInfo again;
    Require(again.Load(file.string()));
    for (int i = 0; i < CSecureChInfo::kWordCount; ++i)
        Require(again.GetWord(i) == info.GetWord(i));
}

void FuzzVersion(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    float number = 0;
    int patch = 0, alpha = 0;
    const bool found = CServiceManager::ParseVersion(text, number, patch, alpha);
    if (!found) {
        Require(number == 0 && patch == 0 && alpha == 0);
        Require(!CServiceManager::CompareVersions(text, "1.0"));
        return;
    }
    // Whatever is read is a number: every version is at least itself.
    Require(std::isfinite(number) && patch >= 0 && alpha >= 0);
    Require(CServiceManager::CompareVersions(text, text));
    CServiceManager::CompareVersions(text, "3.5.1 patch2");
    CServiceManager::CompareVersions("3.5.1 alpha1", text);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzSecureChannels, FuzzVersion};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
