// Faults a person saw in the client's windows, each checked in grabbed pictures: texts that are
// painted again keep their pixels, nothing is painted over a control that the window means to
// show whole, the system page's drive list lies inside the page, and the network port table opens
// over the options sheet that opened it.
#include "source/center/app/tests/ClientRowsSupport.h"
#include "source/center/connect/windows/NewSiteDlg.h"
#include "source/center/connect/windows/SiteTreeOwner.h"
#include "source/center/look/windows/AboutDlg.h"
#include "source/center/look/windows/NetworkPortDlg.h"
#include "source/center/look/windows/SetupEtc.h"
#include "source/center/look/windows/SetupSheet.h"
#include "source/center/shell/windows/DizudeSkinDlg.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

using dizude_layout::MainWindowStation;
using dizude_layout::OptionsStation;

// The control's rectangle in its dialog's client coordinates.
CRect PlaceIn(CWnd& dialog, int id) {
    CRect r;
    if (CWnd* control = dialog.GetDlgItem(id)) {
        control->GetWindowRect(&r);
        dialog.ScreenToClient(&r);
    }
    return r;
}

// Pixels of two pictures of one size that differ clearly: a control grabbed alone stands on the
// style's face colour rather than its dialog's, which differs a little; a text or a control
// painted over it differs much.
int Differing(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return a.width() * a.height();
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            const int most = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                       std::abs(qBlue(p) - qBlue(q))});
            n += most > 64 ? 1 : 0;
        }
    return n;
}

// The pixels of the dialog's picture where the control stands equal the control's own picture:
// no other control and no stray text is painted over it.
void ExpectShownWhole(CWnd& dialog, int id) {
    CWnd* control = dialog.GetDlgItem(id);
    ASSERT_NE(control, nullptr) << "control " << id;
    EXPECT_TRUE(control->IsWindowVisible()) << "control " << id;
    const CRect r = PlaceIn(dialog, id);
    const QImage whole = testing_ui::Grab(dialog).copy(r.left, r.top, r.Width(), r.Height());
    const QImage own = testing_ui::Grab(*control);
    EXPECT_EQ(whole.size(), own.size());
    EXPECT_LE(Differing(whole, own), whole.width())
        << "something is painted over control " << id << " at (" << r.left << "," << r.top << " " << r.Width()
        << "x" << r.Height() << ")";
}

// A modal window as it stands on the screen once its loop runs.
void Show(CWnd& window) {
    window.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
}

class ClientSeenFaults : public testing_ui::UiTest {};

// A text painted again over itself without its background first turns bold: the text keeps the
// pixels of its first painting through ten more.
void ExpectSameAfterTenRepaints(CWnd& window, const CRect& area, const std::function<void()>& repaint) {
    repaint();
    const QImage once = testing_ui::Grab(window).copy(area.left, area.top, area.Width(), area.Height());
    for (int i = 0; i < 10; ++i)
        repaint();
    const QImage tenTimes = testing_ui::Grab(window).copy(area.left, area.top, area.Width(), area.Height());
    EXPECT_FALSE(once.isNull());
    EXPECT_EQ(Differing(once, tenTimes), 0) << "the text's pixels changed from one painting to eleven";
}

TEST_F(ClientSeenFaults, TheDisplayPagesRadioKeepsItsPixelsWhenRepainted) {
    OptionsStation s;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        Show(w);
        auto& sheet = static_cast<CSetupSheet&>(w);
        sheet.SetActivePage(1);
        testing_ui::ProcessEvents();
        CPropertyPage* page = sheet.GetActivePage();
        ASSERT_NE(page, nullptr);
        ExpectSameAfterTenRepaints(*page, PlaceIn(*page, CSetupDisplay::IDC_DIRECTX), [page] {
            page->GetDlgItem(CSetupDisplay::IDC_DIRECTX)->Invalidate();
            page->UpdateWindow();
            testing_ui::ProcessEvents();
        });
    });
    CSetupSheet sheet("Setup", nullptr, 1, s.host, 0, false);
    sheet.DoModal();
}

