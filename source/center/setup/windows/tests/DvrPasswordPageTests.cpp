// The DVR password page in a plain sheet against the fake site: the fields and rights boxes each
// keypad level may use, the password checks of every level before anything is written, the
// DPassword.dat image the site receives, rights columns sent only when changed and only when they
// were read, and the keypad keys. Also the keypad password dialog, and the remote setup sheet
// building the DVR password page without a tab and the users page with one.
#include "platform/tools/VProfile.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/Resources.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/setup/DvrPassword.h"
#include "source/center/setup/ScramblePassword.h"
#include "source/center/setup/windows/DizudePasswordSetup.h"
#include "source/center/setup/windows/DizudeSetupSheet.h"
#include "source/center/setup/windows/KeypadPasswordDlg.h"
#include "source/center/setup/windows/SetupPasswordNew.h"
#include "source/center/setup/windows/tests/SetupWindowFixture.h"
#include "testing/ui/Input.h"

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {

using setup_test::SetupWindowTest;
using Page = CDizudePasswordSetup;
using testing_support::TempStation;

// Each array is indexed by level counted from 0, so index 2 is what the page's messages call Level
// 3. The nine ids run without a gap from 2125 to 2133, and Page::GetTexts() follows the same
// order: the text of an id is at id - 2125.
constexpr int kOld[3] = {2125, 2126, 2127};
constexpr int kNew[3] = {2128, 2129, 2130};
constexpr int kConfirm[3] = {2131, 2132, 2133};

// Each test arranges the site's files first, then connects, then opens the page through RunPage
// and works on it from inside the modal run. The local profile sits in siteFolder and the files
// the site holds in siteFiles, so a test can check either side apart from the other.
class DvrPasswordPageTest : public SetupWindowTest {
protected:
    void SetUp() override {
        SetupWindowTest::SetUp();
        // Up to index 12 the two columns are opposites, so a page that swapped them or was off by
        // one row would fail the box checks. Index 13 is set in both, which makes a missing last
        // byte visible as a 0 in the short-file test.
        rights1 = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1};
        rights2 = {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    }
    // Puts the rights files on the site, not in the local folder. A smaller size cuts the records
    // short, and second = false leaves PSUser2.Dat absent, so the page can read only the first
    // column.
    void SiteRights(bool second = true, size_t size = kDvrRightsSize) {
        SiteFile("PSUser1.Dat", rights1.data(), size);
        if (second)
            SiteFile("PSUser2.Dat", rights2.data(), size);
    }
    // The local profile as the keypad password dialog leaves it: User and the stored forms of
    // the given passwords (null: none set).
    void LocalProfile(const char* user, const char* level1, const char* level2, const char* level3) {
        std::string text = "[init]\r\n";
        if (user)
            text += std::string("User=") + user + "\r\n";
        const char* typed[] = {level1, level2, level3};
        // A null password writes no line at all, which differs from writing an empty one. The key
        // comes from kDvrLevelRows because the stored names do not follow the level order: Level 3
        // is kept under data1.
        for (size_t i = 0; i < kDvrLevels; ++i)
            if (typed[i])
                text += std::string(kDvrLevelRows[i].key) + "=" + ScramblePassword(typed[i]) + "\r\n";
        // WriteFile is given a path below the station's root, so the full path is made relative
        // first.
        station.WriteFile(std::filesystem::relative(siteFolder / "DPassword.ini", station.Root()), text);
    }
    std::string LocalProfileText() const { return TempStation::ReadFile(siteFolder / "DPassword.ini"); }
    // Runs the action while the sheet is open. The action has to be queued before DoModal, since
    // DoModal is what calls it. The page lives only inside this function, so page state must be
    // checked in the action; files and received uploads can also be checked afterwards. IDCANCEL
    // ends the run, so nothing is sent unless the action itself clicks Send.
    void RunPage(const std::function<void(Page&)>& action) {
        Page page(CurrentSiteHandle());
        prompter.AnswerModal(IDCANCEL, [&](CWnd&) { action(page); });
        CPropertySheet sheet("Setup");
        sheet.AddPage(&page);
        sheet.DoModal();
    }
    static void Type(Page& page, const int (&ids)[3], int level, const char* text) {
        page.SetDlgItemText(ids[level], text);
    }
    static bool Enabled(Page& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
    // Returns every box shown so far in the test, not just the latest. Comparing the whole list
    // therefore also catches a box that should not have appeared.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : prompter.Boxes())
            texts.push_back(box.text);
        return texts;
    }
    // The mask drops the file type bits from st_mode, leaving permissions that compare directly
    // with a value such as 0600. The struct starts zeroed, so after a failed stat the result is 0
    // and not leftover memory.
    static mode_t Mode(const std::filesystem::path& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }

    DVR_RIGHTS rights1{}, rights2{};
};

// Opens the page once for each operator and compares every rights box and password field with the
// table. The box states must match the site's files for all operators; only whether they can be
// edited changes.
TEST_F(DvrPasswordPageTest, TheOperatorsLevelDecidesWhatCanBeEdited) {
    struct Case {
        const char* user;  // null: no local profile at all
        bool rights;       // the rights boxes take edits
        bool fields[3][3]; // per level: old, new, confirm enabled
    };
    // No profile gives the same result as User3: everything can be edited except the old passwords
    // of Levels 1 and 2, which that user need not know. User1 and User2 reach only their own
    // level's fields and no rights. A name that is none of the three leaves all password fields
    // enabled but the rights boxes disabled.
    const Case cases[] = {
        {nullptr, true, {{false, true, true}, {false, true, true}, {true, true, true}}},
        {"User3", true, {{false, true, true}, {false, true, true}, {true, true, true}}},
        {"User1", false, {{true, true, true}, {false, false, false}, {false, false, false}}},
        {"User2", false, {{false, false, false}, {true, true, true}, {false, false, false}}},
        {"Guest", false, {{true, true, true}, {true, true, true}, {true, true, true}}},
    };
    SiteRights();
    Connect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user ? c.user : "no profile");
        // Each round needs its own starting profile. Without the removal a file left from an
        // earlier round could stand in for the case that has none.
        std::filesystem::remove(siteFolder / "DPassword.ini");
        if (c.user)
            LocalProfile(c.user, nullptr, nullptr, nullptr);
        RunPage([&](Page& page) {
            // A failed ASSERT leaves only this lambda, so the loop goes on to the next operator.
            // The check comes first because box states mean nothing for a column that was not
            // read.
            ASSERT_TRUE(page.IsRightsRead(0) && page.IsRightsRead(1));
            for (size_t i = 0; i < kDvrRightsSize; ++i) {
                const DVR_RIGHT_ROW& row = kDvrRightRows[i];
                EXPECT_EQ(page.IsDlgButtonChecked(row.level1Box) == BST_CHECKED, rights1[i] != 0) << i;
                EXPECT_EQ(page.IsDlgButtonChecked(row.level2Box) == BST_CHECKED, rights2[i] != 0) << i;
                EXPECT_EQ(Enabled(page, row.level1Box), c.rights) << i;
                EXPECT_EQ(Enabled(page, row.level2Box), c.rights) << i;
            }
            for (int level = 0; level < 3; ++level) {
                EXPECT_EQ(Enabled(page, kOld[level]), c.fields[level][0]) << level;
                EXPECT_EQ(Enabled(page, kNew[level]), c.fields[level][1]) << level;
                EXPECT_EQ(Enabled(page, kConfirm[level]), c.fields[level][2]) << level;
            }
            EXPECT_EQ(page.GetDlgItemText(1095), "Level 1");
            EXPECT_EQ(page.GetDlgItemText(1647), "Enable to Secure-Ch search");
            EXPECT_EQ(page.GetDlgItemText(1340), "Del");
        });
    }
    // Opening the page shows the busy window once, so five cases give five openings, and each must
    // have been closed again.
    EXPECT_EQ(host.busyOpened, static_cast<int>(std::size(cases)));
    EXPECT_EQ(host.busyClosed, host.busyOpened);
}

