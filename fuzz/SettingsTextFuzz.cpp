// The settings store's text form as its two files hold it: the main file, and after the input's
// first zero byte the volatile file, read into one tree as the store reads them. Whatever the
// bytes, the parser takes the text or refuses it without harm; a tree it took writes out as texts
// that read back into a tree that writes out the same texts again.
#include "platform/base/SettingsFormat.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace plat::settings_detail;

namespace {

void Require(bool holds) {
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = input.find('\0');
    const std::string_view mainText = input.substr(0, cut);
    const bool hasVolatile = cut != std::string_view::npos;
    RegTree tree;
    if (!ParseStore(mainText, StoreFile::Main, tree))
        return 0;
    // A damaged volatile file is dropped with the tree, as the store drops it; what was read of
    // the main file still writes out and reads back below.
    if (hasVolatile && !ParseStore(input.substr(cut + 1), StoreFile::Volatile, tree)) {
        tree.Clear();
        Require(ParseStore(mainText, StoreFile::Main, tree));
    }
    const std::string mainOut = FormatStore(tree, StoreFile::Main);
    const std::string volatileOut = FormatStore(tree, StoreFile::Volatile);
    RegTree back;
    Require(ParseStore(mainOut, StoreFile::Main, back));
    Require(ParseStore(volatileOut, StoreFile::Volatile, back));
    Require(FormatStore(back, StoreFile::Main) == mainOut);
    Require(FormatStore(back, StoreFile::Volatile) == volatileOut);
    return 0;
}
