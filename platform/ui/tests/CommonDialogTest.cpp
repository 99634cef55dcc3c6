// The common dialogs through the prompter: file open and save (filter, default extension, the
// checks their flags ask for) and printing: the print dialog, a printer context that tells its page
// and prints pages into a PDF file when no printer is chosen.
#include "platform/ui/Brush.h"
#include "platform/ui/DC.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/PrintDialog.h"
#include "testing/TempStation.h"
#include "testing/ui/UiTest.h"

#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

using testing_support::TempStation;

// File and print dialogs run without a user: each test queues answers in the prompter, calls
// DoModal, and then checks both the dialog's results and the requests the prompter recorded. One
// DoModal may use up several answers, since a refused file name brings a message box and then the
// file question again. The print test goes on from the dialog to its printer context, draws pages
// and reads the finished PDF back. Files live in the temporary station folder.
class CommonDialogTest : public testing_ui::UiTest {
protected:
    // Only builds the path; the file need not exist, which the tests of missing files rely on.
    std::string In(const char* name) const { return (station.Root() / name).string(); }
    TempStation station;
};

TEST_F(CommonDialogTest, FiltersAreReadInTheClassLibrarysForm) {
    struct Case {
        const char* filter;
        std::vector<std::pair<std::string, std::string>> pairs;
    };
    const Case cases[] = {
        {"txt file(*.txt)|*.txt||", {{"txt file(*.txt)", "*.txt"}}},
        {"Pictures|*.bmp;*.jpg|All files|*.*||", {{"Pictures", "*.bmp;*.jpg"}, {"All files", "*.*"}}},
        {"", {}},
        {nullptr, {}},
    };
    // The double bar at the end closes the list and adds no empty pair; an empty or null filter
    // gives an empty list.
    for (const Case& c : cases)
        EXPECT_EQ(ui::ParseFileFilter(c.filter), c.pairs) << (c.filter ? c.filter : "null");
}

TEST_F(CommonDialogTest, ASaveDialogAddsItsDefaultExtensionAndTellsThePartsOfThePath) {
    prompter.AnswerFile(IDOK, In("day log"));
    CFileDialog dlg(FALSE, "txt", nullptr, OFN_HIDEREADONLY, "txt file(*.txt)|*.txt||");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The answer had no extension, so "day log" becomes "day log.txt", and the name, title and
    // extension below are all taken from that completed path.
    EXPECT_EQ(dlg.GetPathName(), In("day log.txt"));
    EXPECT_EQ(dlg.GetFileName(), "day log.txt");
    EXPECT_EQ(dlg.GetFileExt(), "txt");
    EXPECT_EQ(dlg.GetFileTitle(), "day log");
    EXPECT_EQ(dlg.GetFolderPath(), station.Root().string());
    ASSERT_EQ(prompter.Files().size(), 1u);
    const ui::FileRequest& asked = prompter.Files()[0];
    EXPECT_FALSE(asked.open);
    EXPECT_EQ(asked.defaultExtension, "txt");
    EXPECT_EQ(asked.filters,
              (std::vector<std::pair<std::string, std::string>>{{"txt file(*.txt)", "*.txt"}}));

    // A name with an extension of its own keeps it.
    prompter.AnswerFile(IDOK, In("day.log"));
    // The same dialog object runs again, and its parts must follow the new answer: "day.log"
    // already has an extension, so "txt" is not added.
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetFileExt(), "log");
}

TEST_F(CommonDialogTest, AnOpenDialogAsksAgainUntilTheFileExists) {
    const std::string wav = station.WriteFile("WAV/alarm.wav", "RIFF").string();
    const std::string folder = (station.Root() / "WAV").string();
    // The answers are used up in this order within a single DoModal: a missing name in a real
    // folder, its message box, a name in a missing folder, its message box, then the file that
    // exists.
    prompter.AnswerFile(IDOK, In("WAV/missing.wav"));
    prompter.AnswerMessageBox(IDOK); // "File not found"
    prompter.AnswerFile(IDOK, In("nowhere/alarm.wav"));
    prompter.AnswerMessageBox(IDOK); // "Path does not exist"
    prompter.AnswerFile(IDOK, wav);
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                    "WAV file(*.wav)|*.wav||");
    // The structure keeps only the pointer, so the string must outlive DoModal.
    dlg.m_ofn.lpstrInitialDir = folder.c_str();
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), wav);
    // Three file questions and two message boxes came from one DoModal, one box for each refused
    // name.
    ASSERT_EQ(prompter.Files().size(), 3u);
    EXPECT_TRUE(prompter.Files()[0].open);
    EXPECT_EQ(prompter.Files()[0].folder, folder);
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_NE(prompter.Boxes()[0].text.find("File not found"), std::string::npos);
    EXPECT_NE(prompter.Boxes()[1].text.find("Path does not exist"), std::string::npos);

    prompter.AnswerFile(IDCANCEL);
    CFileDialog cancelled(TRUE);
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
    EXPECT_EQ(cancelled.GetPathName(), "");
}