TEST_F(DvrPasswordPageTest, OlderSitesAndModelsWithoutDivisionRights) {
    SiteRights(true, 13); // an older recorder: no "Enable to Secure-Ch search" byte
    Connect();
    // The model has to be in place before RunPage, because the page decides while it opens which
    // boxes to enable. With 3000 the boxes 1351 and 1352 are disabled while 1349 stays enabled,
    // although the operator may edit rights.
    store.m_nSiteModel = 3000;
    RunPage([&](Page& page) {
        // rights1[13] is 1, but only bytes 0 to 12 were sent, so the page must show 0 for the last
        // right. Row 12 is the last byte that did arrive and still shows its 1.
        EXPECT_EQ(page.IsDlgButtonChecked(kDvrRightRows[13].level1Box), static_cast<UINT>(BST_UNCHECKED));
        EXPECT_EQ(page.GetRights(0)[13], 0);
        EXPECT_EQ(page.IsDlgButtonChecked(kDvrRightRows[12].level1Box), static_cast<UINT>(BST_CHECKED));
        EXPECT_FALSE(Enabled(page, 1351));
        EXPECT_FALSE(Enabled(page, 1352));
        EXPECT_TRUE(Enabled(page, 1349));
    });
}

// Level 1 is filled in correctly and Level 3 lacks its old password. Since Level 1 comes first,
// this shows that Send checks all levels before it writes or uploads for any of them.
TEST_F(DvrPasswordPageTest, WrongLevel3OldPasswordStopsSendWithNothingWritten) {
    SiteRights();
    Connect();
    LocalProfile("User3", "11", nullptr, "33");
    const std::string before = LocalProfileText();
    RunPage([&](Page& page) {
        Type(page, kNew, 0, "12");
        Type(page, kConfirm, 0, "12");
        Type(page, kNew, 2, "34");
        Type(page, kConfirm, 2, "34"); // no old password for Level 3
        // The answer must be waiting before the click, because the message box opens and closes
        // within the Send handler. Clearing the received frames next leaves UploadedNames() with
        // what this Send alone uploads.
        prompter.AnswerMessageBox(IDOK);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Incorrect password about Level 3."}));
        EXPECT_EQ(prompter.Boxes().back().caption, "zq8");
        EXPECT_TRUE(UploadedNames().empty());
        EXPECT_EQ(LocalProfileText(), before) << "Level 1 passed its checks but is not written";
        EXPECT_EQ(page.GetDlgItemText(kNew[0]), "12") << "the fields keep their texts";
        EXPECT_EQ(page.GetDlgItemText(kConfirm[2]), "34");
    });
    EXPECT_FALSE(std::filesystem::exists(siteFiles / "DPassword.dat"));
}

