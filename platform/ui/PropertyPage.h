// A page of a property sheet: a child dialog on its own template, made when the sheet first
// shows it. The sheet tells it of activation, leaving, applying and cancelling through the
// PSN_ notifications, which arrive at the virtual handlers below.
#pragma once

#include "platform/ui/Dialog.h"

#include <string>

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(const ui::DlgTemplate& tpl, const char* caption = nullptr);
    // A page that goes first (a member of its sheet's class goes before the sheet itself) leaves
    // its sheet's list.
    ~CPropertyPage() override;

    // True: the page may be shown (the first time the data is already in the controls).
    virtual BOOL OnSetActive();
    // True: the page may be left (its controls' values were accepted).
    virtual BOOL OnKillActive();
    virtual BOOL OnApply();
    virtual void OnReset();
    void OnOK() override;
    void OnCancel() override;
    void SetModified(BOOL changed = TRUE);
    // The tab's title (the template's caption unless one was given).
    std::string GetTitle() const;
    CPropertySheet* GetSheet() const { return m_sheet; }

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    friend class CPropertySheet;
    BOOL CreatePage(CWnd* sheet);
    CPropertySheet* m_sheet = nullptr;
    std::string m_caption;
    bool m_firstSetActive = true;
    bool m_leaveGranted = false; // the page answered a request to leave it with yes
};
