// A text-data package as a site sends it (a ZIP archive fetched for "Pos.dat"), stored as the
// session stores it: written beside its place, unpacked there, its "Pos1.dat" put in the place of
// "Pos.dat" and the archive removed. Whatever the archive holds, nothing is written outside the
// target folder, the archive never stays, and a package taken leaves "Pos.dat" as a file.
#include "source/center/session/DizudeFileTransfer.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path base = fuzz_support::FuzzFolder() / "qtx";
    std::error_code ec;
    fs::remove_all(base, ec);
    const fs::path target = base / "site";
    fs::create_directories(target, ec);

    const std::vector<uint8_t> reply(data, data + size);
    const bool stored = CDizudeFileTransfer::StorePackage(target.string() + "/", "Pos.dat", reply, ".dat");

    // The target folder is the only thing in the base folder, and the archive is gone.
    for (const fs::directory_entry& entry : fs::directory_iterator(base, ec))
        Require(entry.path() == target);
    Require(!fs::exists(target / "Pos.zip", ec));
    if (stored)
        Require(fs::is_regular_file(target / "Pos.dat", ec));
    return 0;
}
