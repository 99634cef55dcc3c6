/*
 * Fills the users page's context in two independent steps, first from the global setup host and
 * then from the site's store, so that a null host or store simply leaves its fields at the
 * struct's defaults.
 */
#include "source/center/setup/windows/UsersPageContext.h"

#include "source/center/session/SiteSetupStore.h"
#include "source/center/setup/windows/SetupHost.h"

USERS_PAGE_CONTEXT MakeUsersPageContext(const SiteHandle& site) {
    USERS_PAGE_CONTEXT context;
    if (CSetupHost* host = g_pSetupHost) {
        context.oemType = host->GetOemType();
        context.liteType = host->IsLiteType() ? 1 : 0;
        // Not connected (-1): every right, as the sheet counts it.
        const int psa1 = host->GetSitePsa1();
        // With no host the field keeps its default 0xFFFF, the same value that -1 gives here.
        context.loginPsa1 = psa1 == -1 ? 0xFFFF : static_cast<uint16_t>(psa1);
        context.loginUser = host->GetLoginUserName();
        context.emergency = host->IsEmergencySite();
        context.productTitle = host->GetProductTitle();
    }
    if (const CSiteSetupStore* store = site.store) {
        context.hideDivision = store->m_bOverlay != 0 || store->m_nSiteModel == 1004;
        for (size_t i = 0; i < context.cameraInUse.size(); ++i)
            context.cameraInUse[i] = store->m_abHwSetup[i] != 0;
    }
    return context;
}
