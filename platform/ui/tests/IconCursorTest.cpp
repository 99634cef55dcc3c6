// Icons and cursors by resource id: the program's from the artwork and the system's standard ones,
// a window's icon, and the cursor a window chooses when the mouse moves over it.
#include "platform/ui/Cursor.h"
#include "platform/ui/DC.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Icon.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Static.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QApplication>
#include <QPainter>
#include <QWidget>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// Loads icons and cursors by number, from a file and from the system's set, and judges them by
// what comes out: the pixels of the icon image or the shape of the Qt cursor. Counting pixels that
// are not clear tells a real picture from an empty or a solid one. Handles are compared too,
// because loading the same thing twice must give the same handle. The later tests put the pictures
// to use in an image list, a window and a drawing context, and simulate mouse moves over a window
// that answers the cursor question itself.
class IconCursorTest : public testing_ui::UiTest {};

// Pixels that are not fully transparent.
int Opaque(const QImage& image) {
    // Partly transparent edge pixels count as well, since any alpha above 0 is enough. An empty
    // image has no rows and gives 0.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

TEST_F(IconCursorTest, ProgramIconsLoadByIdAndAreShared) {
    // The ASSERT in the loop ends the whole test at the first id without an icon, because the
    // calls after it need a real handle.
    for (UINT id : {128u, 129u, 137u, 152u, 156u, 169u, 172u, 173u, 224u}) {
        const HICON icon = ui::LoadIconResource(id);
        ASSERT_NE(icon, nullptr) << id;
        const QImage image = ui::IconImage(icon);
        EXPECT_EQ(image.size(), QSize(32, 32)) << id;
        // A 32 x 32 icon has 1024 pixels, so the count has to lie between 101 and 1023: neither an
        // empty picture nor a filled square passes.
        EXPECT_GT(Opaque(image), 100) << id << ": the icon shows something";
        EXPECT_LT(Opaque(image), 32 * 32) << id << ": with transparency around it";
        EXPECT_EQ(::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(id)), icon) << "loaded once";
        // Destroying reports success even for a shared icon. Icons 172 and 173 are loaded again
        // after the loop, so an id must still give its picture after such a call.
        EXPECT_TRUE(::DestroyIcon(icon));
    }
    EXPECT_NE(ui::IconImage(ui::LoadIconResource(172)), ui::IconImage(ui::LoadIconResource(173)));
    EXPECT_EQ(ui::LoadIconResource(9999), nullptr) << "an id the artwork lacks";
    EXPECT_EQ(::LoadIcon(AfxGetResourceHandle(), "named"), nullptr) << "icons are named by number";
    // A null instance asks for the system's standard icons instead of the program's own.
    const HICON warning = ::LoadIcon(nullptr, IDI_WARNING);
    ASSERT_NE(warning, nullptr);
    EXPECT_GT(Opaque(ui::IconImage(warning)), 0);
}

