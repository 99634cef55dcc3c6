// An image strip of the maker's controls: one bitmap file whose cells are the faces of image
// buttons, sliders and spinners and the pieces of a panel's background. It is the client's
// bitmap (CDibEx) with the drawing of a cell.
#pragma once

#include "platform/imaging/DibEx.h"
#include "platform/ui/WinDefs.h"

#include <string_view>

class CDC;

class CImage : public CDibEx {
public:
    CImage();
    ~CImage() override;

    // Reads the strip from a BMP file ('\' or '/' between names, any case); FALSE when it cannot
    // be read, and the strip held before stays.
    BOOL Open(std::string_view fileName);
    // Copies the cell at (srcX, srcY) of the given size to (x, y) of the device context; FALSE
    // when the strip is empty or the cell lies outside it.
    BOOL Draw(CDC* dc, int x, int y, int srcX, int srcY, int width, int height) const;
};
