#include "source/center/liveview/SiteCameraTitles.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A store with its hardware setup loaded: camera 1 named and marked as given.
std::unique_ptr<CSiteSetupStore> StoreNaming(const char* name, BYTE kind) {
    auto store = std::make_unique<CSiteSetupStore>();
    store->m_bHwLoaded = 1;
    std::memcpy(store->m_abHwSetup + 16, name, std::strlen(name));
    store->m_abHwSetup[0] = kind;
    return store;
}

} // namespace

// The sites' own stores answer, the current one for slot -1; a slot without a loaded setup, a
// slot outside the tables and a camera outside the row give nothing.
TEST(SiteCameraTitles, EachSlotAnswersFromItsOwnStore) {
    session_test::ScopedSiteContexts contexts;
    auto dock = StoreNaming("Dock", 0x11);
    auto yard = StoreNaming("Fourteen chars", 0x20);
    CSiteSetupStore unloaded;
    contexts.Put(0, nullptr, dock.get()).Put(1, nullptr, &unloaded).Install(2, nullptr, yard.get());

    struct Case {
        int site;
        int camera;
        bool found;
        const char* title;
        BYTE kind;
    } const cases[] = {
        {-1, 0, true, "Fourteen chars", 0x20},
        {0, 0, true, "Dock", 0x11},
        {2, 0, true, "Fourteen chars", 0x20},
        {1, 0, false, "", 0},
        {3, 0, false, "", 0},
        {16, 0, false, "", 0},
        {0, 16, false, "", 0},
        {0, -1, false, "", 0},
    };
    const ICameraTitleSource& titles = CSiteCameraTitles::Instance();
    for (const Case& c : cases) {
        std::string title;
        BYTE kind = 0;
        EXPECT_EQ(titles.GetCameraTitle(c.site, c.camera, title, kind), c.found) << c.site << "/" << c.camera;
        EXPECT_EQ(title, c.title) << c.site << "/" << c.camera;
        EXPECT_EQ(kind, c.kind) << c.site << "/" << c.camera;
    }
    EXPECT_FALSE(titles.IsSessionConnected()) << "no current session";
}
