// CControlBar: the bar style and the size a bar asks of its frame, and the layer's string source.
#include "platform/ui/ControlBar.h"

#include "platform/ui/FrameWnd.h"

#include <QWidget>

namespace ui {
namespace {

StringLoader g_loader = nullptr;

// Short texts of the indicators, for a program that has no string of its own for them.
struct IndicatorText {
    UINT id;
    const char* text;
};
constexpr IndicatorText kIndicators[] = {
    {ID_INDICATOR_EXT, "EXT"},   {ID_INDICATOR_CAPS, "CAP"}, {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"}, {ID_INDICATOR_OVR, "OVR"},  {ID_INDICATOR_REC, "REC"},
};

} // namespace

void SetStringLoader(StringLoader loader) {
    g_loader = loader;
}

std::string LoadLayerString(UINT id) {
    if (g_loader) {
        std::string text = g_loader(id);
        if (!text.empty())
            return text;
    }
    for (const IndicatorText& i : kIndicators)
        if (i.id == id)
            return i.text;
    return {};
}

} // namespace ui

void CControlBar::SetBarStyle(DWORD style) {
    const bool moved = (style & CBRS_ALIGN_ANY) != (m_dwStyle & CBRS_ALIGN_ANY);
    m_dwStyle = style;
    if (moved)
        RelayoutParentFrame();
}

CSize CControlBar::CalcFixedLayout(BOOL, BOOL horizontal) {
    QWidget* w = GetWidget();
    if (!w)
        return CSize(0, 0);
    const QSize hint = w->sizeHint();
    return horizontal ? CSize(0, hint.height()) : CSize(hint.width(), 0);
}

void CControlBar::RelayoutParentFrame() {
    if (auto* frame = dynamic_cast<CFrameWnd*>(GetParent()))
        frame->RecalcLayout();
}
