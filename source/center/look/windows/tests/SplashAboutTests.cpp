// The splash logo (which file it shows, one at a time, two seconds, gone with its owner) and the
// About box (texts per variant and lite edition, the warning layout, only the button closes it).
#include "source/center/look/windows/AboutDlg.h"
#include "source/center/look/windows/SplashLogoWnd.h"

#include "LookTestSupport.h"
#include "platform/imaging/DibEx.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Keys.h"
#include "platform/ui/WinApp.h"
#include "source/center/look/SkinInfo.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QBuffer>
#include <QImage>

#include <memory>
#include <string>
#include <vector>

namespace {

using look_test::Count;

// The two logos differ in colour and in size, so the pixels and the window's rectangle each tell
// which file was loaded.
constexpr COLORREF kFirstLogo = RGB(200, 30, 30);
constexpr COLORREF kSecondLogo = RGB(30, 160, 60);

// A main window that counts its paints.
class PaintCounter : public CWnd {
public:
    // Runs on from the creation of the window, so a test compares two readings instead of
    // expecting a fixed number.
    int paints = 0;
    void OnPaint() override {
        ++paints;
        CWnd::OnPaint();
    }
};

class SplashTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The switch is static and outlives a test, so each test starts with it on and TearDown
        // turns it off again.
        CSplashLogoWnd::EnableSplash(true);
        imageDir = (station.Root() / "image").string();
        // 800 by 600 at (100, 50), which puts the centre at (500, 350); the centring checks rest
        // on this rectangle.
        ASSERT_TRUE(
            owner.Create(nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(100, 50, 900, 650), nullptr, 0));
    }
    void TearDown() override {
        // Cleared first, so the application never points at a window that is being destroyed. The
        // check for a remaining splash comes after the owner has gone, because a splash still up
        // at the end of a test is expected to go with it.
        app.m_pMainWnd = nullptr;
        if (owner.m_hWnd)
            owner.DestroyWindow();
        EXPECT_EQ(CSplashLogoWnd::GetSplash(), nullptr);
        CSplashLogoWnd::EnableSplash(false);
        UiTest::TearDown();
    }
    // A logo file of the image folder: one colour, its own size.
    void WriteLogo(const char* name, int width, int height, COLORREF colour) {
        QImage picture(width, height, QImage::Format_RGB888);
        // A COLORREF keeps red in its lowest byte and Qt's packed colour keeps blue there, so the
        // channels are passed one by one; the raw value would swap red and blue.
        picture.fill(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        // BMP keeps the pixels exactly, which lets the tests count them by exact colour.
        const std::string bytes = [&] {
            QByteArray data;
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "BMP");
            return data.toStdString();
        }();
        station.WriteFile(std::string("image/") + name, bytes);
    }
    // Needs a splash that is up, since the pointer is used unchecked.
    CRect SplashRect() {
        CRect r;
        CSplashLogoWnd::GetSplash()->GetWindowRect(&r);
        return r;
    }

    testing_support::TempStation station;
    std::string imageDir;
    CWinApp app{"dizude"};
    // Declared last and so destroyed first, while the application object and the station still
    // exist.
    PaintCounter owner;
};

// Walks through both files, the second alone and neither. With both present the first wins; with
// neither, ShowSplash must leave no window behind.
TEST_F(SplashTest, ShowsTheFirstLogoFileThereIs) {
    struct Case {
        bool first;
        bool second;
        // Zero can stand for "no splash" because neither logo colour is black.
        COLORREF shown; // 0: no splash
        CSize size;
    };
    const Case cases[] = {
        {true, true, kFirstLogo, CSize(200, 100)},
        {false, true, kSecondLogo, CSize(240, 120)},
        {false, false, 0, CSize(0, 0)},
    };
    for (const Case& c : cases) {
        // Takes away the logos of the case before. The last case writes none, so it runs without
        // the image folder itself.
        std::filesystem::remove_all(imageDir);
        if (c.first)
            WriteLogo("RX9Logo.bmp", 200, 100, kFirstLogo); // found whatever the case of its name
        if (c.second)
            WriteLogo("ZTLogo.Bmp", 240, 120, kSecondLogo);
        CSplashLogoWnd::ShowSplash(&owner, imageDir);
        CSplashLogoWnd* splash = CSplashLogoWnd::GetSplash();
        if (!c.shown) {
            EXPECT_EQ(splash, nullptr) << "no logo, no splash";
            continue;
        }
        ASSERT_NE(splash, nullptr);
        EXPECT_TRUE(splash->IsWindowVisible());
        const CRect r = SplashRect();
        EXPECT_EQ(r.Size(), c.size);
        // The centre is (500, 350), so a 200 by 100 logo belongs at about (400, 300) to (600,
        // 400). One pixel of tolerance allows for rounding.
        const CPoint middle = CRect(100, 50, 900, 650).CenterPoint();
        EXPECT_NEAR(r.CenterPoint().x, middle.x, 1) << "centred on its owner";
        EXPECT_NEAR(r.CenterPoint().y, middle.y, 1) << "centred on its owner";
        const QImage shown = testing_ui::Grab(*splash);
        const CRect whole(0, 0, c.size.cx, c.size.cy);
        // For the first logo this is 200 * 100 = 20000 pixels; a border, a scaled edge or an
        // uncovered strip would lower the count.
        EXPECT_EQ(Count(shown, whole, c.shown), c.size.cx * c.size.cy) << "the whole picture";
        // Ends this splash before the next case, because a call made while one is up would not
        // load the other logo.
        testing_ui::AdvanceTime(CSplashLogoWnd::kShowMs);
        EXPECT_EQ(CSplashLogoWnd::GetSplash(), nullptr);
    }
}

