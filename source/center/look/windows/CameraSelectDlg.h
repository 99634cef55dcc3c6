// Picks a set of the current site's cameras (the "Copy to" of the text overlay page). Cameras that
// are not in use at the site or not allowed to the user cannot be checked. Every run starts with
// nothing chosen; there is no Cancel button, Escape cancels.
#pragma once

#include "platform/ui/Dialog.h"

#include <functional>

class CCameraSelectDlg : public CDialog {
public:
    static constexpr UINT IDD = 5840;
    static constexpr int IDC_CAMERA_FIRST = 4368; // 4368 + i for camera i + 1
    static constexpr int IDC_SELECT_ALL = 6608;
    static constexpr int IDC_GROUP = 3159;
    static constexpr int kCameras = 16;
    static constexpr UINT IDS_CAMERA_FIRST = 2024; // "Camera1" ...
    static constexpr UINT IDS_OK = 64135;
    static constexpr UINT IDS_SELECT_ALL = 65316;
    static constexpr UINT IDS_DESELECT_ALL = 65317;
    static constexpr UINT IDS_GROUP = 9579;

    // isSelectable(i) answers whether camera i + 1 is in use at the current site and allowed to
    // the logged-in user (the caller asks the site's hardware record and the main window); none
    // makes every camera selectable.
    explicit CCameraSelectDlg(CWnd* parent = nullptr, std::function<bool(int)> isSelectable = {});

    // Entry i = 1 when camera i + 1 was chosen; read after IDOK.
    int m_anSelect[kCameras] = {};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    bool IsSelectable(int camera) const { return !m_isSelectable || m_isSelectable(camera); }
    void OnSelectAll();

    std::function<bool(int)> m_isSelectable;
};
