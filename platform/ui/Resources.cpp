/*
 * Builds the paths of artwork files from resource ids, working out the artwork folder afresh at
 * each call, and supplies the handle that stands for the program's own resources.
 */
#include "platform/ui/Resources.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <unistd.h>

namespace ui {
namespace {

std::filesystem::path ProgramFolder() {
    // With an error code read_symlink does not throw; a failed read gives an empty path, which
    // ArtworkFolder tests for.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

} // namespace

std::filesystem::path ArtworkFolder() {
    // The variable wins without a check that its folder exists; an empty value counts as unset.
    if (const char* env = std::getenv("DZ_ARTWORK"); env && *env)
        return env;
    std::error_code ec;
    const auto beside = ProgramFolder() / "artwork";
    // A folder of that name that holds no artwork (the build folder of the artwork maker beside a
    // test program) is not taken.
    if (!ProgramFolder().empty() && std::filesystem::is_directory(beside / "skins", ec))
        return beside;
#ifdef DZ_BUILD_ARTWORK_DIR
    return DZ_BUILD_ARTWORK_DIR;
#else
    return beside;
#endif
}

std::filesystem::path BitmapResourcePath(UINT id) {
    return ArtworkFolder() / "bitmaps" / (std::to_string(id) + ".bmp");
}

std::filesystem::path ClipResourcePath(UINT id) {
    return ArtworkFolder() / "clips" / (std::to_string(id) + ".avi");
}

std::filesystem::path IconResourcePath(UINT id) {
    return ArtworkFolder() / "icons" / (std::to_string(id) + ".png");
}

std::filesystem::path CursorResourcePath(UINT id) {
    return ArtworkFolder() / "cursors" / (std::to_string(id) + ".png");
}

} // namespace ui

HINSTANCE AfxGetResourceHandle() {
    // The address of a static byte gives a handle that is not null and stays the same. It points
    // to no HINSTANCE__, so it must not be dereferenced.
    static char program;
    return reinterpret_cast<HINSTANCE>(&program);
}
