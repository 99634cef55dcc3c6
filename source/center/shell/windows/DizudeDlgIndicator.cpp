// The small connection indicator of the skins of layout kind 40, which the mosaic and idle-view
// changes paint again.
#include "source/center/look/SkinInfo.h"
#include "source/center/shell/windows/DizudeDlg.h"

namespace {

constexpr LONG kIndicatorSkinKind = 40;
constexpr SIZE kIndicatorSize{25, 10};

} // namespace

void CDizudeDlg::RepaintIndicator() {
    if (!g_pSkinInfo || g_pSkinInfo->m_nSkinStyle != kIndicatorSkinKind || !m_hWnd)
        return;
    Invalidate(FALSE);
    const POINT at = g_pSkinInfo->m_ptIndicator;
    const CRect indicator(at.x, at.y, at.x + kIndicatorSize.cx, at.y + kIndicatorSize.cy);
    InvalidateRect(&indicator, TRUE);
}
