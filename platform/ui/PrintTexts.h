// The texts a printed still carries under its picture: the site (printed as SERVER), the time, the
// camera and the location, as four header lines of labels, colons and values.
#pragma once

#include <string>

class CDC;

class CPrintTexts {
public:
    // Indexes of m_strText.
    static constexpr int kServer = 0;   // printed in upper case
    static constexpr int kTime = 1;     // printed as it is
    static constexpr int kCamera = 2;   // printed as it is
    static constexpr int kCounted = 3;  // not printed; counted when the header is centred
    static constexpr int kUnused = 4;   // not used
    static constexpr int kLocation = 5; // printed in upper case
    static constexpr int kTextCount = 6;
    // The header's font height in device units.
    static constexpr int kFontHeight = 100;

    std::string m_strText[kTextCount];

    // Prints the four header lines at (x, y) in the header font: SERVER, LOCATION, TIME, CAMERA,
    // each one line (a blank's height + 10) below the one before. The context's font is restored.
    void DrawHeader(int x, int y, CDC* dc) const;
    // The width, in the context's current font, of the longest of texts 0 to 3 (the earlier one on
    // a tie) followed by 20 blanks.
    int MeasureWidth(CDC* dc) const;
};

// Draws a still's printed page on any context of a page of X x Y units: the blue bars, the
// picture (width x height, 24-bit bottom-up) scaled into its place and the header of texts.
void DrawStillPage(CDC& dc, int X, int Y, bool portrait, const unsigned char* picture, int width, int height,
                   const CPrintTexts* texts);
