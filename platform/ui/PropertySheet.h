// A property sheet: a tab per page, the active page below the tabs and the OK, Cancel, Apply and
// Help buttons (ids 1, 2, 0x3021, 9; the tab control is 0x3020). Pages are made when first shown;
// leaving a page asks it first (PSN_KILLACTIVE) and a refusal keeps it. Run modally through the
// prompter or created modeless.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>
#include <vector>

class CPropertyPage;
class CTabCtrl;

inline constexpr UINT PSM_PRESSBUTTON = WM_USER + 113;
inline constexpr int PSBTN_OK = 3;
inline constexpr int PSBTN_APPLYNOW = 4;
inline constexpr int PSBTN_CANCEL = 5;
inline constexpr int PSBTN_HELP = 6;
inline constexpr DWORD PSH_NOAPPLYNOW = 0x0080;
inline constexpr int ID_APPLY_NOW = 0x3021;
inline constexpr int AFX_IDC_TAB_CONTROL = 0x3020;

struct PROPSHEETHEADER {
    DWORD dwFlags;
};

class CPropertySheet : public CDialog {
public:
    explicit CPropertySheet(const char* caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(const CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    CTabCtrl* GetTabControl() const;
    void SetTitle(const char* title);
    // Presses a button of the sheet: PSBTN_OK applies every made page and ends with IDOK,
    // PSBTN_CANCEL ends with IDCANCEL, PSBTN_APPLYNOW applies.
    void PressButton(int button);
    // Creates the sheet modeless.
    BOOL Create(CWnd* parent = nullptr) override;

    PROPSHEETHEADER m_psh{0};

    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
    BOOL CreateForModal() override;

private:
    friend class CPropertyPage;
    BOOL BuildSheet(CWnd* parent, bool modal);
    bool ShowPage(int index, bool askToLeave);
    bool MakePage(int index);
    LRESULT TellPage(CPropertyPage* page, UINT code);
    bool ApplyAll();
    void PageModified(CPropertyPage* page, bool changed);
    // Drops a page that is going away from the list, without touching its window.
    void ForgetPage(CPropertyPage* page);

    std::string m_caption;
    UINT m_startPage;
    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    CRect m_pageRect;
    std::vector<std::unique_ptr<CWnd>> m_own; // tab control and buttons
    HWND m_tab = nullptr;
    CFont m_font;
};
