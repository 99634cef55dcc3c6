// A list of equal-sized small pictures (icons of list, tree and tab controls), drawn normally,
// blended with the highlight colour, with an overlay picture, or greyed for a disabled item.
#pragma once

#include "platform/ui/Gdi.h"
#include "platform/ui/Geometry.h"

#include <QImage>

#include <vector>

class CBitmap;
class CDC;

inline constexpr UINT ILC_MASK = 0x0001;
inline constexpr UINT ILC_COLOR24 = 0x0018;
inline constexpr UINT ILC_COLOR32 = 0x0020;
inline constexpr UINT ILD_NORMAL = 0x0000;
inline constexpr UINT ILD_TRANSPARENT = 0x0001;
inline constexpr UINT ILD_BLEND25 = 0x0002;
inline constexpr UINT ILD_BLEND50 = 0x0004;
inline constexpr UINT ILD_SELECTED = ILD_BLEND50;
inline constexpr UINT ILD_OVERLAYMASK = 0x0F00;
constexpr UINT INDEXTOOVERLAYMASK(UINT i) {
    return i << 8;
}
// Draw states of DrawIndirect.
inline constexpr DWORD ILS_NORMAL = 0x0000;
inline constexpr DWORD ILS_SATURATE = 0x0004;

class CImageList {
public:
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // Adds the pictures of a bitmap strip (as many as fit its width); with a mask, its white
    // pixels are transparent. Answers the index of the first picture added, -1 on failure.
    int Add(CBitmap* bitmap, CBitmap* mask);
    // The same with the pixels of one colour transparent.
    int Add(CBitmap* bitmap, COLORREF maskColor);
    int Add(const QImage& image);
    // Adds an icon's picture scaled to the list's size; -1 for a null icon.
    int Add(HICON icon);
    BOOL Remove(int index);
    int GetImageCount() const { return static_cast<int>(m_images.size()); }
    CSize GetImageSize() const { return m_size; }
    // Makes a picture of the list an overlay (1-15), drawn over another with INDEXTOOVERLAYMASK.
    BOOL SetOverlayImage(int image, int overlay);
    // The colour the pictures are drawn on (CLR_NONE: transparent, the default); answers the one
    // it replaces.
    COLORREF SetBkColor(COLORREF colour);
    COLORREF GetBkColor() const { return m_back; }
    BOOL Draw(CDC* dc, int image, POINT point, UINT style) const;
    // Draws greyed (ILS_SATURATE) or normally.
    BOOL DrawIndirect(CDC* dc, int image, POINT point, UINT style, DWORD state) const;
    BOOL DeleteImageList();
    const void* GetSafeHandle() const { return m_created ? this : nullptr; }
    // The picture as the list draws it (on its background colour when one is set).
    QImage Image(int index) const;

private:
    bool m_created = false;
    CSize m_size;
    COLORREF m_back = CLR_NONE;
    std::vector<QImage> m_images;
    int m_overlays[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};
