// The caption of the backup server's AVI pictures: its template and tokens, line breaking, font
// size by the AVI width, the anchor positions and the drawing with a black outline.
#include "libs/avimake/SeqBmpSource.h"

#include "platform/media/CaptionText.h"

#include <algorithm>

namespace movelt {
namespace {

// Builds the caption for a frame time and paints it into the output picture line by line.
// DrawOverlay gets the text and position mode from MakeOverlayText, then DrawOverlayLines splits
// the text at newlines and asks GetOverlayPosition where each piece goes. Placement and line
// spacing both depend on m_fontSize, and m_overlayMode carries the chosen mode from DrawOverlay to
// the line drawing.
constexpr uint32_t kModeTextPoint = 1;
constexpr uint32_t kModeDefault = 2;
constexpr size_t kMaxLine = 127;
constexpr int kMaxLines = 4;
constexpr int kNarrowWidth = 200;
constexpr int kMargin = 5;

enum class Anchor { Margin, Centre, Right, Middle, Bottom, HalfLessExtra };

struct Position {
    uint32_t mode;
    Anchor x;
    Anchor y;
};

// A mode missing from this table, such as 0, leaves the caption at the margin on both axes.
constexpr Position kPositions[] = {
    {2, Anchor::Margin, Anchor::Margin}, {3, Anchor::Margin, Anchor::HalfLessExtra},
    {4, Anchor::Margin, Anchor::Bottom}, {5, Anchor::Centre, Anchor::Margin},
    {6, Anchor::Centre, Anchor::Middle}, {7, Anchor::Centre, Anchor::Bottom},
    {8, Anchor::Right, Anchor::Margin},  {9, Anchor::Right, Anchor::Middle},
    {10, Anchor::Right, Anchor::Bottom},
};

} // namespace

// The limits are inclusive: a width of 200 still gets size 10, though the narrow-picture rules
// start only below 200.
int CSeqBmpSource::GetOverlayFontSize(int width) {
    if (width <= 200)
        return 10;
    if (width <= 500)
        return 12;
    if (width <= 700)
        return 20;
    return 26;
}

int CSeqBmpSource::GetOverlayTextExtent(const std::string& text) {
    return m_painter.TextWidth(text);
}

void CSeqBmpSource::GetOverlayPosition(uint32_t mode, const std::string& text, int width, int height, int* x,
                                       int* y) {
    const int cx = GetOverlayTextExtent(text);
    const int line = static_cast<int>(m_fontSize * 1.5);
    // Raises the line by one line height when it is too wide or the picture is narrow. With font
    // size 12, line is 18, so a too-wide bottom line in a 240-high picture starts at 240 - 18 - 18
    // = 204.
    const int extra = (cx > width || width < kNarrowWidth) ? line : 0;
    const auto value = [&](Anchor a) {
        switch (a) {
        case Anchor::Centre:
            return (width - cx) / 2 - 2;
        case Anchor::Right:
            return width - cx - 2;
        case Anchor::Middle:
            return height / 2 - line / 2 - extra;
        case Anchor::Bottom:
            return height - extra - line;
        case Anchor::HalfLessExtra:
            return height / 2 - extra - 5;
        case Anchor::Margin:
            break;
        }
        return kMargin;
    };
    int px = kMargin;
    int py = kMargin;
    for (const Position& p : kPositions)
        if (p.mode == mode) {
            px = value(p.x);
            py = value(p.y);
        }
    *x = px < 0 ? kMargin : px;
    *y = py < 0 ? kMargin : py;
}

std::string CSeqBmpSource::MakeOverlayText(const SYSTEMTIME& frameTime, uint32_t* mode) const {
    std::string text = m_maker->GetOverlayTemplate();
    uint32_t m = m_maker->GetPositionMode();
    // The default caption needs both an empty template and mode 0; an empty template with another
    // mode means no caption.
    if (text.empty() && m == 0) {
        text = plat::media::kDefaultCaptionTemplate;
        m = kModeDefault;
    }
    if (mode)
        *mode = m;
    if (text.empty())
        return text;
    if (m_maker->GetWidth() < kNarrowWidth) {
        size_t at = text.find("[<NC>]");
        if (at == std::string::npos)
            at = text.find("[<NO>]");
        // The token has six characters, so the break lands after the character following it:
        // "[01][", then the date. The min covers a template that ends with the token.
        if (at != std::string::npos)
            text.insert(std::min(at + 7, text.size()), "\n");
    }
    return plat::media::ExpandCaption(text, m_maker->GetCameraNumber(), m_maker->GetCameraName(), frameTime);
}

void CSeqBmpSource::DrawOverlay() {
    if (!m_painter.HasFont())
        return;
    uint32_t mode = 0;
    const std::string text = MakeOverlayText(m_frameTime, &mode);
    if (text.empty())
        return;
    if (mode != kModeTextPoint)
        m_overlayMode = mode;
    DrawOverlayLines(m_output.data(), m_maker->GetWidth(), m_maker->GetHeight(), text);
}

void CSeqBmpSource::DrawOverlayLines(uint8_t* picture, int width, int height, const std::string& text) {
    // m_overlayMode is used because it holds 2 for the default caption, while the maker still
    // reports 0.
    const uint32_t mode = m_maker->GetPositionMode() == kModeTextPoint ? kModeTextPoint : m_overlayMode;
    size_t begin = 0;
    // Text after the fourth line is dropped.
    for (int i = 0; i < kMaxLines; ++i) {
        const size_t end = text.find('\n', begin);
        std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        if (line.size() > kMaxLine)
            line.resize(kMaxLine);
        int x = 0;
        int y = 0;
        if (mode == kModeTextPoint) {
            x = m_maker->GetTextPoint().x;
            y = m_maker->GetTextPoint().y;
        } else {
            // Each line is measured separately, so centred and right-hand lines align
            // individually.
            GetOverlayPosition(mode, line, width, height, &x, &y);
        }
        m_painter.DrawOutlined(picture, width, height, x, y + i * (m_fontSize + 2), line);
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
}

} // namespace movelt