// Fails on the second level and then succeeds on the same page. Only the wrong confirmation is
// typed again, so the second Send works only if the refused one left the other fields alone.
TEST_F(DvrPasswordPageTest, ALaterLevelsMismatchKeepsTheEarlierLevelUnwritten) {
    SiteRights();
    Connect();
    // No passwords are stored, so the new ones are accepted without any old password being typed.
    LocalProfile("User3", nullptr, nullptr, nullptr);
    const std::string before = LocalProfileText();
    RunPage([&](Page& page) {
        Type(page, kNew, 0, "12");
        Type(page, kConfirm, 0, "12");
        Type(page, kNew, 1, "23");
        Type(page, kConfirm, 1, "24");
        prompter.AnswerMessageBox(IDOK);
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(BoxTexts(),
                  (std::vector<std::string>{"Incorrect New password and comform password about Level 2."}));
        EXPECT_EQ(LocalProfileText(), before);
        // Corrected and sent again: both levels go, in one image.
        Type(page, kConfirm, 1, "23");
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"DPassword.dat"}));
    });
    // Read from disk after the page has closed, so this checks what was saved and not what the
    // page holds. Level 3 was left blank, and a blank level must keep the marker for having no
    // password.
    CVProfile profile((siteFolder / "DPassword.ini").string());
    EXPECT_EQ(ReadDvrStoredForm(profile, 0), ScramblePassword("12"));
    EXPECT_EQ(ReadDvrStoredForm(profile, 1), ScramblePassword("23"));
    EXPECT_EQ(ReadDvrStoredForm(profile, 2), kNoPasswordMarker);
}

