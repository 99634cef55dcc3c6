// A profile as a site or a hand edit leaves it: whatever the text, a read gives a value or the
// default, and a write of one key either is refused with the file untouched or gives back the
// written value while every other key reads as before.
#include "platform/tools/VProfile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path =
        (std::filesystem::temp_directory_path() / ("profile-fuzz-" + std::to_string(::getpid()) + ".ini"))
            .string();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    CVProfile profile(path);
    const char* keys[] = {"data1", "data2", "data3", "other"};
    std::string before[4];
    for (int i = 0; i < 4; ++i)
        before[i] = profile.GetProfileStringA("init", keys[i], "\x01");
    if (!profile.WriteProfileStringA("init", "User", "User2")) {
        if (ReadAll(path) != text)
            std::abort(); // a refused write changed the file
    } else {
        if (profile.GetProfileStringA("init", "User", "") != "User2")
            std::abort();
        for (int i = 0; i < 4; ++i)
            if (profile.GetProfileStringA("init", keys[i], "\x01") != before[i])
                std::abort(); // another key changed
    }
    std::filesystem::remove(path);
    return 0;
}
