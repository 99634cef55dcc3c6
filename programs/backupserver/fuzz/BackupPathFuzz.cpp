// A path a backup client sends for a file or folder to write: whatever the bytes, the path the
// server answers lies in the backup root once links are followed (two drives' folders hold links
// that lead out of the root and into another drive), and the parent of a wire path is a prefix of
// it.
#include "platform/base/DriveMap.h"
#include "programs/backupserver/BackupPath.h"
#include "programs/backupserver/ServerSettings.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

namespace fs = std::filesystem;
using fuzz_support::Require;

// The station with drives C: and D: in the backup root, and one folder outside it.
const fs::path& Root() {
    static const fs::path root = [] {
        const fs::path base = fuzz_support::FuzzFolder();
        std::error_code ec;
        const fs::path outside = base / "outside";
        fs::create_directories(outside / "deeper", ec);
        for (char letter : {'C', 'D'})
            fs::create_directories(plat::DriveFolder(letter) / "vdb" / "Site", ec);
        fs::create_symlink(outside, plat::DriveFolder('C') / "vdb" / "out", ec);
        fs::create_symlink("../../../..", plat::DriveFolder('D') / "vdb" / "up", ec);
        fs::create_directory_symlink(plat::DriveFolder('D') / "vdb", plat::DriveFolder('C') / "dvdb", ec);
        return fs::weakly_canonical(CServerSettings::BackupRoot(), ec);
    }();
    return root;
}

bool Within(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty() && std::next(r) == root.end())
            break;
        if (p == path.end() || *p != *r)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = Root();
    const std::string_view wire(reinterpret_cast<const char*>(data), size);
    const std::string_view parent = tandrel::ParentOfWirePath(wire);
    Require(parent.size() <= wire.size() && wire.substr(0, parent.size()) == parent);
    const auto local = tandrel::ResolveBackupPath(wire);
    if (!local)
        return 0;
    Require(local->is_absolute());
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(*local, ec);
    Require(!ec && Within(real, root));
    Require(tandrel::IsInsideBackupRoot(*local));
    return 0;
}
