// The kit the templates share: captions from the string table onto controls by id, template rows
// joined from row groups, and the camera buttons made from their grid.
#include "platform/ui/DialogKit.h"

#include "platform/strings/ResString.h"
#include "platform/ui/Dialog.h"
#include "testing/ScopedEnv.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QImage>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Checks the dialog helpers partly while compiling and partly on live windows. Static assertions
// cover the joining of template rows and the number texts, so a mistake there stops the build. The
// fixture writes a small string table to a temporary folder and points the string lookup at it,
// and a dialog built from the joined rows then takes its captions from that table. The camera
// button test needs no window and compares the generated rows with the grid arithmetic.
constexpr int kFound = 1001;
constexpr int kLacking = 1002;
constexpr int kOther = 1003;
constexpr int kAbsent = 1099; // no such control
constexpr uint32_t IDS_FOUND = 40001;
constexpr uint32_t IDS_LACKING = 40002; // not in the table
constexpr uint32_t IDS_ABSENT = 40003;

constexpr ui::DlgItem kLabels[] = {
    {ui::Ctl::Static, kFound, 10, 10, 100, 10, "found", WS_VISIBLE},
    {ui::Ctl::Static, kLacking, 10, 25, 100, 10, "template text", WS_VISIBLE},
};
// A std::array beside the plain array above, so JoinRows is tried with both kinds of group.
constexpr std::array<ui::DlgItem, 1> kTail = {
    {{ui::Ctl::Static, kOther, 10, 40, 100, 10, "other", WS_VISIBLE}}};
constexpr auto kItems = ui::JoinRows(kLabels, kTail);
static_assert(kItems.size() == 3 && kItems[1].id == kLacking && kItems[2].id == kOther);
constexpr auto kThreeGroups = ui::JoinRows(kTail, kLabels, kTail);
// Sizes add up as 1 + 2 + 1 = 4. The group passed twice appears twice, so repeated ids are neither
// merged nor dropped.
static_assert(kThreeGroups.size() == 4 && kThreeGroups[0].id == kOther && kThreeGroups[1].id == kFound &&
              kThreeGroups[2].id == kLacking && kThreeGroups[3].id == kOther);
constexpr ui::DlgTemplate kTemplate{500, 0, 0, 130, 60, "Kit", WS_POPUP | WS_CAPTION, nullptr, 0, kItems};

// The id without a control stands in the middle, so the entry after it shows that a missing
// control does not end the run.
constexpr ui::Caption kCaptions[] = {{kFound, IDS_FOUND}, {kAbsent, IDS_ABSENT}, {kLacking, IDS_LACKING}};

// Each number text reads as its place in the table, counted from 1: none skipped, none repeated.
constexpr bool NumberTextsCountUp() {
    for (std::size_t i = 0; i < ui::kNumberTexts.size(); ++i) {
        // Decimal digits are gathered from the left: at index 11 the text "12" gives 1, then 12,
        // which equals i + 1. An empty text gives 0 and fails at any index.
        std::size_t value = 0;
        for (const char* c = ui::kNumberTexts[i]; *c; ++c)
            value = value * 10 + static_cast<std::size_t>(*c - '0');
        if (value != i + 1)
            return false;
    }
    return true;
}
static_assert(NumberTextsCountUp());

// Pixels of the control's grab much darker than its face: the strokes of its text.
int DarkPixels(CWnd& control) {
    const QImage image = testing_ui::Grab(control);
    int n = 0;
    // Each comparison adds 1 for a grey level below 100 and 0 otherwise.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qGray(image.pixel(x, y)) < 100;
    return n;
}

class DialogKitTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        testing_ui::UiTest::SetUp();
        std::filesystem::create_directories(m_folder);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the folder is put to use. Each line is an id, a tab and the text; 40002 is left out to
        // be the missing string.
        std::ofstream(m_folder / "en.txt") << "40001\tFrom the table\n40003\tNo control\n";
        SetStringTableFolder(m_folder);
    }
    void TearDown() override {
        // The lookup is taken off the folder before the folder is deleted.
        SetStringTableFolder({});
        std::filesystem::remove_all(m_folder);
        testing_ui::UiTest::TearDown();
    }

private:
    // The locale is fixed to English to go with the en.txt written in SetUp. LC_ALL is handled too
    // because it outranks LANG in the usual locale rules.
    testing_support::ScopedEnv m_lang{"LANG", "en_US.UTF-8"};
    testing_support::ScopedEnv m_lcAll{"LC_ALL", std::nullopt};
    // The process id keeps test processes running side by side out of each other's folders.
    std::filesystem::path m_folder =
        std::filesystem::temp_directory_path() / ("dz-dialogkit-" + std::to_string(getpid()));
};

} // namespace