// Changes two of three levels, then sends a password that is not really new. The second Send
// uploads nothing, so the file examined after the run is still the image from the first one.
TEST_F(DvrPasswordPageTest, ChangedPasswordsReachTheSiteAsTheImageAndTheTextsAreWiped) {
    SiteRights();
    Connect();
    LocalProfile("User3", "11", "22", "33");
    RunPage([&](Page& page) {
        Type(page, kNew, 0, "12"); // the top user needs no old password for Level 1
        Type(page, kConfirm, 0, "12");
        // Level 3 is the top user's own password, so here the old one is required and must match
        // the stored "33".
        Type(page, kOld, 2, "33");
        Type(page, kNew, 2, "34");
        Type(page, kConfirm, 2, "34");
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"DPassword.dat"}));
        EXPECT_TRUE(prompter.Boxes().empty());
        // Both the controls and the page's own copies in GetTexts() must be emptied. Clearing the
        // controls alone would leave the typed passwords in memory, and the keypad keys would put
        // them back on screen.
        for (int id : {kOld[2], kNew[0], kNew[2], kConfirm[0], kConfirm[2]})
            EXPECT_EQ(page.GetDlgItemText(id), "") << id;
        for (const std::string& text : page.GetTexts())
            EXPECT_TRUE(text.empty());

        // A new password equal to the stored one changes nothing, so nothing is sent.
        Type(page, kNew, 1, "22");
        Type(page, kConfirm, 1, "22");
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_TRUE(UploadedNames().empty());
    });
    const std::string sent = SiteBytes("DPassword.dat");
    // The size must be proved before the copy, since memcpy reads a full image from the string. An
    // ASSERT is used so that a short file ends the test here.
    ASSERT_EQ(sent.size(), sizeof(tagDPASSWORD_IMAGE));
    tagDPASSWORD_IMAGE image;
    std::memcpy(&image, sent.data(), sizeof image);
    EXPECT_STREQ(image.user, "User3");
    // The image's slots are not in level order: data1 holds Level 3, data2 Level 1 and data3 Level
    // 2. Level 2 was not changed, yet its stored form goes along, because the image carries all
    // three levels each time.
    EXPECT_EQ(std::string(image.data1), ScramblePassword("34"));
    EXPECT_EQ(std::string(image.data2), ScramblePassword("12"));
    EXPECT_EQ(std::string(image.data3), ScramblePassword("22"));
    // The local copies hold password forms: their owner alone may read them.
    EXPECT_EQ(Mode(siteFolder / "DPassword.ini"), 0600u);
    EXPECT_EQ(Mode(siteFolder / "DPassword.dat"), 0600u);
}

// Follows one right through three Sends: put back to its first value, changed but not
// acknowledged, and acknowledged. The page may treat a column as sent only once the site has
// confirmed it; otherwise the second upload would be lost.
TEST_F(DvrPasswordPageTest, RightsGoOnlyWhenChangedAndAreRetriedUntilTheSiteHasThem) {
    SiteRights(false); // the site has no PSUser2.Dat
    Connect();
    RunPage([&](Page& page) {
        ASSERT_TRUE(page.IsRightsRead(0));
        ASSERT_FALSE(page.IsRightsRead(1));
        // A column that never arrived takes no edits.
        EXPECT_FALSE(Enabled(page, kDvrRightRows[0].level2Box));
        // rights1[1] is 0, so the first two clicks take the record from 0 to 1 and back to 0. The
        // third click, further down, leaves it at 1, which is the value expected in the site's
        // file at the end.
        const int box = kDvrRightRows[1].level1Box;
        // Unchecked and checked again: the record equals what was read.
        ASSERT_TRUE(testing_ui::ClickControl(page, box));
        ASSERT_TRUE(testing_ui::ClickControl(page, box));
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_TRUE(UploadedNames().empty());

        // A change the site never acknowledges is reported and sent again by the next Send.
        ASSERT_TRUE(testing_ui::ClickControl(page, box));
        // With the reply to 403 dropped, Send ends only when its wait runs out. The wait is
        // shortened to 100 so the test does not sit through the usual one. Both settings are put
        // back before the next Send, which must get its answer.
        site.SetReplyMode(403, fakesite::ReplyMode::Drop);
        SetSessionWaitsForTests(100);
        prompter.AnswerMessageBox(IDOK);
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        // The file did reach the site, although the page never heard so. The page has to go by the
        // missing reply and count the column as still unsent.
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"PSUser1.Dat"}));
        ASSERT_EQ(prompter.Boxes().size(), 1u);
        EXPECT_NE(prompter.Boxes()[0].text.find("PSUser1.Dat"), std::string::npos);
        site.SetReplyMode(403, fakesite::ReplyMode::Answer);
        SetSessionWaitsForTests(5000);
        site.ClearReceived();
        ASSERT_TRUE(testing_ui::ClickControl(page, IDC_SETUP_SEND));
        EXPECT_EQ(UploadedNames(), (std::vector<std::string>{"PSUser1.Dat"}));
        // The count is still the one box from the failed Send, so the retry reported nothing.
        EXPECT_EQ(prompter.Boxes().size(), 1u);
    });
    DVR_RIGHTS expected = rights1;
    expected[1] = 1;
    EXPECT_EQ(SiteBytes("PSUser1.Dat"), std::string(expected.begin(), expected.end()));
    EXPECT_FALSE(std::filesystem::exists(siteFiles / "PSUser2.Dat"));
}

