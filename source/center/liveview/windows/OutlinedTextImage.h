// A cell text drawn with its outline once into an image of its own and drawn from that image on
// every paint until its text, font or colours change. Painting a live mosaic draws the same
// captions up to 30 times a second per cell; drawing the text five times (the outline and the
// text) each time costs more than copying the picture beneath it. UI thread only.
#pragma once

#include "platform/ui/WinDefs.h"

#include <QImage>
#include <QPoint>

#include <string>

class CDC;

class COutlinedTextImage {
public:
    // Draws what DrawOutlinedText draws with the same arguments (a transparent background):
    // nothing when x or y is not positive.
    void Draw(CDC* dc, int x, int y, const std::string& text, int height, int width, int weight,
              COLORREF outlineColor, COLORREF textColor, const char* faceName);
    // How often the text was drawn anew (for the tests of the cache).
    int Renders() const { return m_renders; }

private:
    void Render();

    std::string m_text;
    std::string m_face;
    int m_height = -1;
    int m_width = 0;
    int m_weight = 0;
    COLORREF m_outline = 0;
    COLORREF m_colour = 0;
    QImage m_image;  // premultiplied alpha, cut to the drawn pixels; null when nothing was drawn
    QPoint m_offset; // of the image's top left from the text's (x, y)
    int m_renders = 0;
};
