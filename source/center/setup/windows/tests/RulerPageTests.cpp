// The Virtual Ruler page against the fake site: rulers drawn, moved and stretched with the mouse,
// sent in ruler.dat and read back by the next sheet; the scale's division count and the refused
// number texts; Clear; and no upload of a ruler.dat the page never fetched or wrote.
#include "source/center/setup/windows/HeightSetup.h"

#include "source/center/analytics/RulerData.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <QImage>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using setup_test::SetupWindowTest;
using Page = CHeightSetup;

class RulerPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        host.psa = 0;
        host.psa1 = kPsa1Ruler;
        host.camState = 0xFFFF;
        site.UpdateState([](fakesite::SiteState& s) {
            s.liveWidth = 320;
            s.liveHeight = 240;
        });
        for (int c = 0; c < CRulerData::kCameras; ++c) {
            rulers[c] = {};
            rulers[c].drawLive = 1;
        }
        rulers[0] = {1, 2, 20, 30, 120, 30, 0, 0.0f, 10.0f, 2.5f};
    }
    void ConnectWithCameras(const std::string& version = "4.120 Patch6") {
        Connect(version);
        for (int c = 0; c < 3; ++c)
            store.m_abHwSetup[c] = 1;
    }
    void PutRulers() { SiteFile("ruler.dat", rulers, sizeof rulers); }
    void RunSheet(const std::function<void(Page&)>& action) {
        RunOnlyPage<Page>([&](CDizudeSetupSheet&, Page& page) { action(page); });
    }
    static std::pair<CPoint, CPoint> Points(const Page& page) {
        CPoint a, b;
        page.GetTool().GetPoints(a, b);
        return {a, b};
    }
    // A press at from, a move through each point and the release at the last; a press that
    // starts no loop of its own gets its first move to start the drawing.
    static void Drag(Page& page, CPoint from, const std::vector<CPoint>& moves, bool newRuler) {
        for (size_t i = newRuler ? 1 : 0; i < moves.size(); ++i)
            testing_ui::QueueMouseMove(page, moves[i]);
        testing_ui::QueueMouseRelease(page, moves.back());
        testing_ui::PressMouse(page, from);
        if (newRuler)
            testing_ui::MoveMouse(page, moves.front());
        testing_ui::ProcessEvents();
    }
    std::vector<tagRULER_SETUP> SentRulers() const {
        const std::string bytes = SiteBytes("ruler.dat");
        std::vector<tagRULER_SETUP> back(bytes.size() / sizeof(tagRULER_SETUP));
        if (!back.empty())
            std::memcpy(back.data(), bytes.data(), back.size() * sizeof(tagRULER_SETUP));
        return back;
    }
    void SetText(Page& page, int id, const std::string& text) {
        page.SetDlgItemText(id, text);
        testing_ui::ProcessEvents();
    }

    tagRULER_SETUP rulers[CRulerData::kCameras];
};

