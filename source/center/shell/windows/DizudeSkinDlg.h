// The skinned main window: the one class that gives the main window its look. It loads the three
// skin pictures, gives every skinned button of template 102 its face and behaviour, paints the
// window's background, panels and texts, and places the controls of the live layout (with or
// without the PTZ panel) and of the search layout with its sliding status panel, all from the skin
// record. It adds no data of its own: its state is the main window's.
#pragma once

#include "source/center/look/SkinInfo.h"
#include "source/center/shell/windows/DizudeDlg.h"

#include <future>
#include <memory>
#include <string>
#include <vector>

// A skinned button's face and kind as the skinned window gives them.
struct MAIN_SKIN_FACE {
    int id;
    POINT cell; // the first face's corner in the button bitmap
    SIZE size;  // the button's size, one face
    int kind;   // SKIN_BUTTON_*
    int periodMs;
};

// The skin files of the image folder.
inline constexpr const char* kSkinLiveFile = "\\RX9Main.Bmp";
inline constexpr const char* kSkinSearchFile = "\\RX9MainS.Bmp";
inline constexpr const char* kSkinButtonsFile = "\\RX9Btns.Bmp";

// Every skinned button that the skinned window gives a face when it loads its pictures, by id.
std::vector<MAIN_SKIN_FACE> GetMainSkinFaces(const tagSKIN_INFO& skin);

class CDizudeSkinDlg : public CDizudeDlg {
public:
    explicit CDizudeSkinDlg(CMainConnectCalls* connectCalls = nullptr);
    ~CDizudeSkinDlg() override;

    void DrawStatusPanel(CDC* dc) override;
    void DrawSiteBackupLines(CDC* dc);                                           // DizudeSkinPaint.cpp
    void LoadSkinBitmaps() override;                                             // DizudeSkinDlg.cpp
    void ShowSearchLayout(BOOL show) override;                                   // DizudeSkinSearch.cpp
    void CreateSkinControls(BOOL ptzOn) override;                                // DizudeSkinLive.cpp
    void ShowCameraButtons(BOOL show, WORD cameraMask, WORD extraMask) override; // DizudeSkinLive.cpp
    BOOL IsSkinned() override { return TRUE; }
    void ShowStatusPanel(BOOL show) override; // DizudeSkinSearch.cpp
    BOOL HasCaptionButtons() override { return TRUE; }

protected:
    // Places a control at its skin group's place (and size).
    void PlaceGroup(int id, const SKIN_GROUP& group, bool show);
    // "Connect" follows the layouts unless the dial-up link object holds it hidden.
    bool IsConnectHeld() const { return m_nModemLinkMode == 2; }

private:
    // A skin picture read on a worker from the window's construction on, so that it is read while
    // the window and its controls are made; LoadSkinBitmaps takes it when it still names the file.
    struct SkinReadAhead {
        std::string file;
        std::future<std::unique_ptr<CDibEx>> picture;
    };
    SkinReadAhead m_aheadLive, m_aheadButtons;
    // The picture of that file: the one read ahead for it, else read now; empty when unreadable.
    void ReadSkinPicture(CDibEx& dib, SkinReadAhead& ahead, const std::string& file);

    // The search background, read from its file the first time the search layout is painted: the
    // start shows the live layout only and does not wait for a picture it does not show.
    const CDibEx* SearchBackground(); // DizudeSkinDlg.cpp
    // The PTZ panel's details for the PTZ camera (DizudeSkinLive.cpp).
    void PlacePtzPanel(bool ptzOn, int camera);
};
