// The main window's one busy dialog, a part of the window: the dialog a long step shows over a
// parent with its caption and animation (made on first use, or over the window at the start), its
// close, and its end with the window.
#pragma once

#include <memory>
#include <string>

class CBusyDlg;
class CWnd;

class CMainBusy {
public:
    CMainBusy();
    ~CMainBusy();
    CMainBusy(const CMainBusy&) = delete;
    CMainBusy& operator=(const CMainBusy&) = delete;

    // Shows the dialog over parent with the caption and the animation (the file when one is
    // named, else the resource id): false when it is shown already or cannot be made.
    bool Show(CWnd* parent, const std::string& caption, int animationId, const std::string& animationFile);
    // Closes a shown dialog: 1, else 0.
    int Close();
    // The dialog, made over owner when there is none.
    CBusyDlg* Dialog(CWnd* owner = nullptr);
    // The dialog and its window go.
    void Destroy();

private:
    std::unique_ptr<CBusyDlg> m_pDlg;
};
