// The handle by which a window or a part is given the site it works on.
#pragma once

class CServiceManager;
class CSiteSetupStore;

// One open site as a window or a part works on it: its slot, session and setup store, handed over
// when the window or the operation starts instead of read again from the current pointers. Taken on
// the user-interface thread, which alone opens and closes sites, it stays good while that thread
// does not close the slot. An empty handle (no session) stands for "no site".
struct SiteHandle {
    int slot = -1;
    CServiceManager* session = nullptr;
    CSiteSetupStore* store = nullptr;
};
