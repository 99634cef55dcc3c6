// The local options sheet driven offscreen by control id on a fresh station: what OK saves (the
// display page always, the others when opened), what Cancel leaves alone, and the files the
// pages write, read back byte for byte.
#include "source/center/look/windows/SetupSheet.h"

#include "platform/base/DriveMap.h"
#include "platform/base/FileLookup.h"
#include "platform/base/LocalMessage.h"
#include "platform/base/Settings.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/TabCtrl.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/AboutDlg.h"
#include "source/center/look/windows/LocalOptionsHost.h"
#include "source/center/look/windows/tests/RecordingOptionsHost.h"
#include "testing/FileSizeLimit.h"
#include "testing/TempStation.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using testing_support::TempStation;

// The main window as the pages see it.
using FakeHost = look_test::RecordingOptionsHost;

// The 68 bytes of an option file.
std::string ConfigBytes(int32_t interval, uint32_t flags, char drive, int32_t saveNow, int32_t saveSearch,
                        int32_t watermark, uint8_t render) {
    // Value-initialised, so each field not set below is zero. The record is compared byte for byte
    // with the saved file, and a stray byte would fail the comparison.
    tagCLIENT_CONFIG rec{};
    rec.nMark = 1;
    rec.nReconnectSec = interval;
    rec.dwFlags = flags;
    rec.bSaveNowScreen = saveNow;
    rec.bSaveSearchData = saveSearch;
    // Only the first character is written; the rest of the field stays zero from the
    // initialisation.
    rec.szSaveDrive[0] = drive;
    rec.bWatermarkProof = watermark;
    rec.bRenderMode = render;
    // Built from pointer and size, because the record is full of zero bytes that would end a plain
    // C string.
    return std::string(reinterpret_cast<const char*>(&rec), sizeof(rec));
}

// The 261 bytes of a sound file: the path from offset 0, zero-padded, and the duration in the last
// byte. For "/wav/old.wav" and 7, bytes 0 to 11 hold the path, 12 to 259 are zero and byte 260 is
// 7. The path is copied without a length check, so it must stay under 260 characters to keep a
// terminating zero.
std::string SoundBytes(const std::string& path, uint8_t seconds) {
    std::string bytes(261, '\0');
    std::memcpy(bytes.data(), path.data(), path.size());
    bytes[260] = static_cast<char>(seconds);
    return bytes;
}

// Each test gets its own station with two drives and three stored files, runs the sheet through
// Run, then compares the files on disk and what the host recorded. Pages are addressed by index: 0
// system, 1 display, 2 modem, 3 other.
class SetupSheetTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        skin = CreateSkinInfo(0);
        // The global is only a borrowed pointer; the fixture's skin member owns the record and
        // must outlive its use.
        g_pSkinInfo = skin.get();
        for (char letter : {'C', 'D'})
            std::filesystem::create_directories(plat::DriveFolder(letter));
        // D becomes a CD-ROM, so the tests see both a fixed drive and one without space figures.
        plat::SetDriveKind('D', plat::DriveKind::CdRom);
        // No modem lines: the pages never wait on a serial device.
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\DialUp", "Modems",
                                  "/dev/no-modem");
        // The starting state the tests build on: interval 60 with nothing switched on and drive C,
        // password start TRUE with sort order 2, and a sound lasting 7 seconds. Several
        // expectations below repeat these values, so changing one here means changing them there.
        station.WriteFile("Data/rx6100cA.cfg", ConfigBytes(60, 0, 'C', 0, 0, 0, 0));
        station.WriteFile("data/A.dat", "41424344\r\nTRUE\r\n2");
        station.WriteFile("Data/Unknown_soundfile.dat", SoundBytes("/wav/old.wav", 7));
    }
    // The global is cleared while skin is still alive: members are destroyed only after TearDown,
    // so nothing is left pointing at a freed record.
    void TearDown() override {
        g_pSkinInfo = nullptr;
        UiTest::TearDown();
    }
    // Runs the sheet as the connect procedure does; action works its controls, and the message
    // boxes it brings up are answered with OK.
    INT_PTR Run(int result, const std::function<void(CSetupSheet&)>& action, int boxes = 0) {
        // The answers are queued before DoModal, which does not return until the sheet has closed.
        // The cast relies on the sheet being the modal window that takes this answer, so an action
        // must not open another modal window ahead of it.
        prompter.AnswerModal(result, [&](CWnd& w) { action(static_cast<CSetupSheet&>(w)); });
        for (int i = 0; i < boxes; ++i)
            prompter.AnswerMessageBox(IDOK);
        CSetupSheet sheet("Setup", nullptr, 1, host, 0, false);
        sheet.SetActivePage(0);
        const INT_PTR answer = sheet.DoModal();
        // Read while the sheet still exists, since the page goes away with it; tests look at the
        // copy in changed after Run returns.
        changed = sheet.GetDisplayPage().IsChanged() != FALSE;
        return answer;
    }
    // The page is dereferenced unchecked, so index must be one of the sheet's four pages, 0 to 3.
    static CWnd& Page(CSetupSheet& sheet, int index) { return *sheet.GetPage(index); }
    // Tests spell the data folder Data, data and DATA, so the name goes through ResolvePath before
    // the file is opened.
    std::string Read(const char* relative) {
        return TempStation::ReadFile(plat::ResolvePath(station.Root() / relative));
    }
    // A snapshot from path to content. Comparing two of them catches a file added, removed or
    // altered. settings.reg is left out, so a settings write does not count as a change.
    std::map<std::string, std::string> AllFiles() {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(station.Root()))
            if (e.is_regular_file() && e.path().filename() != "settings.reg")
                files[e.path().string()] = TempStation::ReadFile(e.path());
        return files;
    }

    // Declared first and therefore destroyed last, after the skin and the host.
    TempStation station;
    std::unique_ptr<CSkinInfo> skin;
    FakeHost host;
    bool changed = false;
};

