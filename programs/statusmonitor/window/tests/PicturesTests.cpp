// What a person sees of the monitor's own pictures: the About box with the icon beside the name
// and version, a picture on every tool bar button, the window's icon, and the group and site
// pictures of the site tree.
#include "platform/ui/ControlFactory.h"
#include "programs/statusmonitor/CorvinaIds.h"
#include "programs/statusmonitor/window/CorvinaAboutDlg.h"
#include "programs/statusmonitor/window/CorvinaPictures.h"
#include "programs/statusmonitor/window/MemoPane.h"
#include "programs/statusmonitor/window/TabWnd.h"
#include "programs/statusmonitor/window/tests/MonitorFixture.h"
#include "testing/ui/Input.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <set>

namespace {

using corvina_test::MonitorTest;

// Pixels of the area that differ clearly from the colour at its top-left corner.
int MarkedPixels(const QImage& image, const QRect& area) {
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty())
        return 0;
    const QColor ground = image.pixelColor(inside.topLeft());
    int marked = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            marked += std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) +
                          std::abs(c.blue() - ground.blue()) >
                      60;
        }
    return marked;
}

TEST_F(MonitorTest, AboutBoxShowsTheIconBesideTheNameAndVersion) {
    ASSERT_TRUE(MakeFrame());
    QImage shown;
    std::string name;
    CRect iconRect;
    prompter.AnswerModal(IDOK, [&](CWnd& dialog) {
        name = dialog.GetDlgItem(CCorvinaAboutDlg::IDC_NAME)->GetWindowText();
        dialog.GetDlgItem(CCorvinaAboutDlg::IDC_ICON)->GetWindowRect(&iconRect);
        dialog.ScreenToClient(&iconRect);
        shown = testing_ui::Grab(dialog);
        ASSERT_TRUE(testing_ui::ClickControl(dialog, IDOK));
    });
    frame->SendMessage(WM_COMMAND, corvina::ID_APP_ABOUT, 0);
    EXPECT_EQ(1, prompter.ModalRuns());
    EXPECT_EQ("Corvina V 1.0", name);
    // The icon's dark ground fills most of its place.
    int navy = 0;
    for (int y = iconRect.top; y < iconRect.bottom; ++y)
        for (int x = iconRect.left; x < iconRect.right; ++x) {
            const QColor c = shown.pixelColor(x, y);
            navy += c.red() < 20 && c.green() > 20 && c.green() < 45 && c.blue() > 50 && c.blue() < 80;
        }
    EXPECT_GT(navy, 200);
}

TEST_F(MonitorTest, EveryToolBarButtonShowsAPictureOfItsOwn) {
    ASSERT_TRUE(MakeFrame());
    CToolBar& bar = frame->ToolBar();
    ASSERT_EQ(7, bar.GetCount());
    const QImage shown = testing_ui::Grab(bar);
    for (int i = 0; i < bar.GetCount(); ++i) {
        CRect r;
        bar.GetItemRect(i, &r);
        SCOPED_TRACE(i);
        EXPECT_GT(MarkedPixels(shown, QRect(r.left, r.top, r.Width(), r.Height())), 80);
    }
    // Each command has its own picture.
    std::vector<uint32_t> commands;
    for (int i = 0; i < bar.GetCount(); ++i)
        commands.push_back(bar.GetItemID(i));
    const QImage strip = corvina::ToolBarStrip(commands);
    std::set<QByteArray> distinct;
    for (int i = 0; i < bar.GetCount(); ++i) {
        const QImage square = strip.copy(i * 32, 0, 32, 32);
        distinct.insert(QByteArray(reinterpret_cast<const char*>(square.constBits()), square.sizeInBytes()));
    }
    EXPECT_EQ(commands.size(), distinct.size());
    EXPECT_FALSE(frame->GetWidget()->windowIcon().isNull());
}

TEST_F(MonitorTest, TheSiteTreeShowsAFolderForTheGroupAndAScreenForEachSite) {
    ASSERT_TRUE(MakeFrame());
    CTreeCtrl& tree = frame->SiteTree()->GetTreeCtrl();
    const HTREEITEM group = tree.GetRootItem();
    tree.Expand(group, TVE_EXPAND);
    testing_ui::ProcessEvents();
    const QImage shown = testing_ui::Grab(tree);
    // Count the pictures' own colours row by row: the group's folder on the first row, the
    // sites' blue screens on the two rows below it (no site is selected yet).
    const auto count = [&](const CRect& row, QColor want) {
        int n = 0;
        for (int y = row.top; y < row.bottom; ++y)
            for (int x = row.left; x < row.right; ++x) {
                const QColor c = shown.pixelColor(x, y);
                n += std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) +
                         std::abs(c.blue() - want.blue()) <
                     40;
            }
        return n;
    };
    const QColor folder(230, 190, 60), screen(70, 130, 200);
    CRect rows[3];
    ASSERT_TRUE(tree.GetItemRect(group, &rows[0], FALSE));
    HTREEITEM site = tree.GetChildItem(group);
    for (int i = 1; i < 3; ++i, site = tree.GetNextSiblingItem(site))
        ASSERT_TRUE(site && tree.GetItemRect(site, &rows[i], FALSE));
    EXPECT_GT(count(rows[0], folder), 40);
    EXPECT_EQ(0, count(rows[0], screen));
    for (int i = 1; i < 3; ++i) {
        EXPECT_GT(count(rows[i], screen), 20) << i;
        EXPECT_EQ(0, count(rows[i], folder)) << i;
    }
}

// The memo tab is its form: the list and the three buttons where the template puts them, and the
// buttons are the monitor's picture buttons on the tab's dark ground, not plain grey buttons.
TEST_F(MonitorTest, TheMemoTabIsItsFormWithPictureButtons) {
    ASSERT_TRUE(MakeFrame());
    frame->TabWnd()->SetActiveView(1);
    CMemoPane* pane = frame->MemoPane();
    ASSERT_NE(pane, nullptr);
    testing_ui::ProcessEvents();
    const ui::DlgTemplate& form = CMemoPane::Template();
    const ui::BaseUnits units = ui::TemplateBaseUnits(form);
    CRect client;
    pane->GetClientRect(&client);
    const QImage shown = testing_ui::Grab(*pane);
    for (const ui::DlgItem& item : form.items) {
        SCOPED_TRACE(item.id);
        CRect want(item.x, item.y, item.x + item.cx, item.y + item.cy);
        ui::MapDialogUnits(&want, units);
        CWnd* control = pane->GetDlgItem(static_cast<UINT>(item.id));
        ASSERT_NE(control, nullptr);
        CRect at;
        control->GetWindowRect(&at);
        pane->ScreenToClient(&at);
        EXPECT_EQ(at, want);
        CRect inside;
        EXPECT_TRUE(inside.IntersectRect(at, client) && inside == at) << "whole in the tab";
        if (item.kind != ui::Ctl::Button)
            continue;
        const QRect face(at.left, at.top, at.Width(), at.Height());
        // The ground is the tab's navy, and a picture stands on it.
        const QColor ground = shown.pixelColor(face.left() + 3, face.bottom() - 3);
        EXPECT_EQ(RGB(ground.red(), ground.green(), ground.blue()), CLinkListPane::kBackground);
        EXPECT_GT(MarkedPixels(shown, face), 60) << "picture and caption";
    }
}

} // namespace
