// CButtonST, the monitors' picture buttons: an owner-drawn push button that shows a bitmap
// with one colour left out (the ground shows through it) and its caption below the picture, in
// colours of its own for the pointer-over, pointer-out and focused states.
#pragma once

#include "platform/ui/Button.h"

#include <QImage>

#include <array>

class CButtonST : public CButton {
public:
    // The colour slots, by state.
    enum ColorIndex : int {
        BTNST_COLOR_BK_IN = 0, // background, pointer over the button
        BTNST_COLOR_FG_IN,     // text, pointer over the button
        BTNST_COLOR_BK_OUT,    // background, pointer elsewhere
        BTNST_COLOR_FG_OUT,    // text, pointer elsewhere
        BTNST_COLOR_BK_FOCUS,  // background, the button has the focus
        BTNST_COLOR_FG_FOCUS,  // text, the button has the focus
        BTNST_MAX_COLORS
    };
    // Where the caption stands: beside the picture or below it.
    enum Align : int { ST_ALIGN_HORIZ = 0, ST_ALIGN_VERT = 1 };
    // The pixels between the picture and the caption and around the two.
    static constexpr int kGap = 2;

    CButtonST();

    // The picture to show, its pixels of the transparent colour left out; 0 when it was taken, 1
    // for an empty picture (the button then shows its caption alone).
    DWORD SetBitmaps(const QImage& bitmap, COLORREF transparent);
    DWORD SetColor(int index, COLORREF color, BOOL repaint = TRUE);
    COLORREF GetColor(int index) const;
    void SetAlign(int align, BOOL repaint = TRUE);
    bool HasPicture() const { return !m_picture.isNull(); }
    // The picture as drawn (the transparent colour taken out).
    const QImage& Picture() const { return m_picture; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

private:
    QImage m_picture;
    std::array<COLORREF, BTNST_MAX_COLORS> m_colors{};
    int m_align = ST_ALIGN_HORIZ;
};