TEST_F(SetupSheetTest, CaptionTabsAndButtons) {
    Run(IDCANCEL, [&](CSetupSheet& sheet) {
        EXPECT_EQ(sheet.GetWindowText(), "Setup");
        CTabCtrl* tab = sheet.GetTabControl();
        ASSERT_NE(tab, nullptr);
        const char* expected[] = {"About Pentrix Dizude", "Configuration Setup", "Communication Setup",
                                  "Other"};
        for (int i = 0; i < 4; ++i) {
            // GetItem copies the label into this buffer, and cchTextMax bounds the copy.
            char text[64] = {};
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            ASSERT_TRUE(tab->GetItem(i, &item));
            EXPECT_STREQ(text, expected[i]);
        }
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        // False for a button that is missing as well as for one that is hidden, so the two
        // EXPECT_FALSE checks accept either.
        const auto shown = [&](int id) {
            CWnd* button = sheet.GetDlgItem(id);
            return button && (button->GetStyle() & WS_VISIBLE) != 0;
        };
        EXPECT_TRUE(shown(IDOK));
        EXPECT_TRUE(shown(IDCANCEL));
        EXPECT_FALSE(shown(ID_APPLY_NOW));
        EXPECT_FALSE(shown(IDHELP));
    });
    // Each "**" in the pattern is replaced by the title, at the start and at the end alike; a
    // pattern without the mark comes back unchanged and the title goes unused.
    EXPECT_EQ(CSetupSheet::AboutTabText("**-Info **", "X"), "X-Info X");
    EXPECT_EQ(CSetupSheet::AboutTabText("Info", "X"), "Info");
}

