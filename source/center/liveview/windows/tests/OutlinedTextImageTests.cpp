// A cell text drawn once into an image and drawn from it again looks as the text drawn directly,
// over any picture, and is drawn anew only when one of its arguments changes.
#include "source/center/liveview/windows/OutlinedTextImage.h"

#include "platform/ui/DC.h"
#include "source/center/common/windows/TextDrawing.h"
#include "testing/ui/UiTest.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <string>

namespace {

class OutlinedTextImageTest : public testing_ui::UiTest {};

// A picture of stripes, so the text's edges are blended over changing colours.
QImage Background() {
    QImage image(240, 60, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 11) & 255, ((x + y) * 5) & 255));
    return image;
}

// The largest difference of one colour channel between the two images.
int MaxDifference(const QImage& a, const QImage& b) {
    int most = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max({most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                             std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

struct Case {
    const char* text;
    int height;
    int weight;
    COLORREF colour;
};

TEST_F(OutlinedTextImageTest, DrawsWhatTheTextDrawnDirectlyShowsAndRendersOnlyWhenItChanges) {
    const Case cases[] = {
        {"C01[Cam1]", 10, 600, RGB(255, 255, 255)},
        {" 2024/05/17-12:30:15", 10, 600, RGB(255, 0, 0)},
        {"PAN/TILT", 18, 600, RGB(0, 225, 0)},
        {"Watermarked", 10, 400, RGB(0, 255, 0)},
    };
    COutlinedTextImage cached;
    int renders = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QImage direct = Background();
        {
            QPainter painter(&direct);
            CDC dc(&painter);
            DrawOutlinedText(&dc, 6, 20, c.text, c.height, 0, c.weight, RGB(0, 0, 0), c.colour, "Arial",
                             TRANSPARENT);
        }
        ASSERT_NE(direct, Background()) << "the text draws something";
        for (int paint = 0; paint < 3; ++paint) {
            QImage fromCache = Background();
            {
                QPainter painter(&fromCache);
                CDC dc(&painter);
                cached.Draw(&dc, 6, 20, c.text, c.height, 0, c.weight, RGB(0, 0, 0), c.colour, "Arial");
            }
            // Blending the drawn text over the picture rounds once more than drawing it there.
            EXPECT_LE(MaxDifference(direct, fromCache), 2) << "paint " << paint;
        }
        EXPECT_EQ(cached.Renders(), ++renders) << "drawn anew once for its new text, then reused";
    }
    // Nothing at a position that is not positive, as the direct drawing.
    QImage untouched = Background();
    {
        QPainter painter(&untouched);
        CDC dc(&painter);
        cached.Draw(&dc, 0, 20, "Watermarked", 10, 0, 400, RGB(0, 0, 0), RGB(0, 255, 0), "Arial");
    }
    EXPECT_EQ(untouched, Background());
}

} // namespace
