// The modeless please-wait window the main window opens around long operations: it says what is
// being done (its caption, written in its body: the window has no title bar) above an animation
// clip from the artwork (by id) or from a file. Enter and Escape leave it open; it closes only
// through Close.
#pragma once

#include "platform/ui/AnimateCtrl.h"
#include "platform/ui/Dialog.h"

#include <string>

class CBusyDlg : public CDialog {
public:
    static constexpr UINT IDD = 96;
    static constexpr int kAnimationId = 106;
    // The line that says what is being done.
    static constexpr int kTextId = 107;
    // Centred, transparent, playing on open.
    static constexpr int kAnimationStyle = ACS_CENTER | ACS_TRANSPARENT | ACS_AUTOPLAY;

    explicit CBusyDlg(CWnd* parent = nullptr);
    ~CBusyDlg() override;
    BOOL Create(CWnd* parent = nullptr) override;
    // Plays the clip of that id; a non-zero id wins over a file.
    void SetAnimationId(int resourceId);
    // Plays the clip of a file (a path as the client builds it, "<folder>\Data\findcomp.avi");
    // a station without it plays the artwork's clip of that name ("data/<name>").
    void SetAnimationFile(const std::string& path);
    // The caption, shown in the body at once.
    void SetCaption(const std::string& text);
    void Close();

    CAnimateCtrl m_aniBusy;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}
    void OnDestroy() override;

private:
    void RestartAnimation();
    // The client area above the line of text.
    CRect AnimationArea();

    int m_nStyle = kAnimationStyle;
    std::string m_strFile;
    int m_nResourceId = 0;
    CRect m_rcClient;
};