TEST_F(SetupSheetTest, OkAfterTheFirstTabOnlyStillSavesTheDisplayPage) {
    // The host's values differ from the stored TRUE and 2, so the FALSE and 1 read back below show
    // that OK writes the main window's state over the file's.
    host.sortOrder = 1;
    host.startWithPassword = 0;
    EXPECT_EQ(Run(IDOK, [&](CSetupSheet& sheet) { testing_ui::ClickControl(sheet, IDOK); }), IDOK);
    EXPECT_TRUE(changed);
    EXPECT_EQ(Read("data/A.dat"), "41424344\r\nFALSE\r\n1");
    EXPECT_EQ(Read("Data/Unknown_soundfile.dat"), SoundBytes("/wav/old.wav", 7));
    // The host was given no sound here; the path and the 7 seconds reach it from the stored file
    // through the display page.
    EXPECT_EQ(host.soundPath, "/wav/old.wav");
    EXPECT_EQ(host.soundSeconds, 7);
    EXPECT_EQ(Read("Data/rx6100cA.cfg"), ConfigBytes(60, 0, 'C', 0, 0, 0, 0));
    EXPECT_EQ(host.calls, std::vector<std::string>{"LoadSiteList"});
    // The modem and other pages were never opened: they saved nothing.
    EXPECT_FALSE(std::filesystem::exists(plat::ResolvePath(station.Root() / "Data/ModemA.cfg")));
    EXPECT_FALSE(std::filesystem::exists(plat::ResolvePath(station.Root() / "DATA/Clockformat.dat")));
    // Still -1 because the modem page did not run its save; the modem tests below see 0 or 1 once
    // that page has been opened.
    EXPECT_EQ(host.lanMode, -1);
}

TEST_F(SetupSheetTest, CancelLeavesEveryFileAsItWas) {
    // Yields 03 00 00 00 followed by 96 bytes of 03: replace turns bytes 1 to 3 into zeros.
    station.WriteFile("Data/ModemA.cfg", std::string(100, '\x03').replace(1, 3, 3, '\0'));
    // The length is given because the literal contains zeros; without it the string would end
    // after one byte.
    station.WriteFile("DATA/Clockformat.dat", std::string("\x02\0\0\0", 4));
    // Taken after the two extra files are written, so they are part of what Cancel has to
    // preserve.
    const auto before = AllFiles();
    EXPECT_EQ(Run(IDCANCEL,
                  [&](CSetupSheet& sheet) {
                      // Every page is opened first, so that Cancel is tried with all of them live
                      // and not just the ones clicked.
                      for (int i = 1; i < 4; ++i)
                          sheet.SetActivePage(i);
                      sheet.SetActivePage(1);
                      testing_ui::ClickControl(Page(sheet, 1), CSetupDisplay::IDC_SENSOR_BAR);
                      testing_ui::ClickControl(Page(sheet, 1), CSetupDisplay::IDC_RGB);
                      testing_ui::ClickControl(Page(sheet, 1), CSetupDisplay::IDC_PLAY_SOUND);
                      sheet.SetActivePage(2);
                      testing_ui::ClickControl(Page(sheet, 2), CSetupModem::IDC_DIAL_UP);
                      testing_ui::ClickControl(sheet, IDCANCEL);
                  }),
              IDCANCEL);
    EXPECT_EQ(AllFiles(), before);
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(host.lanMode, -1);
}

TEST_F(SetupSheetTest, DisplayPageWritesTheOptionFile) {
    struct Case {
        // Stored or typed, an interval under 60 is saved as 60: -5, 0, 59 and the typed 30 all
        // become 60, while 60 and 120 are kept. In flags the control bar is bit 0 and the sensor
        // bar bit 1, so both together give 3.
        int32_t storedInterval;
        const char* typedInterval; // null: as stored
        bool controlBar, sensorBar;
        char drive;
        bool rgb;
        int32_t savedInterval;
        uint32_t flags;
    };
    const Case cases[] = {
        {-5, nullptr, false, false, 'C', false, 60, 0},   {0, nullptr, true, false, 'D', false, 60, 1},
        {59, nullptr, false, true, 'C', true, 60, 2},     {60, nullptr, true, true, 'D', false, 60, 3},
        {120, nullptr, false, false, 'C', false, 120, 0}, {120, "30", false, false, 'C', false, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storedInterval);
        // Rewritten for every case, because the previous OK saved over it. Flags start at 0, so
        // one click on a bar's box switches it on. The 1, 0, 1 for save-now, save-search and
        // watermark have no click below and must come back as they were.
        station.WriteFile("Data/rx6100cA.cfg", ConfigBytes(c.storedInterval, 0, 'C', 1, 0, 1, 0));
        // The host lives across the cases and would otherwise carry the previous case's calls into
        // the comparison.
        host.calls.clear();
        Run(IDOK, [&](CSetupSheet& sheet) {
            sheet.SetActivePage(1);
            CWnd& page = Page(sheet, 1);
            if (c.typedInterval)
                page.SetDlgItemText(CSetupDisplay::IDC_INTERVAL, c.typedInterval);
            if (c.controlBar)
                testing_ui::ClickControl(page, CSetupDisplay::IDC_CONTROL_BAR);
            if (c.sensorBar)
                testing_ui::ClickControl(page, CSetupDisplay::IDC_SENSOR_BAR);
            if (c.rgb)
                testing_ui::ClickControl(page, CSetupDisplay::IDC_RGB);
            auto* drives = static_cast<CComboBoxEx*>(page.GetDlgItem(CSetupDisplay::IDC_DRIVE));
            // A failed ASSERT returns from the lambda only. OK is then not clicked, but the checks
            // after Run still execute.
            ASSERT_EQ(drives->GetCount(), 2);
            // The list holds C and D in that order, so the letter's distance from 'C' is its
            // index: 'D' gives 1.
            drives->SetCurSel(c.drive - 'C');
            testing_ui::ClickControl(sheet, IDOK);
        });
        EXPECT_EQ(Read("Data/rx6100cA.cfg"),
                  ConfigBytes(c.savedInterval, c.flags, c.drive, 1, 0, 1, c.rgb ? 1 : 0));
        EXPECT_EQ(host.config.GetReconnectSec(), c.savedInterval);
        // Another display mode takes the live view's windows down and up once.
        const std::vector<std::string> expected =
            c.rgb ? std::vector<std::string>{"DestroyViewers", "CreateViewers", "LoadSiteList"}
                  : std::vector<std::string>{"LoadSiteList"};
        EXPECT_EQ(host.calls, expected);
    }
}