// The keypad buttons take the focus themselves when clicked, so the page has to remember which
// password field had it last. The test drives that memory with focus notifications and then checks
// what each key does to the field.
TEST_F(DvrPasswordPageTest, KeypadKeysEditTheFieldThatLastHadTheFocus) {
    SiteRights();
    Connect();
    RunPage([&](Page& page) {
        // No field had the focus: the keys do nothing.
        ASSERT_TRUE(testing_ui::ClickControl(page, 1327));
        for (int id : kNew)
            EXPECT_EQ(page.GetDlgItemText(id), "");
        // The notification is sent directly, so the test does not depend on the window system
        // really moving the focus.
        page.SendMessage(WM_COMMAND, MAKEWPARAM(kNew[1], EN_SETFOCUS), 0);
        EXPECT_EQ(page.GetCurrentField(), kNew[1]);
        struct Step {
            int key;
            const char* expected;
        };
        // One field is followed through all the steps. 1327, 1335 and 1343 append 1, 9 and 0, and
        // 1342 appends a comma. 1341 takes off the last character, 1340 empties the field, and
        // 1331 then starts afresh with 5.
        const Step steps[] = {
            {1327, "1"}, {1335, "19"}, {1343, "190"}, {1342, "190,"}, {1341, "190"}, {1340, ""}, {1331, "5"},
        };
        for (const Step& s : steps) {
            ASSERT_TRUE(testing_ui::ClickControl(page, s.key));
            EXPECT_EQ(page.GetDlgItemText(kNew[1]), s.expected) << s.key;
        }
        // Losing the focus takes what was typed into the field itself.
        page.SetDlgItemText(kConfirm[1], "57");
        page.SendMessage(WM_COMMAND, MAKEWPARAM(kConfirm[1], EN_KILLFOCUS), 0);
        // kConfirm[1] is 2132, and 2132 - 2125 gives index 7.
        EXPECT_EQ(page.GetTexts()[7], "57");
        // The key adds 7 to the "5" left in kNew[1]. Losing the focus in another field has not
        // changed the target. The confirm field also reads "57", but from its own typed text,
        // which survives the redraw only because the lost focus stored it.
        ASSERT_TRUE(testing_ui::ClickControl(page, 1333));
        EXPECT_EQ(page.GetDlgItemText(kNew[1]), "57");
        EXPECT_EQ(page.GetDlgItemText(kConfirm[1]), "57") << "every field is shown again";
    });
}

// Compares pictures of the field, since GetDlgItemText returns the real text whether or not it is
// masked. Both samples have two characters, so their pictures may differ only if the characters
// themselves show.
TEST_F(DvrPasswordPageTest, TypedPasswordsShowOnlyAsMasks) {
    SiteRights();
    Connect();
    RunPage([&](Page& page) {
        CWnd& field = *page.GetDlgItem(kNew[0]);
        const QImage empty = testing_ui::Grab(field);
        page.SetDlgItemText(kNew[0], "12");
        const QImage twelve = testing_ui::Grab(field);
        page.SetDlgItemText(kNew[0], "98");
        const QImage ninetyEight = testing_ui::Grab(field);
        EXPECT_NE(twelve, empty) << "something shows that two characters were typed";
        EXPECT_EQ(twelve, ninetyEight) << "but not which";
    });
}

