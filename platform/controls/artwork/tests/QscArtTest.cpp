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

} // namespace