TEST_F(CommonDialogTest, ReplacingAFileIsAskedWhenTheFlagsSaySo) {
    const std::string existing = station.WriteFile("log.txt", "old").string();
    prompter.AnswerFile(IDOK, existing);
    // No to replacing brings the file question back instead of ending the dialog, so the cancel
    // queued next is what DoModal answers.
    prompter.AnswerMessageBox(IDNO);
    prompter.AnswerFile(IDCANCEL);
    CFileDialog dlg(FALSE, "txt", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "txt file(*.txt)|*.txt||");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].type, MB_YESNO | MB_ICONEXCLAMATION);

    prompter.AnswerFile(IDOK, existing);
    prompter.AnswerMessageBox(IDYES);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), existing);

    prompter.AnswerFile(IDOK, existing);
    CFileDialog quiet(FALSE, "txt", nullptr, OFN_HIDEREADONLY, "txt file(*.txt)|*.txt||");
    EXPECT_EQ(quiet.DoModal(), IDOK) << "without the flag nobody is asked";
    // The count is still the two boxes of the first dialog, so the quiet one added none.
    EXPECT_EQ(prompter.Boxes().size(), 2u);
}

// A file that cannot be opened reads as an empty string, which is why the caller checks the size
// before it takes the first five bytes.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pages of a PDF file: its page objects ("/Type /Page", not the "/Type /Pages" tree).
int PdfPages(const std::string& pdf) {
    // The lookahead turns down "/Pages", and the white space may be absent, so "/Type/Page" counts
    // too. The search runs over the raw bytes and would miss page objects kept in a compressed
    // stream.
    const std::regex page("/Type\\s*/Page(?![s])");
    return static_cast<int>(
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()));
}

TEST_F(CommonDialogTest, APrintAnsweredByThePrompterGivesAPdfOfItsPages) {
    struct Case {
        bool landscape;
        int pages;
    };
    for (const Case& c : {Case{false, 1}, Case{true, 2}}) {
        const std::string pdf = In(c.landscape ? "landscape.pdf" : "portrait.pdf");
        prompter.AnswerPrint(IDOK, pdf, c.landscape);
        CPrintDialog dlg(FALSE);
        ASSERT_EQ(dlg.DoModal(), IDOK);
        // These are the flags the dialog passes on when its caller names none.
        EXPECT_EQ(prompter.Prints().back(),
                  PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION);
        ASSERT_NE(dlg.GetDevMode(), nullptr);
        EXPECT_EQ(dlg.GetDevMode()->dmOrientation, c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT);
        EXPECT_EQ(dlg.GetOutputFile(), pdf);

        CDC dc;
        ASSERT_TRUE(dc.Attach(dlg.GetPrinterDC()));
        const int x = dc.GetDeviceCaps(HORZRES), y = dc.GetDeviceCaps(VERTRES);
        EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), ui::kPrintDpi);
        // A printable area of a paper page (A4 or Letter) at the resolution.
        const double inchesWide = static_cast<double>(c.landscape ? y : x) / ui::kPrintDpi;
        // A4 is about 8.27 inches wide and Letter 8.5. Less the margins, the paper's short side
        // falls between these bounds; in landscape that side is the height.
        EXPECT_GT(inchesWide, 7.0);
        EXPECT_LT(inchesWide, 8.6);
        EXPECT_EQ(x > y, c.landscape);
        // StartPage works only between StartDoc and EndDoc, so the same call succeeds in the loop
        // below.
        EXPECT_EQ(dc.StartPage(), 0) << "no page before the document";

        EXPECT_GT(dc.StartDoc("Printing Image..."), 0);
        for (int page = 0; page < c.pages; ++page) {
            ASSERT_GT(dc.StartPage(), 0);
            dc.SetStretchBltMode(COLORONCOLOR);
            // A centred bar with a fifth of the width free on each side: for x = 5000 it starts at
            // 1000 and is 3000 wide. For y = 7000 it runs from 630 to 700.
            dc.FillSolidRect(x * 20 / 100, y * 10 / 100 - y / 100, x - 2 * (x * 20 / 100), y / 100,
                             RGB(0, 0, 255));
            // Two rows of four pixels at three bytes each take 24 bytes, and four more are spare.
            // A row of 12 bytes is already a multiple of four, so it needs no padding.
            const uint8_t pixels[4 * 2 * 3 + 4] = {};
            dc.StretchDib(x / 4, y / 4, x / 2, y / 4, ui::DibView{pixels, 4, 2, 24, false}, 0, 0, 4, 2);
            dc.TextOut(x / 4, y / 2, "SERVER : SITE 1");
            EXPECT_GT(dc.EndPage(), 0);
        }
        EXPECT_GT(dc.EndDoc(), 0);
        EXPECT_TRUE(dc.DeleteDC());
        EXPECT_EQ(dc.EndDoc(), SP_ERROR) << "the context is gone";

        // Read only after EndDoc and DeleteDC, when the file is complete.
        const std::string bytes = ReadAll(pdf);
        ASSERT_GE(bytes.size(), 5u) << pdf;
        EXPECT_EQ(bytes.substr(0, 5), "%PDF-");
        EXPECT_EQ(PdfPages(bytes), c.pages);
    }
}

TEST_F(CommonDialogTest, ACancelledPrintDialogGivesNoPrinter) {
    prompter.AnswerPrint(IDCANCEL);
    CPrintDialog dlg(FALSE);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // After a cancel there is neither a context nor a device mode, so callers must test for null
    // before printing.
    EXPECT_EQ(dlg.GetPrinterDC(), nullptr);
    EXPECT_EQ(dlg.GetDevMode(), nullptr);
    CDC dc;
    // A failed Attach leaves the object without a context, so StartDoc answers SP_ERROR.
    EXPECT_FALSE(dc.Attach(nullptr));
    EXPECT_EQ(dc.StartDoc("nothing"), SP_ERROR);
    EXPECT_FALSE(::DeleteDC(nullptr));
}

} // namespace
