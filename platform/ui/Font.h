// A font of the window code: a logical font record turned into a Qt font through the face map.
#pragma once

#include "platform/ui/Gdi.h"

#include <QFont>

class CDC;

class CFont {
public:
    CFont() = default;
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                    BYTE quality, BYTE pitchAndFamily, const char* faceName);
    BOOL CreateFontIndirect(const LOGFONT* lf);
    // pointSize is in tenths of a point, at 96 pixels per inch.
    BOOL CreatePointFont(int pointSize, const char* faceName, CDC* dc = nullptr);
    int GetLogFont(LOGFONT* lf) const;
    BOOL DeleteObject();
    // Non-null while the font exists.
    const void* GetSafeHandle() const { return m_created ? this : nullptr; }
    const QFont& GetQFont() const { return m_font; }

private:
    bool m_created = false;
    LOGFONT m_lf{};
    QFont m_font;
};
