// CToolBar: a row of buttons along the top of a frame, each with a command id and a picture cut
// from one bitmap strip; a click sends the button's command to the frame as WM_COMMAND. It stands
// on Qt's tool bar with one action per button.
#pragma once

#include "platform/ui/ControlBar.h"

#include <span>
#include <string>
#include <vector>

// Button styles.
inline constexpr UINT TBBS_BUTTON = 0x0000;
inline constexpr UINT TBBS_SEPARATOR = 0x0001;
inline constexpr UINT TBBS_CHECKBOX = 0x0002;
inline constexpr UINT TBBS_CHECKED = 0x0100;
inline constexpr UINT TBBS_DISABLED = 0x0400;

// Tool bar control styles.
inline constexpr DWORD TBSTYLE_FLAT = 0x0800;
inline constexpr DWORD TBSTYLE_TRANSPARENT = 0x8000;

namespace ui {
// A tool bar as a resource: the bitmap strip by id, the size of one picture, and the buttons'
// command ids in order (ID_SEPARATOR for a gap).
struct ToolBarTemplate {
    UINT bitmapId;
    int imageWidth;
    int imageHeight;
    std::span<const UINT> items;
};
} // namespace ui

class CBitmap;
class QImage;

class CToolBar : public CControlBar {
public:
    using CWnd::Create;
    CToolBar();
    ~CToolBar() override;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT id = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* parent, DWORD ctrlStyle = TBSTYLE_FLAT,
                  DWORD style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, CRect borders = CRect(0, 0, 0, 0),
                  UINT id = AFX_IDW_TOOLBAR);
    BOOL LoadToolBar(const ui::ToolBarTemplate& tpl);
    // The strip of button pictures, each of the image size, left to right.
    BOOL LoadBitmap(UINT bitmapId);
    BOOL SetBitmap(const CBitmap& strip);
    // Buttons by command id; null ids make that many empty buttons to be set one by one.
    BOOL SetButtons(const UINT* ids, int count);
    void SetSizes(SIZE button, SIZE image);
    BOOL SetButtonText(int index, const char* text);
    std::string GetButtonText(int index) const;
    void SetButtonInfo(int index, UINT id, UINT style, int image);
    void GetButtonInfo(int index, UINT& id, UINT& style, int& image) const;
    UINT GetButtonStyle(int index) const;
    void SetButtonStyle(int index, UINT style);
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    int CommandToIndex(UINT id) const;
    UINT GetItemID(int index) const;
    void GetItemRect(int index, LPRECT rect) const;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) override;

private:
    struct Button {
        UINT id = 0;
        UINT style = 0;
        int image = -1;
        std::string text;
    };
    void RebuildButtons();
    void ShowButton(int index);
    bool ValidIndex(int index) const { return index >= 0 && index < GetCount(); }
    std::vector<Button> m_buttons;
    CSize m_sizeButton{23, 22};
    CSize m_sizeImage{16, 15};
    QImage* m_strip = nullptr;
};