// The clock draws the date through a client context on every tick, over the date it drew a second
// before: the date stays as thin as at the first tick.
TEST_F(ClientSeenFaults, TheMainWindowsDateKeepsItsPixelsOverTenTicks) {
    MainWindowStation station;
    CDizudeSkinDlg dlg;
    ASSERT_TRUE(dlg.Create());
    Show(dlg);
    const POINT at = g_pSkinInfo->m_ptDate;
    ExpectSameAfterTenRepaints(dlg, CRect(at.x, at.y, at.x + 100, at.y + 15), [] {
        testing_ui::AdvanceTime(1000);
        testing_ui::ProcessEvents();
    });
    dlg.DestroyWindow();
}

// The main window's picture buttons look as before once the mouse has clicked one and left it:
// no highlight stays behind.
TEST_F(ClientSeenFaults, PictureButtonsLookAsBeforeAfterAClick) {
    struct Case {
        const char* what;
        bool search;
        int id;
        bool opensModal;
    };
    const Case cases[] = {
        {"About, which opens the About window", false, IDC_ABOUT, true},
        {"the playback speed step", true, IDC_SPEED_FIRST, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainWindowStation station;
        CDizudeSkinDlg dlg;
        ASSERT_TRUE(dlg.Create());
        Show(dlg);
        if (c.search) {
            dlg.ShowSearchLayout(TRUE);
            testing_ui::ProcessEvents();
        }
        CWnd* button = dlg.GetDlgItem(c.id);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsWindowVisible());
        const CRect r = PlaceIn(dlg, c.id);
        const QImage before = testing_ui::Grab(dlg).copy(r.left, r.top, r.Width(), r.Height());
        if (c.opensModal)
            prompter.AnswerModal(IDOK);
        CRect inside;
        button->GetClientRect(&inside);
        testing_ui::MoveMouse(*button, inside.CenterPoint());
        testing_ui::Click(*button, inside.CenterPoint());
        testing_ui::ProcessEvents();
        // The mouse goes on to the window's empty corner, leaving the button.
        testing_ui::MoveMouse(dlg, CPoint(r.right + 200, r.bottom + 100));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button->GetWidget(), &leave);
        testing_ui::ProcessEvents();
        const QImage after = testing_ui::Grab(dlg).copy(r.left, r.top, r.Width(), r.Height());
        EXPECT_EQ(Differing(before, after), 0)
            << "the button at (" << r.left << "," << r.top << ") stays highlighted";
        dlg.DestroyWindow();
    }
}

class NoSiteTreeOwner : public CSiteTreeOwner {
public:
    void SetSiteTreeDlg(CSiteTreeDlg*) override {}
    CSiteTreeDlg* GetSiteTreeDlg() override { return nullptr; }
    int LoadSiteList() override { return 0; }
    void RedrawSiteListView() override {}
    void LoadQtxSiteIds() override {}
    std::string ResolveHostToIp(std::string_view address) override { return std::string(address); }
};

