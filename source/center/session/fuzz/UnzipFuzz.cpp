// A ZIP archive as a site may send it: whatever it holds, unpacking writes only below its target
// folder, and an archive that is refused or fails part way writes nothing at all.
#include "source/center/session/Unzipper.h"

#include "testing/fuzz/FuzzFolder.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The folder each input is unpacked in.
const fs::path& Base() {
    static const fs::path base = fuzz_support::FuzzFolder() / "unzip";
    return base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& base = Base();
    std::error_code ec;
    fs::remove_all(base, ec);
    fs::create_directories(base / "target", ec);
    const fs::path archive = base / "package.zip";
    if (!fuzz_support::WriteInput(archive, data, size))
        return 0;

    bool unpacked = false;
    {
        CUnzipper unzipper(archive.c_str());
        unpacked = unzipper.UnzipTo((base / "target").c_str(), 0);
        unzipper.Close();
    }
    if (!unpacked && !fs::is_empty(base / "target", ec))
        std::abort();
    // Only the archive and the target folder may lie in the base folder.
    for (const auto& entry : fs::directory_iterator(base, ec))
        if (entry.path() != archive && entry.path() != base / "target")
            std::abort();
    return 0;
}
