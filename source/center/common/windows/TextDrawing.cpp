/*
 * Draws and measures text with fonts kept between calls, so that repeated calls with the same
 * settings do not create a font each time. Plain drawing, measuring and fitting share one cached
 * font, and outlined drawing has another. Each function selects its font, works, and selects the
 * previous one back; this must happen before the next request, which may delete the cached font.
 */
#include "source/center/common/windows/TextDrawing.h"

#include "platform/ui/DC.h"
#include "platform/ui/Font.h"

#include <string>

namespace {

// A font and what it was made with.
struct FontCache {
    CFont font;
    bool made = false;
    int height = 0;
    int width = 0;
    int weight = 0;
    std::string face;

    // Holds a single font: a request differing in any value replaces it, so alternating between
    // heights 12 and 16 creates a font every time. The returned pointer stays the same, but the
    // font behind it changes with such a request.
    CFont* Get(int h, int w, int wt, const char* faceName) {
        // A null face name counts as the empty one, so the two share a cached font.
        const std::string f = faceName ? faceName : "";
        if (!made || h != height || w != width || wt != weight || f != face) {
            font.DeleteObject();
            font.CreateFont(h, w, 0, 0, wt, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                            DRAFT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, f.c_str());
            made = true;
            height = h;
            width = w;
            weight = wt;
            face = f;
        }
        return &font;
    }
};

// The two functions never share a font. The caches live to the end of the process (past the
// application object, so they are never torn down behind its back).
FontCache& PlainFont() {
    static FontCache* cache = new FontCache;
    return *cache;
}
FontCache& OutlineFont() {
    static FontCache* cache = new FontCache;
    return *cache;
}

} // namespace

// Only the font is put back; alignment, background mode and text colour stay as set here.
void DrawTextCached(CDC* dc, int x, int y, const char* text, int height, int width, int weight,
                    COLORREF textColor, const char* faceName, int bkMode) {
    if (!text || !dc)
        return;
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->SetBkMode(bkMode);
    CFont* old = dc->SelectObject(PlainFont().Get(height, width, weight, faceName));
    dc->SetTextColor(textColor);
    dc->TextOut(x, y, text);
    dc->SelectObject(old);
}

// Matches what DrawTextCached draws when given the same font values.
int TextWidthCached(CDC* dc, const std::string& text, int height, int width, int weight,
                    const char* faceName) {
    if (!dc || text.empty())
        return 0;
    CFont* old = dc->SelectObject(PlainFont().Get(height, width, weight, faceName));
    const int cx = dc->GetTextExtent(text).cx;
    dc->SelectObject(old);
    return cx;
}

std::string FitTextCached(CDC* dc, const std::string& text, int maxWidth, int height, int width, int weight,
                          const char* faceName) {
    if (!dc || text.empty())
        return text;
    CFont* old = dc->SelectObject(PlainFont().Get(height, width, weight, faceName));
    const auto fits = [&](const std::string& t) { return dc->GetTextExtent(t).cx <= maxWidth; };
    std::string fitted = text;
    if (!fits(text)) {
        // As much of the start as of the end is kept, both shortened until the whole fits.
        static constexpr const char* kGap = "...";
        // Counts the bytes kept, with the odd one going to the end: "ABCDEFGH" with 5 kept gives
        // "AB...FGH". At 0 the bare "..." is returned, even if it is wider than maxWidth.
        size_t keep = text.size();
        do {
            --keep;
            const size_t head = keep / 2;
            fitted = text.substr(0, head) + kGap + text.substr(text.size() - (keep - head));
        } while (keep > 0 && !fits(fitted));
    }
    dc->SelectObject(old);
    return fitted;
}

void DrawOutlinedText(CDC* dc, int x, int y, const char* text, int height, int width, int weight,
                      COLORREF outlineColor, COLORREF textColor, const char* faceName, int bkMode) {
    if (!text || !dc)
        return;
    dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->SetBkMode(bkMode);
    CFont* old = dc->SelectObject(OutlineFont().Get(height, width, weight, faceName));
    dc->SetTextColor(outlineColor);
    // Nothing is drawn unless both coordinates are at least 1. The four shifted copies form the
    // outline, and the text must come last to lie on top of them.
    if (x > 0 && y > 0) {
        dc->TextOut(x - 1, y, text);
        dc->TextOut(x + 1, y, text);
        dc->TextOut(x, y - 1, text);
        dc->TextOut(x, y + 1, text);
        dc->SetTextColor(textColor);
        dc->TextOut(x, y, text);
    }
    dc->SelectObject(old);
}