TEST_F(SetupSheetTest, DisplayPageDrivesSoundAndSortOrder) {
    Run(IDOK, [&](CSetupSheet& sheet) {
        sheet.SetActivePage(1);
        CWnd& page = Page(sheet, 1);
        // The drives with their pictures: C fixed, D a CD-ROM.
        auto* drives = static_cast<CComboBoxEx*>(page.GetDlgItem(CSetupDisplay::IDC_DRIVE));
        COMBOBOXEXITEM item;
        // The mask names the fields GetItem is to fill in; iItem 1 picks the second entry, drive
        // D.
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_LPARAM;
        item.iItem = 1;
        ASSERT_TRUE(drives->GetItem(&item));
        EXPECT_EQ(item.text, "D:\\");
        EXPECT_EQ(item.iImage, 1);
        EXPECT_EQ(item.lParam, 3);
        // C is preselected because the stored option file names it.
        EXPECT_EQ(drives->GetCurSel(), 0);
        EXPECT_EQ(page.GetDlgItemText(CSetupDisplay::IDC_SOUND_PATH), "/wav/old.wav");
        EXPECT_EQ(page.GetDlgItemText(CSetupDisplay::IDC_DURATION_TEXT), "7");
        // Sound off: an empty path and 0, whatever the edit and the slider hold.
        testing_ui::ClickControl(page, CSetupDisplay::IDC_PLAY_SOUND);
        EXPECT_FALSE(page.GetDlgItem(CSetupDisplay::IDC_SOUND_PATH)->IsWindowEnabled());
        testing_ui::ClickControl(page, CSetupDisplay::IDC_DESCENDING);
        testing_ui::ClickControl(sheet, IDOK);
    });
    // The same bytes SoundBytes gives for an empty path and 0 seconds.
    EXPECT_EQ(Read("Data/Unknown_soundfile.dat"), std::string(261, '\0'));
    EXPECT_EQ(host.soundPath, "");
    EXPECT_EQ(host.soundSeconds, 0);
    EXPECT_EQ(host.sortOrder, 1);
    EXPECT_EQ(Read("data/A.dat"), "41424344\r\nTRUE\r\n1");
}