class KeypadPasswordDlgTest : public DvrPasswordPageTest {
protected:
    // Writes the profile to the site, from where the dialog fetches it; LocalProfile writes the
    // local copy instead. Level 3's password goes under data1. A null argument leaves its line
    // out.
    void SiteProfile(const char* user, const char* level3) {
        std::string text = "[init]\r\n";
        if (user)
            text += std::string("User=") + user + "\r\n";
        if (level3)
            text += "data1=" + ScramblePassword(level3) + "\r\n";
        SiteFile("DPassword.ini", text.data(), text.size());
    }
    // The caller owns the dialog so that its level and fetch state can still be read after the
    // run. The queued IDCANCEL counts only if the action has not ended the dialog itself; a
    // successful click on OK makes the result IDOK.
    int Run(const std::function<void(CKeypadPasswordDlg&)>& action, CKeypadPasswordDlg& dlg) {
        prompter.AnswerModal(IDCANCEL, [&](CWnd&) { action(dlg); });
        return static_cast<int>(dlg.DoModal());
    }
};

// Tries a wrong password and then the right one in the same run. The refusal must keep the dialog
// open with the password field emptied, so the second try starts clean.
TEST_F(KeypadPasswordDlgTest, ALevelIsTakenOnlyWithItsPassword) {
    SiteProfile("User1", "33");
    Connect();
    CKeypadPasswordDlg dlg(CurrentSiteHandle());
    const int result = Run(
        [&](CKeypadPasswordDlg& d) {
            ASSERT_TRUE(d.IsFileFetched());
            auto* levels = static_cast<CComboBox*>(d.GetDlgItem(CKeypadPasswordDlg::IDC_LEVEL));
            EXPECT_EQ(levels->GetCurSel(), 0) << "the level the profile names";
            // The list index is the level counted from 0, so 2 picks Level 3, the only level with
            // a stored password in this profile.
            levels->SetCurSel(2);
            d.SetDlgItemText(CKeypadPasswordDlg::IDC_PASSWORD, "32");
            prompter.AnswerMessageBox(IDOK);
            ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
            EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Incorrect password about Level 3."}));
            EXPECT_EQ(d.GetDlgItemText(CKeypadPasswordDlg::IDC_PASSWORD), "");
            d.SetDlgItemText(CKeypadPasswordDlg::IDC_PASSWORD, "33");
            ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
        },
        dlg);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dlg.GetLevel(), 2);
    EXPECT_EQ(host.busyOpened, 1);
    CVProfile profile((siteFolder / "DPassword.ini").string());
    // The profile arrived naming User1. Taking Level 3 rewrites the local copy to User3 and must
    // leave the stored password as it was.
    EXPECT_EQ(ReadDvrUser(profile), "User3");
    EXPECT_EQ(ReadDvrStoredForm(profile, 2), ScramblePassword("33"));
    EXPECT_EQ(Mode(siteFolder / "DPassword.ini"), 0600u);
}