TEST_F(DialogKitTest, CaptionsComeFromTheStringTableByControlId) {
    struct Case {
        ui::MissingText missing;
        const char* lackingText; // the text the control whose string is missing ends with
    };
    for (const Case& c :
         {Case{ui::MissingText::Clear, ""}, Case{ui::MissingText::KeepTemplate, "template text"}}) {
        SCOPED_TRACE(c.lackingText);
        // A new dialog for each case, so a label emptied in the Clear pass cannot affect the
        // KeepTemplate pass.
        CDialog dlg(kTemplate);
        ASSERT_TRUE(dlg.Create(nullptr));
        // The template has no WS_VISIBLE, so the dialog is shown explicitly before its controls
        // are grabbed.
        dlg.ShowWindow(SW_SHOW);
        ui::ApplyCaptions(dlg, kCaptions, c.missing);
        EXPECT_EQ(dlg.GetDlgItemText(kFound), "From the table");
        // Id 40002 has no string, so the mode alone decides: Clear empties the label and
        // KeepTemplate leaves the template text.
        EXPECT_EQ(dlg.GetDlgItemText(kLacking), c.lackingText);
        EXPECT_EQ(dlg.GetDlgItemText(kOther), "other") << "a control the table does not name keeps its text";
        EXPECT_GT(DarkPixels(*dlg.GetDlgItem(kFound)), 20);
        if (*c.lackingText)
            EXPECT_GT(DarkPixels(*dlg.GetDlgItem(kLacking)), 20);
        else
            EXPECT_EQ(DarkPixels(*dlg.GetDlgItem(kLacking)), 0) << "the emptied label shows nothing";
        dlg.DestroyWindow();
    }
}

TEST(CameraButtons, EachButtonLiesWhereItsGridPutsIt) {
    // Lines of eight across, and columns of eight down, as the windows write them.
    constexpr ui::ButtonGrid across{.x = 10,
                                    .y = 200,
                                    .cx = 14,
                                    .cy = 15,
                                    .perLine = 8,
                                    .stepX = 16,
                                    .stepY = 0,
                                    .lineX = 0,
                                    .lineY = 20};
    constexpr ui::ButtonGrid down{.x = 255,
                                  .y = 10,
                                  .cx = 12,
                                  .cy = 17,
                                  .perLine = 8,
                                  .stepX = 0,
                                  .stepY = 19,
                                  .lineX = 14,
                                  .lineY = 0};
    // Without a text argument the buttons are labelled with their numbers; with one, as in the
    // next line, they all carry that text.
    constexpr auto numbered = ui::CameraButtons(700, across, WS_VISIBLE | WS_TABSTOP);
    constexpr auto named = ui::CameraButtons(800, down, WS_TABSTOP, "Camera");
    for (int n = 0; n < static_cast<int>(ui::kCameraButtons); ++n) {
        SCOPED_TRACE(n);
        const ui::DlgItem& a = numbered[static_cast<std::size_t>(n)];
        EXPECT_EQ(a.kind, ui::Ctl::Button);
        EXPECT_EQ(a.id, 700 + n);
        // The remainder gives the place within a line and the quotient the line. Button n = 10 is
        // third in the second line: x = 10 + 16 * 2 = 42, y = 200 + 20 * 1 = 220.
        EXPECT_EQ(a.x, 10 + 16 * (n % 8));
        EXPECT_EQ(a.y, 200 + 20 * (n / 8));
        EXPECT_EQ(a.cx, 14);
        EXPECT_EQ(a.cy, 15);
        // Ids count from 0 but labels from 1, so id 710 reads "11".
        EXPECT_STREQ(a.text, std::to_string(n + 1).c_str());
        EXPECT_EQ(a.style, static_cast<DWORD>(WS_VISIBLE | WS_TABSTOP));
        const ui::DlgItem& d = named[static_cast<std::size_t>(n)];
        EXPECT_EQ(d.id, 800 + n);
        // Here the roles swap, as a line runs downwards: n = 10 lies at x = 255 + 14 * 1 = 269, y
        // = 10 + 19 * 2 = 48.
        EXPECT_EQ(d.x, 255 + 14 * (n / 8));
        EXPECT_EQ(d.y, 10 + 19 * (n % 8));
        EXPECT_EQ(d.cx, 12);
        EXPECT_EQ(d.cy, 17);
        EXPECT_STREQ(d.text, "Camera");
        EXPECT_EQ(d.style, static_cast<DWORD>(WS_TABSTOP));
    }
}