// A sound file cut after its path shows that path; the duration it lacks stays the main window's.
TEST_F(SetupSheetTest, DisplayPageReadsASoundFileCutShortOverTheWindowsSound) {
    // Keeps the 12 path characters and 8 zeros. The duration sits at offset 260, so it is among
    // the 241 bytes cut off.
    station.WriteFile("Data/Unknown_soundfile.dat", SoundBytes("/wav/cut.wav", 0).substr(0, 20));
    // Both values differ from the file's, which tells the sources apart: the path must come from
    // the file and the duration from here.
    host.soundPath = "/wav/held.wav";
    host.soundSeconds = 5;
    Run(IDOK, [&](CSetupSheet& sheet) {
        sheet.SetActivePage(1);
        CWnd& page = Page(sheet, 1);
        EXPECT_EQ(page.GetDlgItemText(CSetupDisplay::IDC_SOUND_PATH), "/wav/cut.wav");
        EXPECT_EQ(page.IsDlgButtonChecked(CSetupDisplay::IDC_PLAY_SOUND), BST_CHECKED);
        EXPECT_EQ(page.GetDlgItemText(CSetupDisplay::IDC_DURATION_TEXT), "5");
        testing_ui::ClickControl(sheet, IDOK);
    });
    EXPECT_EQ(Read("Data/Unknown_soundfile.dat"), SoundBytes("/wav/cut.wav", 5)) << "written whole on OK";
}

TEST_F(SetupSheetTest, DisplayPageBrowsesForTheSoundInTheWavFolder) {
    const std::string chosen = station.WriteFile("WAV/door.wav", "RIFF").string();
    Run(IDOK, [&](CSetupSheet& sheet) {
        sheet.SetActivePage(1);
        // Queued before the click, because the file dialog opens and is answered while the click
        // is being handled.
        prompter.AnswerFile(IDOK, chosen);
        testing_ui::ClickControl(Page(sheet, 1), CSetupDisplay::IDC_BROWSE);
        EXPECT_EQ(Page(sheet, 1).GetDlgItemText(CSetupDisplay::IDC_SOUND_PATH), chosen);
        testing_ui::ClickControl(sheet, IDOK);
    });
    ASSERT_EQ(prompter.Files().size(), 1u);
    const ui::FileRequest& asked = prompter.Files()[0];
    EXPECT_TRUE(asked.open);
    EXPECT_EQ(std::filesystem::path(asked.folder), station.Root() / "WAV");
    EXPECT_NE(asked.flags & OFN_PATHMUSTEXIST, 0u);
    ASSERT_EQ(asked.filters.size(), 1u);
    EXPECT_EQ(asked.filters[0].second, "*.wav");
    // Browsing replaces only the path; the 7 seconds are still those SetUp stored.
    EXPECT_EQ(Read("Data/Unknown_soundfile.dat"), SoundBytes(chosen, 7));
}

TEST_F(SetupSheetTest, AnAccountFileThatCannotBeWrittenLeavesEveryFileAsItWas) {
    const auto before = AllFiles();
    {
        // Four bytes are too few for the account file, which needs 17 for "41424344", TRUE and one
        // digit with their line ends. The block lifts the limit before anything is checked.
        testing_support::ScopedFileSizeLimit limit(4);
        Run(
            IDOK,
            [&](CSetupSheet& sheet) {
                sheet.SetActivePage(1);
                // These two clicks would change the render byte of the option file and the sort
                // order, so the unchanged snapshot below proves that neither reached the disk.
                testing_ui::ClickControl(Page(sheet, 1), CSetupDisplay::IDC_RGB);
                testing_ui::ClickControl(Page(sheet, 1), CSetupDisplay::IDC_DESCENDING);
                testing_ui::ClickControl(sheet, IDOK);
            },
            1);
    }
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Couldn't Open File");
    EXPECT_EQ(prompter.Boxes()[0].caption, "Pentrix Dizude");
    EXPECT_EQ(AllFiles(), before);
    // The live view got its windows back; the site list was not refilled.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"DestroyViewers", "CreateViewers"}));
}