// Controls that stood behind others or under stray texts: each shows whole where its window puts
// it.
TEST_F(ClientSeenFaults, ControlsAreNotPaintedOver) {
    {
        SCOPED_TRACE("the About window's licence box");
        std::unique_ptr<CSkinInfo> skin = CreateSkinInfo(0);
        g_pSkinInfo = skin.get();
        CAboutDlg dlg(nullptr, 0, false);
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            Show(w);
            ExpectShownWhole(w, CAboutDlg::IDC_AGREEMENT);
        });
        dlg.DoModal();
        g_pSkinInfo = nullptr;
    }
    {
        SCOPED_TRACE("the address book's edit dialog: the group box and the fields beside it");
        testing_support::TempStation station;
        std::filesystem::create_directories(station.Root() / "data");
        NoSiteTreeOwner owner;
        g_pSiteTreeOwner = &owner;
        CSiteItemList book(2);
        std::memset(book.data(), 0, book.size() * sizeof(CSiteItem));
        book[0].nKind = CSiteItem::kGroup;
        std::strcpy(book[0].SiteInfo.szSiteName, "Warehouse");
        book[1].nKind = CSiteItem::kSite;
        std::strcpy(book[1].SiteInfo.szSiteID, "S0001");
        // A new site in the first group, and the site of that group edited.
        for (const bool edit : {false, true}) {
            SCOPED_TRACE(edit ? "editing S0001" : "a new site");
            CNewSiteDlg dlg;
            dlg.SetSiteList(&book);
            dlg.SetListKind(CSiteListFile::kLanList);
            dlg.SetGroupOrdinal(0);
            if (edit) {
                dlg.SetEditMode(1);
                dlg.SetEditEntry(1, 0);
            }
            prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
                Show(w);
                for (int id : {CNewSiteDlg::IDC_GROUP, CNewSiteDlg::IDC_SITE_ID, CNewSiteDlg::IDC_NAME,
                               CNewSiteDlg::IDC_ADDRESS})
                    ExpectShownWhole(w, id);
                EXPECT_EQ(w.GetDlgItemText(CNewSiteDlg::IDC_GROUP), "Warehouse")
                    << "the group shows its name";
            });
            dlg.DoModal();
        }
        g_pSiteTreeOwner = nullptr;
    }
    {
        SCOPED_TRACE("the display page: the save drive box above the display mode radios");
        OptionsStation s;
        prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
            Show(w);
            auto& sheet = static_cast<CSetupSheet&>(w);
            sheet.SetActivePage(1);
            testing_ui::ProcessEvents();
            CPropertyPage* page = sheet.GetActivePage();
            ASSERT_NE(page, nullptr);
            for (int id : {CSetupDisplay::IDC_DRIVE, CSetupDisplay::IDC_DIRECTX, CSetupDisplay::IDC_RGB})
                ExpectShownWhole(*page, id);
        });
        CSetupSheet sheet("Setup", nullptr, 1, s.host, 0, false);
        sheet.DoModal();
    }
}

// The system page's drive list lies inside the page, and the page inside the sheet; the network
// port table opens over the sheet whose Other page opened it.
TEST_F(ClientSeenFaults, OptionsWindowsStandInsideTheirSheet) {
    OptionsStation s;
    CRect sheetRect, portRect;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        Show(w);
        auto& sheet = static_cast<CSetupSheet&>(w);
        w.GetWindowRect(&sheetRect);
        sheet.SetActivePage(0);
        testing_ui::ProcessEvents();
        CPropertyPage* system = sheet.GetActivePage();
        ASSERT_NE(system, nullptr);
        CRect page, list;
        system->GetClientRect(&page);
        list = PlaceIn(*system, CSetupSystemInfo::IDC_DRIVES);
        EXPECT_FALSE(list.IsRectEmpty());
        CRect inside;
        inside.IntersectRect(page, list);
        EXPECT_EQ(inside, list) << "the drive list (" << list.left << "," << list.top << " " << list.Width()
                                << "x" << list.Height() << ") is cut by the page (" << page.Width() << "x"
                                << page.Height() << ")";
        sheet.SetActivePage(3);
        testing_ui::ProcessEvents();
        ASSERT_TRUE(testing_ui::ClickControl(*sheet.GetActivePage(), CSetupEtc::IDC_PORTS));
    });
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        Show(w);
        w.GetWindowRect(&portRect);
    });
    CSetupSheet sheet("Setup", nullptr, 1, s.host, 0, false);
    sheet.DoModal();
    ASSERT_FALSE(portRect.IsRectEmpty()) << "the port table did not open";
    CRect over;
    over.IntersectRect(portRect, sheetRect);
    EXPECT_EQ(over, portRect) << "the port table (" << portRect.left << "," << portRect.top << " "
                              << portRect.Width() << "x" << portRect.Height() << ") is not over its sheet ("
                              << sheetRect.left << "," << sheetRect.top << " " << sheetRect.Width() << "x"
                              << sheetRect.Height() << ")";
}

} // namespace
