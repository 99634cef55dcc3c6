// The camera tree window: a small window owned by the main window, beside it, that lists the connected
// sites and, under each, the cameras it has in use, coloured by whether the main window shows them.
// The operator drags a camera from it onto the video area. On screens wider than 1024 pixels it
// stands to the right of the 1024 x 768 main window; on narrower ones it stays hidden until the
// main window's "Show Tree" button calls it up. One exists while the program runs
// (g_pSetupCamera); the main window drives it with WM_CAMERA_TREE_UPDATE.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "source/center/look/windows/SiteTreeCtrl.h"

#include <cstdint>

// Main window -> camera tree window: wParam 0, lParam the action (CAMERA_TREE_...); answers 1.
inline constexpr UINT WM_CAMERA_TREE_UPDATE = 2147;
inline constexpr LPARAM CAMERA_TREE_SHOW = 1;    // Search, Close and the search-site buttons
inline constexpr LPARAM CAMERA_TREE_REFILL = 2;  // the main window repainted its panels
inline constexpr LPARAM CAMERA_TREE_REPAINT = 3; // the camera selection changed
inline constexpr LPARAM CAMERA_TREE_CALL_UP = 4; // "Show Tree"
inline constexpr LPARAM CAMERA_TREE_PLACE = 5;   // "Min"

class CSetupCamera : public CDialog {
public:
    static constexpr UINT IDD = 158;
    static constexpr int IDC_EXIT = 1258;
    static constexpr int IDC_TREE = 1259;
    static constexpr UINT IDS_EXIT = 63211;

    // Row images: positions 0-3 the site icon, 4 the camera icon.
    static constexpr UINT kSiteIcon = 172;
    static constexpr UINT kCameraIcon = 173;
    static constexpr int kSiteImage = 3;
    static constexpr int kSiteSelectedImage = 2;
    static constexpr int kCameraImage = 4;

    static constexpr COLORREF kTreeBack = 0x5E5853;
    static constexpr COLORREF kTreeText = 0xC8FFFF;
    static constexpr COLORREF kImageBack = 0x6A492F;
    static constexpr COLORREF kShownCamera = 0x0000FF; // red
    static constexpr COLORREF kOtherCamera = 0x1EE8F2; // yellow

    // The main window's width; a wider screen has room for the tree beside it.
    static constexpr int kMainWidth = 1024;

    CSetupCamera();
    BOOL Create(CWnd* parent = nullptr) override;

    // Places the window by the screen's width and the main window's layout; TRUE.
    BOOL PlaceWindow();
    // True while the tree runs a drag of a camera.
    bool IsActiveFlag() const { return m_tree.IsDragging(); }
    // Rebuilds every row from the site context stack.
    void FillTree();

    CSiteTreeCtrl& GetTree() { return m_tree; }
    int GetScreenWidth() const { return m_nScreenWidth; }
    int GetScreenHeight() const { return m_nScreenHeight; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // The window lives as long as the program: Return and Escape do not end it.
    void OnOK() override {}
    void OnCancel() override {}
    // A posted Escape (the session's teardown does so) cancels a running drag.
    void OnKeyDown(UINT ch, UINT repeat, UINT flags) override;
    // The main window forgets the window's handle.
    void OnDestroy() override;

private:
    LRESULT OnCameraTreeUpdate(WPARAM wParam, LPARAM lParam);
    void CallUp();
    // The tree over the whole client area, the Exit button hidden (the window beside the main one).
    void FillWithTree();
    void OnExit();
    void OnCustomDraw(NMHDR* hdr, LRESULT* result);
    bool IsSearchLayout() const;

    CSiteTreeCtrl m_tree;
    CImageList m_images;
    int m_nScreenWidth = 0;
    int m_nScreenHeight = 0;
};

// The one camera tree window; null while there is none.
extern CSetupCamera* g_pSetupCamera;