// The steps add up to 1500 + 499 + 1 = 2000 ms from the first call. The second call falls at 1500
// ms, so a restarted timer would keep the splash up until 3500 ms.
TEST_F(SplashTest, LastsTwoSecondsWhateverASecondCallDoesThenRepaintsTheMainWindow) {
    WriteLogo("ZTLogo.Bmp", 240, 120, kSecondLogo);
    app.m_pMainWnd = &owner;
    CSplashLogoWnd::ShowSplash(&owner, imageDir);
    CSplashLogoWnd* splash = CSplashLogoWnd::GetSplash();
    ASSERT_NE(splash, nullptr);
    const HWND hwnd = splash->m_hWnd;

    testing_ui::AdvanceTime(1500);
    // The preferred logo appears only now and has another size, so a second call that loaded it
    // would show up as 200 by 100 instead of 240 by 120.
    WriteLogo("RX9Logo.Bmp", 200, 100, kFirstLogo);
    CSplashLogoWnd::ShowSplash(&owner, imageDir);
    EXPECT_EQ(CSplashLogoWnd::GetSplash(), splash) << "a second call changes nothing";
    EXPECT_EQ(splash->m_hWnd, hwnd);
    EXPECT_EQ(SplashRect().Size(), CSize(240, 120));

    // Handles waiting paints before the count is read, so that a later increase comes from the end
    // of the splash.
    testing_ui::ProcessEvents();
    const int paintsBefore = owner.paints;
    testing_ui::AdvanceTime(499);
    EXPECT_EQ(CSplashLogoWnd::GetSplash(), splash) << "the second call did not start the time again";
    testing_ui::AdvanceTime(1);
    EXPECT_EQ(CSplashLogoWnd::GetSplash(), nullptr) << "gone two seconds after the first call";
    EXPECT_GT(owner.paints, paintsBefore) << "the main window is repainted at once";
}

// Until the program's start enables it, no splash comes up, logo or not.
TEST_F(SplashTest, ShowsNothingUntilEnabled) {
    WriteLogo("RX9Logo.Bmp", 200, 100, kFirstLogo);
    // Undoes what SetUp switched on. The logo file is there, so only the switch can hold the
    // splash back.
    CSplashLogoWnd::EnableSplash(false);
    CSplashLogoWnd::ShowSplash(&owner, imageDir);
    EXPECT_EQ(CSplashLogoWnd::GetSplash(), nullptr);
    CSplashLogoWnd::EnableSplash(true);
    CSplashLogoWnd::ShowSplash(&owner, imageDir);
    EXPECT_NE(CSplashLogoWnd::GetSplash(), nullptr);
    testing_ui::AdvanceTime(CSplashLogoWnd::kShowMs);
}