// An icon file read as the system reads one: made 32 x 32 with its transparency, read once per
// file; a file that cannot be read gives none.
TEST_F(IconCursorTest, AnIconFileLoadsAtTheIconSizeOnce) {
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("dz-icon-file-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The picture is 48 x 48 so that loading has to shrink it to 32 x 32. The square from 12 to 35
    // then covers about 8 to 23, which puts pixel (16, 16) inside it and pixel (1, 1) well
    // outside.
    QImage drawn(48, 48, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter p(&drawn);
    p.fillRect(QRect(12, 12, 24, 24), QColor(200, 40, 40));
    // Painting is finished here because the painter is still in scope when the image is saved.
    p.end();
    const std::filesystem::path file = folder / "person.ico";
    ASSERT_TRUE(drawn.save(QString::fromStdString(file.string()), "ICO"));
    const HICON icon = ui::LoadIconFile(file);
    ASSERT_NE(icon, nullptr);
    const QImage image = ui::IconImage(icon);
    EXPECT_EQ(image.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0) << "clear around";
    EXPECT_EQ(image.pixelColor(16, 16), QColor(200, 40, 40)) << "the picture in the middle";
    // The same handle has to come back, not merely an equal picture, so this compares before the
    // icon is destroyed.
    EXPECT_EQ(ui::LoadIconFile(file), icon) << "read once";
    EXPECT_TRUE(::DestroyIcon(icon));
    EXPECT_EQ(ui::LoadIconFile(folder / "missing.ico"), nullptr);
    std::filesystem::remove_all(folder);
}

TEST_F(IconCursorTest, AnImageListTakesIconsAtItsSizeOnItsBackground) {
    // A COLORREF keeps red in its lowest byte: 0x6A492F is red 0x2F, green 0x49 and blue 0x6A.
    // That is why the qRgb call below, which takes red first, lists the bytes the other way round.
    constexpr COLORREF kBack = 0x6A492F;
    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_MASK, 0, 4));
    const HICON site = ui::LoadIconResource(172);
    const HICON camera = ui::LoadIconResource(173);
    EXPECT_EQ(list.Add(site), 0);
    EXPECT_EQ(list.Add(camera), 1);
    // A null icon is refused with -1 and takes no place in the list, so the count stays at the two
    // real icons.
    EXPECT_EQ(list.Add(HICON{}), -1);
    ASSERT_EQ(list.GetImageCount(), 2);
    // This copy is made before the list has a background. It serves below as the map of which
    // pixels were clear.
    const QImage drawn = list.Image(1);
    EXPECT_EQ(drawn.size(), QSize(16, 16));
    EXPECT_GT(Opaque(drawn), 10);
    EXPECT_LT(Opaque(drawn), 16 * 16) << "transparent around the picture without a background";

    // The call answers the colour that was set before, and CLR_NONE stands for no background at
    // all.
    EXPECT_EQ(list.SetBkColor(kBack), CLR_NONE);
    EXPECT_EQ(list.GetBkColor(), kBack);
    const QImage onBack = list.Image(1);
    EXPECT_EQ(Opaque(onBack), 16 * 16) << "drawn on the background";
    int back = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (qAlpha(drawn.pixel(x, y)) == 0) {
                // Only pixels that were fully clear are compared, since partly transparent ones
                // would mix the icon's colour into the background. The mask drops the alpha byte
                // and leaves the colour.
                EXPECT_EQ(onBack.pixel(x, y) & 0xFFFFFF, qRgb(0x2F, 0x49, 0x6A) & 0xFFFFFF) << x << "," << y;
                ++back;
            }
    // Without this count the loop could pass without having compared a single pixel.
    EXPECT_GT(back, 0);
    EXPECT_NE(list.Image(0), list.Image(1)) << "each icon its own picture";
}

