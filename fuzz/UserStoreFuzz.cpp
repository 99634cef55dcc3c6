// A site's user file as it arrives at connect: whatever its count says, the store takes no more
// users than the file names (plus the logout user), keeps every text within its field, and saving
// the store and loading that again gives the same list of users.
#include "source/center/users/UserStore.h"

#include "platform/base/FileLookup.h"
#include "source/center/common/IniStore.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Terminated(const char* field, size_t size) {
    return strnlen(field, size) < size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto& folder = fuzz_support::FuzzFolder();
    const auto input = (folder / "User.Dat").string();
    const auto output = (folder / "Saved.Dat").string();
    if (!fuzz_support::WriteInput(input, data, size))
        return 0;
    tagUSER_INFO single{};
    ReadUserRecord(input, "admin", &single);
    if (!Terminated(single.name, sizeof single.name) || !Terminated(single.password, sizeof single.password))
        std::abort();
    ReadUserFileVersion(input);

    CUserStore store;
    if (store.LoadFrom(input) == 0) {
        if (store.GetCount() != 0)
            std::abort(); // a refusal leaves the store as it was
        return 0;
    }
    CIniStore file(input);
    file.ReadFile();
    // Every user but the added logout user is named by a key of the list besides "count".
    if (store.GetCount() > file.GetValueCount("userinfo"))
        std::abort();
    for (int i = 0; i < store.GetCount(); ++i) {
        tagUSER_INFO user{};
        if (!store.GetUser(store.GetNameAt(i), user) || !Terminated(user.name, sizeof user.name) ||
            !Terminated(user.password, sizeof user.password) || !Terminated(user.group, sizeof user.group))
            std::abort();
    }
    if (store.SaveTo(output) != 1)
        std::abort();
    CUserStore saved;
    if (saved.LoadFrom(output) != 1 || saved.GetCount() != store.GetCount())
        std::abort();
    // Names read from a file come back in lower case.
    for (int i = 0; i < store.GetCount(); ++i)
        if (!plat::EqualsNoCase(saved.GetNameAt(i), store.GetNameAt(i)))
            std::abort();
    return 0;
}
