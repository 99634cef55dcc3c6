// The small borderless box with one line of text that the site status monitor shows while it is
// busy with a slow operation. Begin shows it, modal to its parent (the parent is disabled while it
// is up); SetTitle changes its text; Close ends it after a delay; a user who closes it with Enter or
// Escape is reported to the notify window with WM_PROGRESS_CLOSED.
//
// The box lives on the program's user-interface thread, the one thread that may hold windows here:
// it stays responsive while that thread handles messages, which the status link's waits do.
#pragma once

#include "libs/statuslink/ProgressBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"

#include <memory>
#include <string>
#include <string_view>

class CProgressWnd : public CDialog, private osprane::ProgressBoxHost {
public:
    static constexpr UINT kTemplateId = 10001;
    static constexpr int kTextId = 10002;
    static constexpr int kHiddenEditId = 10003;
    static constexpr UINT WM_PROGRESS_CLOSED = osprane::WM_PROGRESS_CLOSED;

    explicit CProgressWnd(CWnd* parent);
    ~CProgressWnd() override;

    void SetNotifyHWnd(HWND window) { m_hNotify = window; }
    // Shows the box: its window is made when the thread next handles its messages, so a Close or a
    // title that comes first waits for it. Once per object.
    void Begin();
    void SetTitle(std::string_view text);
    // Ends the box delayMs after now (after its window exists, when it does not yet); the owner
    // is not told.
    void Close(int delayMs);
    int IsShowing() const { return m_box.IsShowing(); }
    void SetRange(int, int) {}
    void End() {}
    void SetStepAndTime(int step, int time) { m_box.SetStepAndTime(step, time); }
    BOOL DestroyWindow() override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;

private:
    bool BoxExists() const override;
    void SetBoxTimer(uintptr_t id, uint32_t ms) override;
    void KillBoxTimer(uintptr_t id) override;
    void ShowBoxText(const std::string& text) override;
    void EndBox(int result) override;
    void Show();

    CEdit m_text;
    osprane::ProgressBox m_box{*this};
    CWnd* m_pParent = nullptr;
    HWND m_hNotify = nullptr;
    bool m_bBegun = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