TEST_F(IconCursorTest, AWindowShowsItsIconAndDrawsIt) {
    CWnd frame;
    ASSERT_TRUE(frame.Create(nullptr, "frame", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    const HICON icon = ui::LoadIconResource(128);
    // SetIcon answers the icon it replaces. The big and the small icon are kept apart, so the
    // second call still answers null although the big one is already set.
    EXPECT_EQ(frame.SetIcon(icon, TRUE), nullptr);
    EXPECT_EQ(frame.SetIcon(icon, FALSE), nullptr);
    EXPECT_EQ(frame.GetIcon(TRUE), icon);
    EXPECT_FALSE(frame.GetWidget()->windowIcon().isNull());
    EXPECT_EQ(frame.SetIcon(nullptr, TRUE), icon);

    // The icon drawn at (4, 4) covers pixels 4 to 35 of the 40, leaving a white margin on each
    // side. Pixel (1, 1) lies in it and must stay white.
    QImage canvas(40, 40, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        // The block ends the drawing context first and the painter after it, before the canvas is
        // read.
        QPainter painter(&canvas);
        CDC dc(&painter);
        EXPECT_TRUE(dc.DrawIcon(4, 4, icon));
        EXPECT_FALSE(dc.DrawIcon(4, 4, nullptr));
    }
    EXPECT_EQ(canvas.pixel(1, 1), qRgb(255, 255, 255));
    const QImage image = ui::IconImage(icon);
    int drawn = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(image.pixel(x, y)) == 255) {
                // Only fully opaque pixels can be compared exactly, because the others are blended
                // with the white canvas.
                EXPECT_EQ(canvas.pixel(x + 4, y + 4), image.pixel(x, y)) << x << "," << y;
                ++drawn;
            }
    EXPECT_GT(drawn, 100) << "the icon's opaque pixels land where it was drawn";
}

TEST_F(IconCursorTest, CursorsLoadByIdAndTheStandardOnesByName) {
    for (UINT id : {123u, 124u, 269u, 4223u, 4224u, 4225u, 4227u, 4231u, 4232u, 4234u, 4235u, 4236u}) {
        const HCURSOR cursor = ui::LoadCursorResource(id);
        ASSERT_NE(cursor, nullptr) << id;
        const QCursor c = ui::CursorOf(cursor);
        // BitmapCursor is Qt's shape for a cursor made from a picture, so a standard shape put in
        // its place would fail here.
        EXPECT_EQ(c.shape(), Qt::BitmapCursor) << id;
        EXPECT_GT(Opaque(c.pixmap().toImage()), 30) << id;
    }
    // The arrow of the up-left zone points from its middle to its top left corner.
    EXPECT_LT(ui::CursorOf(ui::LoadCursorResource(4234)).hotSpot().x(), 16);
    EXPECT_GT(ui::CursorOf(ui::LoadCursorResource(4223)).hotSpot().y(), 16);
    EXPECT_EQ(ui::LoadCursorResource(1), nullptr);

    struct Standard {
        const char* name;
        Qt::CursorShape shape;
    };
    for (const Standard& s :
         {Standard{IDC_ARROW, Qt::ArrowCursor}, Standard{IDC_WAIT, Qt::WaitCursor},
          Standard{IDC_HAND, Qt::PointingHandCursor}, Standard{IDC_CROSS, Qt::CrossCursor},
          Standard{IDC_SIZEWE, Qt::SizeHorCursor}, Standard{IDC_SIZEALL, Qt::SizeAllCursor}}) {
        const HCURSOR cursor = ::LoadCursor(nullptr, s.name);
        ASSERT_NE(cursor, nullptr);
        EXPECT_EQ(ui::CursorOf(cursor).shape(), s.shape);
    }
}

// A window that shows the zoom cursor over itself (not over its children), through WM_SETCURSOR.
class ZoomWindow : public CWnd {
public:
    // Counts the questions the handler declines as well as those it answers. It is not reset
    // during the test, so the expected numbers run on: 1, 2, 3 and still 3.
    int asked = 0;
    HWND askedFor = nullptr;

protected:
    // Notes who is asked about, then takes the question only for the window itself while m_zoom is
    // set; TRUE says the cursor has been chosen. Otherwise the base class decides. The two checks
    // run on each call, so a test may move the mouse only within the client area.
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message) override {
        ++asked;
        askedFor = wnd ? wnd->m_hWnd : nullptr;
        EXPECT_EQ(hitTest, HTCLIENT);
        EXPECT_EQ(message, WM_MOUSEMOVE);
        if (wnd == this && m_zoom) {
            ::SetCursor(ui::LoadCursorResource(123));
            return TRUE;
        }
        return CWnd::OnSetCursor(wnd, hitTest, message);
    }

public:
    bool m_zoom = true;
};

TEST_F(IconCursorTest, TheWindowUnderTheMouseChoosesItsCursor) {
    ZoomWindow window;
    // The edit covers x 0 to 49 and y 0 to 19 of the window, so (10, 10) is over it and (150, 50)
    // is over the window alone.
    CEdit edit;
    ASSERT_TRUE(window.Create(nullptr, "video", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &window, 5));

    testing_ui::MoveMouse(window, CPoint(150, 50));
    EXPECT_EQ(window.asked, 1);
    EXPECT_EQ(window.GetWidget()->cursor().shape(), Qt::BitmapCursor) << "the zoom cursor";
    EXPECT_EQ(::GetCursor(), ui::LoadCursorResource(123));

    // Over a child the parent is asked first (for the child); it declines and the child keeps its own.
    testing_ui::MoveMouse(window, CPoint(10, 10));
    EXPECT_EQ(window.asked, 2);
    EXPECT_EQ(window.askedFor, edit.m_hWnd);
    EXPECT_EQ(edit.GetWidget()->cursor().shape(), Qt::IBeamCursor);

    // When the handler declines, the window's own cursor comes back.
    window.m_zoom = false;
    // This move asks a third time, which is the count the capture check below starts from.
    testing_ui::MoveMouse(window, CPoint(150, 50));
    EXPECT_EQ(window.GetWidget()->cursor().shape(), Qt::ArrowCursor);

    // With the capture held the capturing window sets the cursor itself: nobody is asked.
    window.SetCapture();
    // The mouse goes to a new point, so the unchanged count comes from the capture and not from a
    // mouse that stood still.
    testing_ui::MoveMouse(window, CPoint(160, 50));
    EXPECT_EQ(window.asked, 3);
    ::ReleaseCapture();
}

TEST_F(IconCursorTest, AWaitCursorLastsAsLongAsItsObject) {
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        CWaitCursor wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Qt stacks override cursors, and each one set has to be taken off again. Restore must
        // therefore leave nothing extra behind, or the check after the block would still find a
        // cursor.
        wait.Restore();
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