TEST_F(SetupSheetTest, SystemPageShowsTheDrives) {
    // Free space comes first, then the total. Shifting by 20 turns megabytes into bytes, and the
    // ull suffix is needed because 2048 << 20 does not fit a 32-bit int.
    plat::SetDriveSpaceSource([](char) { return plat::DriveSpace{512ull << 20, 2048ull << 20}; });
    Run(IDCANCEL, [&](CSetupSheet& sheet) {
        CWnd& page = Page(sheet, 0);
        auto* list = static_cast<CListBox*>(page.GetDlgItem(CSetupSystemInfo::IDC_DRIVES));
        std::vector<std::string> lines(static_cast<size_t>(list->GetCount()));
        for (int i = 0; i < list->GetCount(); ++i)
            list->GetText(i, lines[static_cast<size_t>(i)]);
        // C takes three lines. D takes two: as a CD-ROM it shows no space figures, although the
        // source above would answer for it too.
        EXPECT_EQ(lines, (std::vector<std::string>{"C Drive :", "    Total Space : 2048 MB",
                                                   "    Free Space : 512 MB", "D Drive :", "    CD-ROM"}));
        EXPECT_EQ(page.GetDlgItemText(CSetupSystemInfo::IDC_TITLE), "Pentrix Dizude");
        EXPECT_EQ(page.GetDlgItemText(CSetupSystemInfo::IDC_VERSION), "Version : V5.01");
        // A search from the end that may only match at position 0, which makes it a "starts with"
        // test.
        EXPECT_EQ(page.GetDlgItemText(CSetupSystemInfo::IDC_SYSTEM).rfind("SYSTEM :\n    ", 0), 0u);
        EXPECT_NE(page.GetDlgItemText(CSetupSystemInfo::IDC_COMPUTER).find("MB RAM"), std::string::npos);
    });
    // The source is process-wide, so it is emptied again to keep the made-up figures out of later
    // tests.
    plat::SetDriveSpaceSource({});
}

TEST_F(SetupSheetTest, ModemPageChangesTheConnectionType) {
    // LAN saved: the modem's controls are greyed.
    std::string record(100, '\0');
    // The connection type is at the start of the record, and 3 selects LAN.
    record[0] = 3;
    station.WriteFile("Data/ModemA.cfg", record);
    // The listener's name ends at the zero byte; the text after it must not become part of the
    // name the message is sent to.
    station.WriteFile("corvina.pid", std::string("Corvina Monitor 7") + '\0' + "rest");
    plat::LocalMessageListener monitor("Corvina Monitor 7");
    // Opened before the sheet runs, since the message goes out while OK is being handled.
    ASSERT_TRUE(monitor.Open());
    Run(IDOK, [&](CSetupSheet& sheet) {
        sheet.SetActivePage(2);
        CWnd& page = Page(sheet, 2);
        EXPECT_EQ(page.IsDlgButtonChecked(CSetupModem::IDC_LAN), BST_CHECKED);
        EXPECT_EQ(page.GetDlgItemText(CSetupModem::IDC_MODEM_NAME),
                  "There is no modem installed in your computer!");
        for (int id : {CSetupModem::IDC_MODEM_NAME, CSetupModem::IDC_INIT_STRING, CSetupModem::IDC_PORT})
            EXPECT_FALSE(page.GetDlgItem(id)->IsWindowEnabled()) << id;
        // The choice already made, clicked again, is a change.
        testing_ui::ClickControl(page, CSetupModem::IDC_LAN);
        testing_ui::ClickControl(sheet, IDOK);
    });
    // LAN was chosen again, so the record is the same; the change shows in the host's calls and in
    // the message instead.
    EXPECT_EQ(Read("Data/ModemA.cfg"), record);
    EXPECT_EQ(host.lanMode, 1);
    // The first LoadSiteList is the one every successful OK makes. The changed connection adds
    // ShowLiveLayout and the second refill; without a change, as in the next test, only the first
    // remains.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"LoadSiteList", "ShowLiveLayout", "LoadSiteList"}));
    plat::LocalMessage message;
    ASSERT_TRUE(monitor.Receive(message, 0));
    EXPECT_EQ(message.message, 0x6BEu);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
}

