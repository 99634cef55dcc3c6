// What the users page of the remote setup sheet needs of the station and the current site,
// gathered from the sheet's host and the site's store when the sheet builds its pages.
#pragma once

#include "source/center/setup/windows/SetupPasswordNew.h"

USERS_PAGE_CONTEXT MakeUsersPageContext(const SiteHandle& site);
