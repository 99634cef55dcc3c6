// What the site tree dialog asks of the client's main window: the dialog registers itself while
// it is open (so that an emergency alarm can close it), and after every change of the site lists
// the main window reloads its site list view and its text-data site ids. The main window
// implements this; the connection windows never include the main window's header.
#pragma once

#include <string>
#include <string_view>

class CSiteTreeDlg;

class CSiteTreeOwner {
public:
    virtual ~CSiteTreeOwner() = default;

    // The open site tree dialog; null when none is open.
    virtual void SetSiteTreeDlg(CSiteTreeDlg* dlg) = 0;
    virtual CSiteTreeDlg* GetSiteTreeDlg() = 0;
    // Refills the main window's site list view from the list file of the connection type.
    virtual int LoadSiteList() = 0;
    // Repaints the site list view as it stands.
    virtual void RedrawSiteListView() = 0;
    // Reloads the text-data site ids, dropping those of sites that left the lists.
    virtual void LoadQtxSiteIds() = 0;
    // The dotted address of a site address (host names looked up, everything else unchanged).
    virtual std::string ResolveHostToIp(std::string_view address) = 0;
};

// The running main window as the connection windows reach it; null before it is made and after
// it is gone.
extern CSiteTreeOwner* g_pSiteTreeOwner;