TEST_F(SetupSheetTest, ModemPageLeavesAHiddenTypeAlone) {
    // Filled with 0x11 so that any byte the page rewrote or cleared would show up.
    std::string record(100, '\x11');
    // Type 1 matches neither button, so both stay unchecked and OK without a choice must keep the
    // type.
    record.replace(0, 4, std::string("\x01\0\0\0", 4));
    station.WriteFile("Data/ModemA.cfg", record);
    Run(IDOK, [&](CSetupSheet& sheet) {
        sheet.SetActivePage(2);
        CWnd& page = Page(sheet, 2);
        EXPECT_EQ(page.IsDlgButtonChecked(CSetupModem::IDC_LAN), BST_UNCHECKED);
        EXPECT_EQ(page.IsDlgButtonChecked(CSetupModem::IDC_DIAL_UP), BST_UNCHECKED);
        testing_ui::ClickControl(sheet, IDOK);
    });
    EXPECT_EQ(Read("Data/ModemA.cfg"), record);
    // The opened page still reports to the host, as 0 for not LAN, even though the connection has
    // not changed.
    EXPECT_EQ(host.lanMode, 0);
    EXPECT_EQ(host.calls, std::vector<std::string>{"LoadSiteList"});
}

TEST_F(SetupSheetTest, OtherPageWritesTheClockFormat) {
    Run(IDOK, [&](CSetupSheet& sheet) {
        sheet.SetActivePage(3);
        auto* formats = static_cast<CComboBox*>(Page(sheet, 3).GetDlgItem(CSetupEtc::IDC_CLOCK_FORMAT));
        ASSERT_EQ(formats->GetCount(), 3);
        // There is no clock file yet, so the first format is preselected.
        EXPECT_EQ(formats->GetCurSel(), 0);
        formats->SetCurSel(1);
        testing_ui::ClickControl(sheet, IDOK);
    });
    // The list index is stored as four bytes, lowest first, so index 1 becomes 01 00 00 00.
    EXPECT_EQ(Read("DATA/Clockformat.dat"), std::string("\x01\0\0\0", 4));
    EXPECT_EQ(host.clockFormat, 1);
}

// The title the sheet and the About window show: the skin record's product title, and the default
// skin's before the start-up has made a skin record, never an empty one.
TEST_F(SetupSheetTest, TitlesAreTheSkinRecordsOrTheDefaultSkinsBeforeOneExists) {
    struct Case {
        int oem; // -1: no skin record yet
        const char* title;
    };
    // For 203 the expected title is read from the record itself, so this case checks that the
    // windows agree with the record, not the wording.
    const Case cases[] = {{-1, "Pentrix Dizude"}, {0, "Pentrix Dizude"}, {203, nullptr}};
    for (const Case& c : cases) {
        std::unique_ptr<CSkinInfo> variant = c.oem >= 0 ? CreateSkinInfo(c.oem) : nullptr;
        g_pSkinInfo = variant.get();
        // The null title occurs only together with oem 203, where variant exists; a case with -1
        // must spell its title out or this would dereference null.
        const std::string title = c.title ? std::string(c.title) : variant->GetProductTitle();
        std::string aboutTab, systemTitle;
        Run(IDCANCEL, [&](CSetupSheet& sheet) {
            char text[64] = {};
            TCITEM item{};
            item.mask = TCIF_TEXT;
            item.pszText = text;
            item.cchTextMax = sizeof(text);
            // If the tab is missing, aboutTab stays empty and the comparison below fails, with the
            // case's oem in the message.
            if (sheet.GetTabControl() && sheet.GetTabControl()->GetItem(0, &item))
                aboutTab = text;
            systemTitle = Page(sheet, 0).GetDlgItemText(CSetupSystemInfo::IDC_TITLE);
        });
        EXPECT_EQ(aboutTab, "About " + title) << c.oem;
        EXPECT_EQ(systemTitle, title) << c.oem;

        std::string caption, aboutTitle;
        // The texts are copied out while the About window is up, because its controls can no
        // longer be asked after DoModal returns.
        prompter.AnswerModal(IDOK, [&](CWnd& w) {
            caption = w.GetWindowText();
            aboutTitle = w.GetDlgItemText(CAboutDlg::IDC_TITLE);
        });
        // The dialog takes 0 in the case without a record, as -1 is only this table's mark.
        CAboutDlg about(nullptr, c.oem < 0 ? 0 : c.oem, false);
        EXPECT_EQ(about.DoModal(), IDOK) << c.oem;
        EXPECT_EQ(caption, title) << c.oem;
        EXPECT_EQ(aboutTitle, title) << c.oem;
        // Put back before variant is destroyed at the end of the pass, so the global does not
        // dangle into the next case or TearDown.
        g_pSkinInfo = skin.get();
    }
}

} // namespace
