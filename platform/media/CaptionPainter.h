// Burns caption text into 24-bit pictures with FreeType. The face names the system asks for
// ("MS San Serif", "Arial Nerrow", "Arial") are mapped through one table onto installed faces
// metric-compatible with them (Liberation Sans); text is taken as bytes of the Windows-1252 code
// page. A text's cell starts at its (x, y): y is the top of the cell, as text drawn at a point
// on Windows has it. One painter per thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace plat::media {

class CaptionPainter {
public:
    CaptionPainter();
    ~CaptionPainter();
    CaptionPainter(const CaptionPainter&) = delete;
    CaptionPainter& operator=(const CaptionPainter&) = delete;

    // The font file that stands for a face name; empty when no installed face is found.
    static std::filesystem::path FaceFile(std::string_view face);

    // Selects the face at a height in pixels as a logical font gives it: negative, the character
    // height; positive, the cell height (ascent plus descent). false when no face can be loaded;
    // then nothing is measured or drawn.
    bool SetFont(std::string_view face, int height);
    bool HasFont() const;
    // Width of the text's cell in pixels (the sum of the characters' advances), 0 without a font.
    int TextWidth(std::string_view text) const;
    // Height of a line's cell in pixels.
    int CellHeight() const;

    // Draws the text in one colour with its cell's top left at (x, y). Picture: blue, green, red
    // bytes, rows of width x 3 bytes, top-down. What falls outside the picture is clipped.
    void DrawText(uint8_t* picture, int width, int height, int x, int y, std::string_view text, uint8_t red,
                  uint8_t green, uint8_t blue) const;
    // The captions' look: the text in black one pixel left, right, above and below, then in white
    // at (x, y).
    void DrawOutlined(uint8_t* picture, int width, int height, int x, int y, std::string_view text) const;

private:
    struct Face;
    std::unique_ptr<Face> m_face;
};

} // namespace plat::media
