/*
 * Builds a font from a logical record. CreateFont and CreatePointFont fill in a record and pass it
 * to CreateFontIndirect, which keeps a copy and has FontMap make the Qt font.
 */
#include "platform/ui/Font.h"

#include "platform/ui/FontMap.h"

#include <cstring>

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* faceName) {
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    // The record starts zeroed and at most LF_FACESIZE - 1 bytes are copied, so a longer name is
    // cut and still ends in a null.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// Fails while a font exists: DeleteObject must come first, and after it the object can be used
// again.
BOOL CFont::CreateFontIndirect(const LOGFONT* lf) {
    if (!lf || m_created)
        return FALSE;
    m_lf = *lf;
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_font = ui::FontMap::MakeFont(m_lf);
    m_created = true;
    return TRUE;
}

// A size of 80 (8 points) gives (7680 + 360) / 720 = 11, so a height of -11; FontMap takes a
// negative height as the pixel size itself.
BOOL CFont::CreatePointFont(int pointSize, const char* faceName, CDC*) {
    LOGFONT lf{};
    // Tenths of a point at 96 dpi: height = -(points * 96 / 72), rounded.
    lf.lfHeight = -((pointSize * 96 + 360) / 720);
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

// Gives back the record as requested, not the face that was mapped to it.
int CFont::GetLogFont(LOGFONT* lf) const {
    if (!m_created || !lf)
        return 0;
    *lf = m_lf;
    return static_cast<int>(sizeof(LOGFONT));
}

BOOL CFont::DeleteObject() {
    if (!m_created)
        return FALSE;
    m_created = false;
    m_lf = LOGFONT{};
    m_font = QFont();
    return TRUE;
}
