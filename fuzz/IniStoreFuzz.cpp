// A hex-line INI file as a site sends it (user files, the log list and day logs): whatever the
// bytes, reading takes it or refuses it, every section and key read is found again by its name,
// and writing the document back and reading that gives the same document.
#include "source/center/common/IniStore.h"

#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Each section's name with the values of its keys, in order.
struct Document {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> values;
    bool operator==(const Document&) const = default;
};

Document Snapshot(CIniStore& store) {
    Document doc;
    for (int s = 0; s < store.GetSectionCount(); ++s) {
        const std::string name = store.GetSectionName(s);
        if (store.FindSection(name) != s)
            std::abort(); // a section not found where it stands
        doc.names.push_back(name);
        doc.values.emplace_back();
        for (int k = 0; k < store.GetValueCount(name); ++k)
            doc.values.back().push_back(store.GetValueAt(name, k));
    }
    return doc;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz_support::FuzzFolder();
    const auto input = folder / "input.ini";
    const auto output = folder / "output.ini";
    if (!fuzz_support::WriteInput(input, data, size))
        return 0;
    CIniStore store(input.string());
    if (!store.ReadFile())
        std::abort(); // any file within the bound is read
    const Document read = Snapshot(store);
    store.SetPath(output.string());
    if (!store.WriteFile())
        std::abort();
    CIniStore again(output.string());
    if (!again.ReadFile() || !(Snapshot(again) == read))
        std::abort();
    return 0;
}
