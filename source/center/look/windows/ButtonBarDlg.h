// The button bar: a borderless popup holding a column of image buttons, shown with its bottom-left
// corner at a point of the screen. A press tells the owner which button it was (message 7085,
// wParam the bar's notification value, lParam the button's command value). The search panel uses
// it as its chooser of screen divisions.
#pragma once

#include "platform/controls/ExtButton.h"
#include "platform/ui/Dialog.h"

#include <memory>
#include <vector>

class CImage;

// The message the bar sends its owner when one of its buttons was pressed.
inline constexpr UINT WM_BUTTONBAR_PRESSED = 7085;

// Flags of CreateButtons.
inline constexpr DWORD BUTTONBAR_HIDE_ON_PRESS = 0x1;

// Answers of AddButton.
inline constexpr int BUTTONBAR_ADDED = 0;
inline constexpr int BUTTONBAR_NO_ROOM = 1;  // CreateButtons made no slots (or its window failed)
inline constexpr int BUTTONBAR_FULL = 2;     // every slot holds a button
inline constexpr int BUTTONBAR_NOT_MADE = 3; // the button's window could not be made

class CButtonBarDlg : public CDialog {
public:
    static constexpr UINT IDD = 123;

    explicit CButtonBarDlg(CWnd* parent = nullptr);
    ~CButtonBarDlg() override;

    // Frees the earlier buttons (and the bar's earlier window), makes room for count buttons,
    // keeps the sizes, owner, notification value and flags, and creates the bar's window, modeless
    // and hidden, owned by owner. Answers the creation result; on failure no room is left.
    BOOL CreateButtons(int count, int buttonWidth, int buttonHeight, CWnd* owner, UINT notifyValue,
                       DWORD flags);
    // Makes the next button from the rectangle of the image strip (which must outlive the bar):
    // BUTTONBAR_ADDED, or BUTTONBAR_NO_ROOM, BUTTONBAR_FULL, BUTTONBAR_NOT_MADE without a change.
    int AddButton(CImage* image, const RECT& imageRect, int command);
    // Unless keepPlace, places the bar with its bottom-left corner at screen point (x, y), one
    // button wide and as high as the buttons made; then shows it with the keyboard focus, so that
    // losing the focus (a click elsewhere) hides it again.
    void ShowAt(int x, int y, BOOL keepPlace = FALSE);

    int GetSlotCount() const { return static_cast<int>(m_slots.size()); }
    int GetButtonCount() const { return m_made; }
    // The button of a slot; null for an empty slot or an index out of range.
    CExtButton* GetButton(int index) const;

protected:
    void OnDestroy() override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    struct Slot {
        std::unique_ptr<CExtButton> button;
        int command = 0;
    };

    LRESULT OnButtonClicked(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    // Destroys every button and clears the counts, sizes, flags and owner.
    void FreeButtons();

    std::vector<Slot> m_slots;
    int m_made = 0;
    int m_buttonWidth = 0;
    int m_buttonHeight = 0;
    HWND m_owner = nullptr;
    UINT m_notifyValue = 0;
    DWORD m_flags = 0;
};