// The owner is destroyed halfway through the two seconds, and the splash must go at that moment
// and not at its timeout.
TEST_F(SplashTest, EndsWithAnOwnerThatGoesFirst) {
    WriteLogo("ZTLogo.Bmp", 240, 120, kSecondLogo);
    app.m_pMainWnd = &owner;
    CSplashLogoWnd::ShowSplash(&owner, imageDir);
    ASSERT_NE(CSplashLogoWnd::GetSplash(), nullptr);
    testing_ui::AdvanceTime(1000);
    app.m_pMainWnd = nullptr;
    owner.DestroyWindow();
    EXPECT_EQ(CSplashLogoWnd::GetSplash(), nullptr) << "the splash went with its owner";
    // 1000 + 2000 ms passes the time at which the first splash would have ended, so a timer left
    // behind would fire within this step.
    testing_ui::AdvanceTime(2000); // its timer went with it
    // A new main window can show a splash again.
    ASSERT_TRUE(owner.Create(nullptr, "main", WS_POPUP | WS_VISIBLE, CRect(100, 50, 900, 650), nullptr, 0));
    CSplashLogoWnd::ShowSplash(&owner, imageDir);
    EXPECT_NE(CSplashLogoWnd::GetSplash(), nullptr);
    testing_ui::AdvanceTime(CSplashLogoWnd::kShowMs);
}

class AboutTest : public testing_ui::UiTest {
protected:
    void TearDown() override {
        // The tests point this global at a skin owned by their loop, which has been freed by now;
        // it must not dangle into the base teardown or the next test.
        g_pSkinInfo = nullptr;
        UiTest::TearDown();
    }
    // Answers a marker for a missing control, so that "not in this variant" differs from "there
    // but empty".
    std::string Text(CWnd& dlg, int id) {
        CWnd* control = dlg.GetDlgItem(id);
        if (!control)
            return "<none>";
        std::string text;
        control->GetWindowText(text);
        return text;
    }
};

// Opens the box once per case, collects its texts while it is open and compares them after it has
// closed.
TEST_F(AboutTest, TextsFollowTheVariantAndTheLiteEdition) {
    struct Case {
        int oem;
        bool lite;
        const char* version;
        const char* button;
        bool agreement;
        // Null leaves the label unchecked, as for variant 202 in its lite edition, which has
        // neither an agreement nor an expected warning here.
        const char* firstWarning; // label 3122 of a warning variant
    };
    const Case cases[] = {
        {0, false, "V5.01", "I Accept", true, nullptr},
        {201, false, "V5.01", "OK", false,
         "Warning: this computer program is protected by copyright law and"},
        {202, false, "Y-Series 2.10", "OK", false,
         "Warning: this computer program is protected by copyright law and"},
        {202, true, "Nova Lite - 3.0", "OK", false, nullptr},
        {203, false, "V5.01", "I Accept", true, nullptr},
        {204, true, "Nova Lite - 3.0", "I Accept", true, nullptr},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CSkinInfo> skin = CreateSkinInfo(c.oem);
        ASSERT_TRUE(skin);
        // Set before the dialog is built. The skin is declared ahead of the dialog, so it also
        // outlives it.
        g_pSkinInfo = skin.get();
        CAboutDlg dlg(nullptr, c.oem, c.lite);
        std::string seenCopyright, seenAgreement, seenTitle, seenCaption, seenVersion, seenButton,
            seenWarning;
        // Must be set up before DoModal, which returns only when the box has closed. The texts go
        // into strings outside the callback because the controls can be read only while the box
        // exists.
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            w.GetWindowText(seenCaption);
            seenTitle = Text(w, CAboutDlg::IDC_TITLE);
            seenVersion = Text(w, CAboutDlg::IDC_VERSION);
            seenCopyright = Text(w, CAboutDlg::IDC_COPYRIGHT);
            seenButton = Text(w, IDOK);
            seenAgreement = Text(w, CAboutDlg::IDC_AGREEMENT);
            seenWarning = Text(w, CAboutDlg::IDC_WARNING_FIRST);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        const std::string title = skin->GetProductTitle();
        EXPECT_EQ(seenCaption, title) << c.oem;
        EXPECT_EQ(seenTitle, title) << c.oem;
        EXPECT_EQ(seenVersion, std::string("Version : ") + c.version) << c.oem << " lite " << c.lite;
        EXPECT_EQ(seenButton, c.button) << c.oem;
        // Searches instead of comparing, since the line holds more than the company's name.
        EXPECT_NE(seenCopyright.find(skin->GetCompanyName()), std::string::npos)
            << c.oem << ": the variant's own line, " << seenCopyright;
        if (c.agreement) {
            EXPECT_NE(seenAgreement.find("LICENCE AGREEMENT"), std::string::npos) << c.oem;
            EXPECT_NE(seenAgreement.find("5. LIMITATION"), std::string::npos) << c.oem << ": every section";
            EXPECT_NE(seenAgreement.find("accept its terms"), std::string::npos) << c.oem;
        } else {
            // The control itself must be missing, not merely empty.
            EXPECT_EQ(seenAgreement, "<none>") << c.oem;
        }
        if (c.firstWarning) {
            EXPECT_EQ(seenWarning, c.firstWarning) << c.oem;
        }
    }
}

