// What the sheet hands the users page: the station's variant, the login's rights and name, the
// emergency flag, the division rule and the cameras in use, from the host and the site store.
#include "source/center/setup/windows/UsersPageContext.h"

#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"

#include <gtest/gtest.h>

namespace {

class LoginHost : public setup_test::FakeHost {
public:
    std::string GetLoginUserName() override { return "guard"; }
};

TEST(UsersPageContext, ComesFromTheHostAndTheSiteStore) {
    LoginHost host;
    CSiteSetupStore store;
    session_test::ScopedSiteContexts contexts;
    g_pSetupHost = &host;
    contexts.SetCurrentStore(&store);
    struct Case {
        int psa1;
        int oem;
        bool lite, emergency;
        int32_t model;
        uint8_t overlay;
        uint16_t expectedPsa1;
        bool hideDivision;
    };
    const Case cases[] = {
        {-1, 0, false, false, 2000, 0, 0xFFFF, false}, // not connected: every right
        {0x0009, 202, true, true, 1004, 0, 0x0009, true},
        {0, 0, false, false, 2000, 1, 0, true},
    };
    for (const Case& c : cases) {
        host.psa1 = c.psa1;
        host.oem = c.oem;
        host.lite = c.lite;
        host.emergency = c.emergency;
        store.m_nSiteModel = c.model;
        store.m_bOverlay = c.overlay;
        store.m_abHwSetup[0] = 1;
        store.m_abHwSetup[3] = 2;
        const USERS_PAGE_CONTEXT context = MakeUsersPageContext(CurrentSiteHandle());
        EXPECT_EQ(context.loginPsa1, c.expectedPsa1);
        EXPECT_EQ(context.oemType, c.oem);
        EXPECT_EQ(context.liteType, c.lite ? 1 : 0);
        EXPECT_EQ(context.emergency, c.emergency);
        EXPECT_EQ(context.hideDivision, c.hideDivision);
        EXPECT_EQ(context.loginUser, "guard");
        EXPECT_EQ(context.productTitle, "zq8");
        for (size_t i = 0; i < 16; ++i)
            EXPECT_EQ(context.cameraInUse[i], i == 0 || i == 3) << i;
    }
    g_pSetupHost = nullptr;
    contexts.SetCurrentStore(nullptr);
    // Without a host or a store nothing is taken from them.
    const USERS_PAGE_CONTEXT bare = MakeUsersPageContext(CurrentSiteHandle());
    EXPECT_EQ(bare.loginPsa1, 0xFFFF);
    EXPECT_TRUE(bare.loginUser.empty());
    EXPECT_FALSE(bare.cameraInUse[0]);
}

} // namespace