TEST_F(RulerPageTest, RulersDrawnAndMovedByMouseAreSentAndReadBack) {
    PutRulers();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        ASSERT_EQ(page.GetCamera(), 0);
        EXPECT_EQ(page.GetBox(), CSize(320, 240));
        // The site's ruler shows at the preview origin, with its scale and four divisions.
        EXPECT_EQ(Points(page), std::make_pair(CPoint(30, 40), CPoint(130, 40)));
        EXPECT_EQ(page.GetTool().GetDivisions(), 4);
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_WHITE), BST_CHECKED);
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_METER), BST_CHECKED);
        EXPECT_EQ(page.IsDlgButtonChecked(Page::IDC_DRAW_LIVE), BST_UNCHECKED);
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_DIVISION), "2.5");
        EXPECT_EQ(page.GetDlgItemText(Page::IDC_CAMERA_GROUP), "Camera 1");

        // Moved 60 down by its body, then its second end stretched; a press outside the box does
        // nothing.
        Drag(page, CPoint(80, 40), {CPoint(80, 70), CPoint(80, 100)}, false);
        EXPECT_EQ(Points(page), std::make_pair(CPoint(30, 100), CPoint(130, 100)));
        Drag(page, CPoint(130, 100), {CPoint(200, 150), CPoint(230, 160)}, false);
        EXPECT_EQ(Points(page), std::make_pair(CPoint(30, 100), CPoint(230, 160)));
        Drag(page, CPoint(400, 300), {CPoint(410, 310)}, false);
        EXPECT_EQ(Points(page), std::make_pair(CPoint(30, 100), CPoint(230, 160)));

        // Camera 2 has no ruler: one is drawn from a press, and one dragged past the box's edge is
        // pulled back onto it.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        ASSERT_EQ(page.GetCamera(), 1);
        EXPECT_TRUE(page.GetTool().IsTooShort());
        Drag(page, CPoint(50, 60), {CPoint(60, 70), CPoint(150, 100), CPoint(250, 160)}, true);
        EXPECT_EQ(Points(page), std::make_pair(CPoint(50, 60), CPoint(250, 160)));
        Drag(page, CPoint(250, 160), {CPoint(300, 200), CPoint(345, 262)}, false);
        EXPECT_EQ(Points(page), std::make_pair(CPoint(50, 60), CPoint(330, 250)));

        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SETUP));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"ruler.dat"}));
    });
    const std::vector<tagRULER_SETUP> sent = SentRulers();
    ASSERT_EQ(sent.size(), 16u);
    // Stored from the preview's top-left pixel; the second end cut to x 329 and y 249.
    EXPECT_EQ((std::vector<int>{sent[0].x1, sent[0].y1, sent[0].x2, sent[0].y2}),
              (std::vector<int>{20, 90, 220, 150}));
    EXPECT_EQ(sent[0].colour, 1);
    EXPECT_EQ(sent[0].unit, 2);
    EXPECT_EQ((std::vector<int>{sent[1].x1, sent[1].y1, sent[1].x2, sent[1].y2}),
              (std::vector<int>{40, 50, 319, 239}));
    EXPECT_EQ(sent[1].drawLive, 1);
    EXPECT_EQ(sent[2].drawLive, 1);

    // The next sheet fetches what was sent.
    RunSheet([&](Page& page) {
        EXPECT_EQ(Points(page), std::make_pair(CPoint(30, 100), CPoint(230, 160)));
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 1));
        EXPECT_EQ(Points(page), std::make_pair(CPoint(50, 60), CPoint(329, 249)));
    });
}

TEST_F(RulerPageTest, EscapeRestoresTheRulerAndNoLineGetsShorterThanTheMinimum) {
    PutRulers();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        // The ruler over the picture in green, with a tick every 25 pixels rising 8 pixels above.
        const QImage shown = testing_ui::Grab(page);
        const QColor green(0, 255, 0);
        auto greenAround = [&](int x, int y) {
            return shown.pixelColor(x, y - 1) == green || shown.pixelColor(x, y) == green ||
                   shown.pixelColor(x, y + 1) == green;
        };
        EXPECT_TRUE(greenAround(80, 40));
        EXPECT_TRUE(greenAround(55, 35));
        EXPECT_TRUE(greenAround(105, 35));
        EXPECT_FALSE(greenAround(45, 35));
        EXPECT_FALSE(greenAround(80, 60));
        // Escape during a drag puts the ruler back.
        testing_ui::QueueMouseMove(page, CPoint(80, 120));
        testing_ui::QueueKey(page, Qt::Key_Escape);
        testing_ui::PressMouse(page, CPoint(80, 40));
        testing_ui::ProcessEvents();
        EXPECT_EQ(Points(page), std::make_pair(CPoint(30, 40), CPoint(130, 40)));
        // A new ruler starts 8 pixels long both ways; the mouse cannot make it shorter than that.
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CAMERA_FIRST + 2));
        Drag(page, CPoint(100, 100), {CPoint(101, 101), CPoint(103, 104)}, true);
        EXPECT_EQ(Points(page), std::make_pair(CPoint(100, 100), CPoint(108, 108)));
        Drag(page, CPoint(108, 108), {CPoint(104, 112), CPoint(104, 120)}, false);
        EXPECT_EQ(Points(page), std::make_pair(CPoint(100, 100), CPoint(104, 120)));
    });
}

