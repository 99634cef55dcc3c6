// The search panel's bitmaps as the build draws them: readable by the panel, large enough, and with
// a drawn face (never the unused colour) in every cell the layout gives, both faces of a button.
#include "platform/controls/artwork/QscArt.h"
#include "platform/controls/Image.h"
#include "platform/controls/OemSiteQSPosCenter.h"
#include "platform/ui/Resources.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

TEST(QscArtTest, EveryLayoutCellIsDrawnInTheBuiltBitmaps) {
    const std::string folder = (ui::ArtworkFolder() / "image").string();
    const QImage buttons(QString::fromStdString(folder + "/QscBtn.bmp"));
    const QImage background(QString::fromStdString(folder + "/QscMain.bmp"));
    ASSERT_FALSE(buttons.isNull());
    ASSERT_FALSE(background.isNull());
    CImage strip;
    EXPECT_TRUE(strip.Open(folder + "/QscBtn.bmp"));

    const COemSiteQSPosCenter L;
    EXPECT_GE(buttons.width(), L.ButtonBitmapSize().cx);
    EXPECT_GE(buttons.height(), L.ButtonBitmapSize().cy);
    const auto faceDrawn = [&](const CVRect& cell, int face) {
        const int x = cell.left + face * cell.Width() + cell.Width() / 2, y = cell.top + 1;
        return (buttons.pixel(x, y) | 0xFF000000) != qscart::kUnused;
    };
    for (int b = 0; b < QSB_COUNT; ++b) {
        EXPECT_TRUE(faceDrawn(L.m_button[static_cast<size_t>(b)].cell, 0)) << "button " << b;
        EXPECT_TRUE(faceDrawn(L.m_button[static_cast<size_t>(b)].cell, 1)) << "button " << b;
    }
    for (const CVRect& c : L.m_zoomCell)
        EXPECT_TRUE(faceDrawn(c, 1));
    for (const CVRect& c : L.m_barCell)
        EXPECT_TRUE(faceDrawn(c, 1));
    EXPECT_TRUE(faceDrawn(L.m_spin[QSS_HOUR].upCell, 1));
    EXPECT_TRUE(faceDrawn(L.m_skip.trackCell, 0));
    // The panel's own cells of the text-data and help buttons.
    EXPECT_TRUE(faceDrawn(CVRect::At(388, 623, 31, 28), 1));
    EXPECT_TRUE(faceDrawn(CVRect(497, 477, 524, 502), 1));
    for (const CVRect& bg : L.m_rcBackground)
        EXPECT_NE(background.pixel(bg.left + 10, bg.top + bg.Height() / 2) | 0xFF000000, qscart::kUnused);
}

// The worded faces (CLOSE, UNDO) keep their word inside the face: the columns next to the face's
// left and right edges hold none of the word's light ink, in both faces.
TEST(QscArtTest, WordedFacesHoldTheirWordWhole) {
    const QImage buttons(QString::fromStdString((ui::ArtworkFolder() / "image").string() + "/QscBtn.bmp"));
    ASSERT_FALSE(buttons.isNull());
    const COemSiteQSPosCenter L;
    const auto ink = [](QRgb p) { return qRed(p) > 200 || qGreen(p) > 190; };
    for (int b : {QSB_CLOSE, QSB_UNDO}) {
        const CVRect& cell = L.m_button[static_cast<size_t>(b)].cell;
        for (int face = 0; face < 2; ++face) {
            const int left = cell.left + face * cell.Width();
            int inked = 0, edge = 0;
            for (int y = cell.top + 2; y < cell.bottom - 2; ++y) {
                for (int x = left + 2; x < left + cell.Width() - 2; ++x)
                    inked += ink(buttons.pixel(x, y)) ? 1 : 0;
                edge +=
                    ink(buttons.pixel(left + 2, y)) || ink(buttons.pixel(left + cell.Width() - 3, y)) ? 1 : 0;
            }
            EXPECT_GT(inked, 10) << "button " << b << " face " << face << ": its word is drawn";
            EXPECT_EQ(edge, 0) << "button " << b << " face " << face << ": its word runs to the face's edge";
        }
    }
}

} // namespace