TEST_F(KeypadPasswordDlgTest, ALevelWithoutAPasswordOpensAndAMissingFileOpensNothing) {
    SiteProfile(nullptr, nullptr);
    Connect();
    CKeypadPasswordDlg open(CurrentSiteHandle());
    EXPECT_EQ(Run(
                  [&](CKeypadPasswordDlg& d) {
                      auto* levels = static_cast<CComboBox*>(d.GetDlgItem(CKeypadPasswordDlg::IDC_LEVEL));
                      // A profile without a User line starts at the top level, matching how the
                      // page treats a missing profile.
                      EXPECT_EQ(levels->GetCurSel(), 2);
                      // Level 2 has no stored password, so OK is accepted with the password field
                      // left empty.
                      levels->SetCurSel(1);
                      ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
                  },
                  open),
              IDOK);
    EXPECT_EQ(ReadDvrUser(CVProfile((siteFolder / "DPassword.ini").string())), "User2");

    // The site's file cannot be fetched: the dialog says so and ends without a level.
    std::filesystem::remove(siteFiles / "DPassword.ini");
    prompter.AnswerMessageBox(IDOK);
    CKeypadPasswordDlg refused(CurrentSiteHandle()); // ends while it opens, before any modal run
    EXPECT_EQ(refused.DoModal(), IDCANCEL);
    EXPECT_FALSE(refused.IsFileFetched());
    EXPECT_EQ(refused.GetLevel(), -1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Can't receive the site's password file."}));
    EXPECT_FALSE(std::filesystem::exists(siteFolder / "DPassword.ini"));
}

// The DVR password page is built along with the users page but gets no tab of its own. It must
// therefore be looked for among the built pages, since the tab list does not show it.
TEST_F(DvrPasswordPageTest, TheSheetBuildsThePasswordPageWithoutATabAndShowsTheUsersPage) {
    Connect();
    host.psa = 0x2000; // Password Setup only
    host.psa1 = 0;
    // Both answers are queued before the launcher runs, because opening the sheet brings up the
    // message box and then the modal run.
    prompter.AnswerMessageBox(IDOK); // the users page: the site's user list could not be read
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        auto& sheet = static_cast<CDizudeSetupSheet&>(w);
        ASSERT_EQ(setup_test::TabsBesidesOther(sheet), 1);
        EXPECT_NE(dynamic_cast<CSetupPasswordNew*>(sheet.GetPage(0)), nullptr);
        EXPECT_EQ(sheet.GetTabs()[0].titleId, 64599u);
        int dvrPages = 0;
        for (const auto& [kind, page] : sheet.GetBuiltPages())
            if (kind == SetupPageKind::DvrPassword) {
                ++dvrPages;
                EXPECT_NE(dynamic_cast<CDizudePasswordSetup*>(page), nullptr);
            }
        EXPECT_EQ(dvrPages, 1);
        sheet.CloseSheet();
    });
    CDizudeSetupLauncher launcher;
    launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
}