TEST_F(RulerPageTest, ScaleGivesTheDivisionCountAndRefusesBadNumbers) {
    PutRulers();
    ConnectWithCameras();
    RunSheet([&](Page& page) {
        struct Scale {
            const char* start;
            const char* end;
            const char* division;
            int count;
            const char* shown;
        };
        const Scale scales[] = {
            {"0", "10", "3", 3, "3.333"},  // |floor(-10 / 3 + 0.5)| = 3
            {"0", "100", "1", 50, "2"},    // 100 held to 50
            {"0", "10", "0", 1, "10"},     // no step: the whole span
            {"0", "10", "0.001", 1, "10"}, // a step up to 0.001 counts as none
            {"5", "5", "5", 1, "0"},       // no span: held up to 1
            {"-5", "5", "2.5", 4, "2.5"},
        };
        for (const Scale& s : scales) {
            SetText(page, Page::IDC_START, s.start);
            SetText(page, Page::IDC_END, s.end);
            SetText(page, Page::IDC_DIVISION, s.division);
            ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_DRAW_LIVE)); // applies
            EXPECT_EQ(page.GetTool().GetDivisions(), s.count) << s.start << " " << s.end << " " << s.division;
            EXPECT_EQ(page.GetDlgItemText(Page::IDC_DIVISION), s.shown) << s.division;
            EXPECT_FLOAT_EQ(page.GetRulers()[0].division, std::stof(s.shown));
        }

        struct Typed {
            int id;
            const char* text;
            bool accepted;
        };
        const Typed typed[] = {
            {Page::IDC_START, "-5", true},     {Page::IDC_END, "-5", true},
            {Page::IDC_DIVISION, "-5", false}, {Page::IDC_START, "1.2.3", false},
            {Page::IDC_START, "12-3", false},  {Page::IDC_END, "1234567890", false},
            {Page::IDC_END, "100000", false},  {Page::IDC_END, "99999.99", true},
            {Page::IDC_DIVISION, "x", false},  {Page::IDC_DIVISION, "", true},
        };
        for (const Typed& t : typed) {
            SetText(page, t.id, "7");
            SetText(page, t.id, t.text);
            EXPECT_EQ(page.GetDlgItemText(t.id), t.accepted ? t.text : "7") << t.id << " " << t.text;
        }
    });
}

TEST_F(RulerPageTest, ClearThenSetupSendsTheResetRecordWithItsPointsOffThePicture) {
    ConnectWithCameras(); // the site has no ruler.dat
    RunSheet([&](Page& page) {
        Drag(page, CPoint(50, 60), {CPoint(60, 70), CPoint(150, 100)}, true);
        ASSERT_FALSE(page.GetTool().IsTooShort());
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_CLEAR));
        EXPECT_TRUE(page.GetTool().IsTooShort());
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SETUP));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"ruler.dat"}));
    });
    const std::vector<tagRULER_SETUP> sent = SentRulers();
    ASSERT_EQ(sent.size(), 16u);
    EXPECT_EQ((std::vector<int>{sent[0].x1, sent[0].y1, sent[0].x2, sent[0].y2}),
              (std::vector<int>{-10, -10, -10, -10}));
    EXPECT_EQ(sent[0].drawLive, 1);
    EXPECT_EQ(sent[0].start, 0.0f);
    EXPECT_EQ(sent[0].end, 0.0f);
    EXPECT_EQ(sent[0].division, 0.0f);
}

TEST_F(RulerPageTest, OlderSiteNeverGetsTheStaleLocalFile) {
    PutRulers();
    ConnectWithCameras("4.120 Patch1");
    // A copy left in the site folder by an earlier visit.
    std::ofstream(siteFolder / "ruler.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(rulers), 640);
    RunSheet([&](Page& page) {
        EXPECT_FALSE(page.IsFileOwned());
        EXPECT_TRUE(page.GetTool().IsTooShort()); // the reset rulers, not the stale file
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, Page::IDC_SETUP));
        EXPECT_TRUE(UploadedNames().empty());
    });
}

} // namespace
