// A skinned button whose faces come from the client's bitmap (CDibEx) shows exactly what it shows
// with the window layer's bitmap of the same file, face by face.
#include "platform/imaging/DibEx.h"
#include "platform/ui/Bitmap.h"
#include "source/center/common/windows/SkinButton.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <string>

namespace {

constexpr int kCellW = 60, kCellH = 24; // cells of the sample skin of the artwork

class SkinButtonDibTest : public testing_ui::UiTest {};

TEST_F(SkinButtonDibTest, FacesFromTheClientsBitmapMatchTheFile) {
    const std::string file = std::string(DZ_ARTWORK_BUILD_DIR) + "/skins/button_faces.bmp";
    CDibEx dib;
    ASSERT_TRUE(dib.ReadDib(file));
    CBitmap reference;
    ASSERT_TRUE(reference.LoadFile(file));
    const QImage cells = reference.Image().convertToFormat(QImage::Format_RGB32);

    CWnd parent;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    CSkinButton button;
    ASSERT_TRUE(button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW,
                              CRect(10, 10, 10 + kCellW, 10 + kCellH), &parent, 1));
    EXPECT_EQ(button.SetSkin(&dib, 0, 0, kCellW, kCellH), 1);
    button.SetKind(SKIN_BUTTON_LATCH_BLINK, 0);
    const CPoint inside{kCellW / 2, kCellH / 2};
    auto expect = [&](int face) {
        ASSERT_EQ(button.GetFaceIndex(), face);
        EXPECT_EQ(testing_ui::Grab(button), cells.copy(face * kCellW, 0, kCellW, kCellH)) << "face " << face;
    };
    expect(0);
    testing_ui::MoveMouse(button, inside);
    expect(1);
    testing_ui::PressMouse(button, inside);
    testing_ui::ReleaseMouse(button, inside);
    expect(2);
    button.SetBlink(true, 300);
    testing_ui::AdvanceTime(300);
    expect(3);

    // Going back to a window-layer bitmap drops the other picture.
    CBitmap none;
    button.SetSkin(&none, 0, 0, kCellW, kCellH);
    EXPECT_NE(testing_ui::Grab(button), cells.copy(3 * kCellW, 0, kCellW, kCellH));
}

} // namespace
