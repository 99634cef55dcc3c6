// Lets a property sheet have disabled pages: laid over the sheet's tab control, it draws the tabs
// itself, greys disabled tabs and keeps the selection away from them whether the user clicks,
// uses the arrow keys, or the program selects a tab. Tabs may carry pictures.
#pragma once

#include "platform/ui/TabCtrl.h"

#include <vector>

class CPropertySheet;

class CSheetTabCtrl : public CTabCtrl {
public:
    CSheetTabCtrl();
    ~CSheetTabCtrl() override;

    void Install(CPropertySheet* sheet);
    // 1 when attached to the tab control (which becomes owner-drawn), else 0.
    BOOL SubclassTabs(HWND tabControl);
    // 0 for an index outside the tabs, or when the selected tab cannot give way to another
    // enabled one; 1 otherwise.
    BOOL EnableTab(int index, BOOL enable);
    // 1 when the index is a tab and not disabled; for a disabled tab position gets its place in
    // the list of disabled tabs.
    BOOL IsTabEnabled(int index, int* position = nullptr) const;
    // Adds a bitmap of the artwork to the tab control's image list with its mask (white is
    // transparent; -1: the bitmap serves as its own mask) and gives the tab that picture; answers
    // the picture's index, -1 on failure (no such tab, no image list, no such bitmap).
    int SetTabIcon(int index, UINT bitmapId, int maskId = -1);

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The first enabled tab from start (forward: start..last then 0..start-1; backward:
    // start..0 then last..start+1); -1 when none.
    int NextEnabledTab(int start, bool forward) const;

private:
    bool MayLeaveActivePage();
    BOOL SelectTab(int index);

    std::vector<int> m_disabled;
    NMHDR m_nmhdr{};
};
