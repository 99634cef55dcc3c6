// A ZIP archive as a site may send it: whatever it holds, unpacking writes only below its target
// folder, and an archive with a name that would leave the folder writes nothing at all.
#include "source/center/session/Unzipper.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The folder each input is unpacked in, removed when the program ends.
const fs::path& Base() {
    static const fs::path base = [] {
        char name[] = "/tmp/unzip-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        return fs::path(made ? made : "/tmp/unzip-fuzz");
    }();
    // Registered once the path exists, so it runs before the path is destroyed.
    static const bool removed = std::atexit([] {
                                    std::error_code ec;
                                    fs::remove_all(base, ec);
                                }) == 0;
    (void)removed;
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& base = Base();
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::create_directories(base / "target", ec);
    const fs::path archive = base / "package.zip";
    FILE* file = std::fopen(archive.c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    {
        CUnzipper unzipper(archive.c_str());
        unzipper.UnzipTo((base / "target").c_str(), 0);
        unzipper.Close();
    }
    // Only the archive and the target folder may lie in the base folder.
    for (const auto& entry : fs::directory_iterator(base, ec))
        if (entry.path() != archive && entry.path() != base / "target")
            std::abort();
    return 0;
}