TEST_F(AboutTest, WarningVariantsMoveTheBoxAndItsLabels) {
    struct Case {
        int oem;
        int height;
        CPoint button;
        // A negative x is the mark that the else branch below tests for.
        CPoint line3126; // (-1, -1): left at its template place
    };
    const Case cases[] = {{201, 223, CPoint(182, 169), CPoint(-1, -1)},
                          {202, 243, CPoint(182, 169), CPoint(21, 146)}};
    for (const Case& c : cases) {
        std::unique_ptr<CSkinInfo> skin = CreateSkinInfo(c.oem);
        g_pSkinInfo = skin.get();
        CAboutDlg dlg(nullptr, c.oem, false);
        CRect box, button, title, line, template3126;
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            w.GetWindowRect(&box);
            // GetWindowRect answers in screen coordinates; converting them to the dialog's client
            // area makes the places independent of where the box stands.
            auto place = [&](int id) {
                CRect r;
                w.GetDlgItem(id)->GetWindowRect(&r);
                w.ScreenToClient(&r);
                return r;
            };
            button = place(IDOK);
            title = place(CAboutDlg::IDC_TITLE);
            line = place(3126);
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        // Placed by its variant, not centred. The place and size asked for are the window's; a
        // window already shown (variant 202) may add its frame's border around them.
        EXPECT_NEAR(box.left, 292, 2) << c.oem;
        EXPECT_NEAR(box.top, 272, 2) << c.oem;
        EXPECT_NEAR(box.Width(), 440, 4) << c.oem;
        // The two variants differ by 20 in height (223 and 243), so a tolerance of 4 still tells
        // them apart.
        EXPECT_NEAR(box.Height(), c.height, 4) << c.oem;
        // Compared exactly, unlike the box, because client coordinates do not shift with the
        // frame's border.
        EXPECT_EQ(button.TopLeft(), c.button) << c.oem;
        EXPECT_EQ(title.TopLeft(), CPoint(30, 13)) << c.oem;
        if (c.line3126.x >= 0) {
            EXPECT_EQ(line.TopLeft(), c.line3126) << c.oem;
        } else {
            // The template place is not spelled out; the label only must not stand where variant
            // 202 moves it.
            EXPECT_NE(line.TopLeft(), CPoint(21, 146)) << c.oem;
        }
    }
}

TEST_F(AboutTest, EscapeAndReturnKeepItOpenAndTheButtonClosesIt) {
    // Variant 0 has the agreement box and 201 has not, so the keys are tried on both layouts.
    for (int oem : {0, 201}) {
        std::unique_ptr<CSkinInfo> skin = CreateSkinInfo(oem);
        g_pSkinInfo = skin.get();
        // A run the keys did not end answers the script's own mark.
        constexpr int kNotEnded = 77;
        CAboutDlg keys(nullptr, oem, false);
        prompter.AnswerModal(kNotEnded, [&](CWnd& w) {
            w.ShowWindow(SW_SHOW);
            CWnd* button = w.GetDlgItem(IDOK);
            // A failure here leaves only this callback, not the whole test.
            ASSERT_NE(button, nullptr);
            // On the dialog, on its default button and on the agreement box alike.
            std::vector<CWnd*> targets{&w, button};
            if (CWnd* agreement = w.GetDlgItem(CAboutDlg::IDC_AGREEMENT))
                targets.push_back(agreement);
            for (CWnd* target : targets) {
                // Each control gets the focus before the keys, since the focused control may
                // handle Escape or Return in its own way.
                target->SetFocus();
                testing_ui::PressKey(*target, Qt::Key_Escape);
                testing_ui::PressKey(*target, Qt::Key_Return);
            }
            // Lets a close that a key has posted take effect before the callback returns and the
            // script gives its own answer.
            testing_ui::ProcessEvents();
        });
        // 77 is neither IDOK nor IDCANCEL, so the result shows whether the script or a key ended
        // the box.
        EXPECT_EQ(keys.DoModal(), kNotEnded) << oem << ": neither Escape nor Return ended it";

        CAboutDlg click(nullptr, oem, false);
        // The same fallback serves the opposite check: a click without effect would make DoModal
        // answer 77 instead of IDOK.
        prompter.AnswerModal(kNotEnded, [&](CWnd& w) { testing_ui::ClickControl(w, IDOK); });
        EXPECT_EQ(click.DoModal(), IDOK) << oem << ": the button ends it";
    }
}

} // namespace