// The users page in the sheet: every user row shows the variant's user icon, and OK and Close
// wear the sheet's command faces where the layout table puts its command row, Help hidden and
// Setup where the template has it.
TEST_F(DvrPasswordPageTest, TheUsersPageShowsTheUserIconAndItsSkinnedButtonsInTheCommandRow) {
    CLayoutTable layout;
    layout.Fill("English");
    // The table and the host below are locals reached through global pointers, so both pointers
    // are set before the sheet opens and put back before the checks that follow the run.
    g_pLayoutTable = &layout;
    const LAYOUT_GROUP& send = layout.m_SendButton;
    const LAYOUT_GROUP& close = layout.m_CloseButton;
    // Magenta marks everything outside the two button faces. A face cut from the wrong place in
    // the skin shows magenta, and swapped faces show up as green for blue.
    QImage skin(700, 600, QImage::Format_RGB888);
    skin.fill(Qt::magenta);
    for (int y = 0; y < send.cy; ++y)
        for (int x = 0; x < send.cx; ++x) {
            skin.setPixelColor(send.bx + x, send.by + y, Qt::green);
            skin.setPixelColor(close.bx + x, close.by + y, Qt::blue);
        }
    const std::filesystem::path images = station.Root() / "image";
    std::filesystem::create_directories(images);
    ASSERT_TRUE(skin.save(QString::fromStdString((images / "RX9Setup.Bmp").string()), "BMP"));
    struct ImageHost : setup_test::FakeHost {
        std::string folder;
        std::string GetImageFolder() override { return folder; }
    } imageHost;
    imageHost.psa = 0x2000; // Password Setup only
    imageHost.psa1 = 0;
    imageHost.folder = images.string();
    g_pSetupHost = &imageHost;
    Connect();
    // QImage comparison also looks at the format, so the icon is converted before it is compared
    // with the image list's picture.
    const QImage icon = QImage(QString::fromStdString((ui::ArtworkFolder() / "dizude.ico").string()))
                            .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(icon.size(), QSize(32, 32)) << "the build draws the icon";
    // Filled in during the modal run and checked after it, when the page and its controls can no
    // longer be asked.
    QImage grabbed, listImage;
    CRect apply, closeRect, setup, setupInTemplate, iconRect;
    bool helpShown = true;
    prompter.AnswerMessageBox(IDOK); // the site's user list could not be read
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        auto& sheet = static_cast<CDizudeSetupSheet&>(w);
        auto* page = dynamic_cast<CSetupPasswordNew*>(sheet.GetPage(0));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(sheet.GetSkin(), nullptr);
        // Window rectangles come in screen coordinates. Converting them to the page's own makes
        // them comparable with the layout table and usable as pixel positions in the grabbed
        // picture.
        const auto placeOf = [&](int id) {
            CRect r;
            page->GetDlgItem(id)->GetWindowRect(&r);
            page->ScreenToClient(&r);
            return r;
        };
        apply = placeOf(CSetupPasswordNew::IDC_APPLY);
        closeRect = placeOf(CSetupPasswordNew::IDC_CLOSE);
        setup = placeOf(CSetupPasswordNew::IDC_SEND);
        CRect buttons(157, 119, 197, 133); // Setup's place in the template, in dialog units
        // Dialog units depend on the dialog's font, so the template's numbers must be turned into
        // pixels by the page itself.
        page->MapDialogRect(&buttons);
        setupInTemplate = buttons;
        helpShown = page->GetDlgItem(CSetupPasswordNew::IDC_HELP)->IsWindowVisible() != FALSE;
        auto& list = *static_cast<CListCtrl*>(page->GetDlgItem(CSetupPasswordNew::IDC_USER_LIST));
        ASSERT_GE(list.GetItemCount(), 1);
        CImageList* images = list.GetImageList(LVSIL_NORMAL);
        ASSERT_NE(images, nullptr);
        ASSERT_EQ(images->GetImageCount(), 1);
        EXPECT_EQ(images->Image(0), icon) << "the variant's icon file";
        ASSERT_TRUE(list.GetItemRect(0, &iconRect, LVIR_ICON));
        listImage = testing_ui::Grab(list);
        grabbed = testing_ui::Grab(*page);
        sheet.CloseSheet();
    });
    CDizudeSetupLauncher launcher;
    launcher.OpenSetupSheet(nullptr, CurrentSiteHandle());
    g_pLayoutTable = nullptr;
    g_pSetupHost = &host;
    // The command row lies 75 pixels below the table's y for both buttons, and Close is also moved
    // 15 to the right. IDC_APPLY wears the send face, hence green at its centre below.
    EXPECT_EQ(apply, CRect(send.x, send.y + 75, send.x + send.cx, send.y + 75 + send.cy));
    EXPECT_EQ(closeRect, CRect(close.x + 15, close.y + 75, close.x + 15 + close.cx, close.y + 75 + close.cy));
    EXPECT_EQ(setup, setupInTemplate) << "Setup keeps its place";
    EXPECT_FALSE(helpShown);
    ASSERT_FALSE(grabbed.isNull());
    EXPECT_EQ(grabbed.pixelColor(apply.CenterPoint().x, apply.CenterPoint().y), QColor(Qt::green));
    EXPECT_EQ(grabbed.pixelColor(closeRect.CenterPoint().x, closeRect.CenterPoint().y), QColor(Qt::blue));
    // The row's icon is drawn: the person's shoulders in the icon's own colour.
    ASSERT_FALSE(listImage.isNull());
    const QColor shoulders = icon.pixelColor(16, 26);
    int near = 0;
    // Both limits are needed because the icon's rectangle may reach past the grabbed picture.
    for (int y = iconRect.top; y < iconRect.bottom && y < listImage.height(); ++y)
        for (int x = iconRect.left; x < iconRect.right && x < listImage.width(); ++x) {
            const QColor c = listImage.pixelColor(x, y);
            // A pixel counts as the shoulder colour when its red, green and blue differences add
            // up to less than 30: 5 + 10 + 14 = 29 counts, 30 does not. The margin allows for
            // slight drawing differences, and more than 20 such pixels rules out a chance match.
            near += std::abs(c.red() - shoulders.red()) + std::abs(c.green() - shoulders.green()) +
                                std::abs(c.blue() - shoulders.blue()) <
                            30
                        ? 1
                        : 0;
        }
    EXPECT_GT(near, 20) << "the user icon in row 0";
}

} // namespace
