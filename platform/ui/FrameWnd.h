// CFrameWnd: a program's main window with its bars and views. It lays its control bars along its
// edges and gives the rest of its client area to the pane with id AFX_IDW_PANE_FIRST (a view or
// a splitter); it routes commands to the active view, then its document, then itself, then the
// application; and it keeps the active view. Frames are made with new and go with their window.
#pragma once

#include "platform/ui/ControlBar.h"
#include "platform/ui/FrameView.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Wnd.h"

#include <functional>
#include <vector>

inline constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// A command's user-interface state, asked of the window that handles the command before a menu
// opens or while the program is idle: enabled, checked, text.
class CCmdUI {
public:
    UINT m_nID = 0;
    int m_nIndex = 0;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bEnabled = TRUE;
    int m_nCheck = -1; // -1: not set
    virtual ~CCmdUI() = default;
    virtual void Enable(BOOL on = TRUE) {
        m_bEnabled = on;
        m_bEnableChanged = TRUE;
    }
    virtual void SetCheck(int check = 1) { m_nCheck = check; }
};

class CFrameWnd : public CWnd {
public:
    using CWnd::Create;
    static const CRect rectDefault;

    CFrameWnd();
    BOOL Create(const char* className, const char* windowName, DWORD style = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* parent = nullptr,
                const ui::MenuTemplate* menu = nullptr, DWORD exStyle = 0, CCreateContext* context = nullptr);
    // The frame of a resource id: its title is the id's string (up to a line break), its menu the
    // template given.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr,
                           const ui::MenuTemplate* menu = nullptr);

    // Places the bars and the pane; called on every size change and when a bar changes.
    virtual void RecalcLayout(BOOL notify = TRUE);
    CView* GetActiveView() const;
    void SetActiveView(CView* view, BOOL notify = TRUE);
    CDocument* GetActiveDocument() const;
    // Sends WM_INITIALUPDATE to every view of the frame and shows the frame when asked.
    void InitialUpdateFrame(CDocument* document, BOOL makeVisible);
    void ActivateFrame(int cmdShow = -1);
    // Docking is accepted; every bar stays along the edge it was made for.
    void EnableDocking(DWORD dockStyle) { m_dockStyle = dockStyle; }
    void DockControlBar(CControlBar* bar, UINT dockBarId = 0, LPCRECT rect = nullptr);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    // The status bar (AFX_IDW_STATUS_BAR) and its first pane.
    CWnd* GetMessageBar() const;
    void SetMessageText(const char* text);
    // Asks the command's handler for its state (enabled, checked); TRUE when one answered.
    BOOL UpdateCommandUI(CCmdUI* state);
    // Brings every tool bar button's state up to date with the handlers.
    void UpdateControlBars();

    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // Makes the frame's client windows; the base makes one view of the context's view class.
    virtual BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context);
    CWnd* CreateView(CCreateContext* context, UINT id = AFX_IDW_PANE_FIRST);
    int OnCreate(LPCREATESTRUCT cs) override;
    void OnSize(UINT type, int cx, int cy) override;
    void PostNcDestroy() override;

    // ON_UPDATE_COMMAND_UI: the handler that tells a command's state.
    void MapUpdateCommandUI(UINT id, std::function<void(CCmdUI*)> handler);
    template <class T> void MapUpdateCommandUI(UINT id, void (T::*fn)(CCmdUI*)) {
        MapUpdateCommandUI(id, [this, fn](CCmdUI* ui) { (static_cast<T*>(this)->*fn)(ui); });
    }

private:
    CCreateContext* m_pendingContext = nullptr;
    HWND m_activeView = nullptr;
    DWORD m_dockStyle = 0;
    std::vector<std::pair<UINT, std::function<void(CCmdUI*)>>> m_updateMap;
};
