// The new-site and new-group dialogs driven by their controls: the refusals of OK as one table
// (nothing changes and the dialog stays open), the values OK stores (the site password, the
// settings of autolink.dat), the sound controls, and the groups added on the way.
#include "source/center/connect/windows/NewSiteDlg.h"

#include "platform/base/Settings.h"
#include "platform/ui/SliderCtrl.h"
#include "source/center/common/AppUtil.h"
#include "source/center/connect/windows/NewGroupDlg.h"
#include "source/center/connect/windows/tests/SiteBookFixture.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace site_book_test;

namespace {

// The list most tests here start from, built anew on each call, so a test can change one copy and
// compare it with another. A site belongs to the group header above it: index 0 is the group
// Server, 1 its site 1000001, 2 the group North and 3 its site Gate002.
std::vector<CSiteItem> Book() {
    return {Group("Server"), Site("1000001", "Lobby", "10.0.0.5", 8080, 11), Group("North"),
            Site("Gate002", "Gate", "10.0.0.7", 8080, 22)};
}

// What a case types into the dialog; null leaves a control as the dialog filled it.
struct Typed {
    // The cases fill these by position, so their order must stay as it is; trailing values a case
    // leaves out are null. An empty string is not null: it is put into the control and clears it.
    const char* id = nullptr;
    const char* name = nullptr;
    const char* address = nullptr;
    const char* user = nullptr;
    const char* password = nullptr;
};

// Runs the real dialog modally with its user scripted beforehand. The dialog object outlives the
// run, so a test can ask it for its results after DoModal has returned.
class NewSiteTest : public SiteBookTest {
protected:
    static void Type(CWnd& d, const Typed& t) {
        const std::pair<int, const char*> fields[] = {{CNewSiteDlg::IDC_SITE_ID, t.id},
                                                      {CNewSiteDlg::IDC_NAME, t.name},
                                                      {CNewSiteDlg::IDC_ADDRESS, t.address},
                                                      {CNewSiteDlg::IDC_USER_NAME, t.user},
                                                      {CNewSiteDlg::IDC_USER_PASSWORD, t.password}};
        for (const auto& [id, text] : fields)
            if (text)
                d.SetDlgItemText(id, text);
    }
    // Runs the dialog on entries (add mode, or edit mode of the entry at editIndex) with the action.
    // The asks the action leads to are scripted by then.
    INT_PTR Run(std::vector<CSiteItem>& entries, int kind, int editIndex, int groupOrdinal,
                const std::function<void(CWnd&)>& action, const std::function<void()>& then = {}) {
        // The action has to be scripted before DoModal, which does not return until the dialog
        // ends. IDCANCEL is the result when the action leaves the dialog open, which is how the
        // tests tell a refused OK from an accepted one.
        prompter.AnswerModal(IDCANCEL, action);
        // Comes after the dialog's own answer: a nested dialog scripted here takes the second
        // modal answer, while the site dialog, which opens first, takes the first.
        if (then)
            then();
        dlg = std::make_unique<CNewSiteDlg>();
        dlg->SetSiteList(&entries);
        dlg->SetListKind(kind);
        dlg->SetGroupOrdinal(groupOrdinal);
        if (editIndex >= 0) {
            dlg->SetEditMode(1);
            // Walks back from the entry to the header of its group. Editing index 3 steps to 2,
            // the group North, and stops; index 1 steps to 0. The test for 0 keeps the index
            // inside the list even if no header is found.
            int group = editIndex;
            while (group > 0 && entries[static_cast<size_t>(group)].nKind != CSiteItem::kGroup)
                --group;
            // The group is given here as an index into the list, but SetGroupOrdinal counts
            // headers only: North is index 2 here and ordinal 1 there.
            dlg->SetEditEntry(editIndex, group);
        }
        return dlg->DoModal();
    }

    std::unique_ptr<CNewSiteDlg> dlg;
};

// Each case clicks OK once on a fresh list and then looks for the message, the control that got
// the focus, and any trace of a change in the list, the dialog's changed mark or the settings
// file.
TEST_F(NewSiteTest, OkRefusesWhatCannotBeStoredAndKeepsTheDialogOpen) {
    struct Case {
        const char* what;
        int kind;
        int editIndex;      // -1: add mode
        const char* openId; // the site ID of an open slot; null: none
        Typed typed;
        const char* message;
        int focus; // 0: not examined
    };
    // An edit case types only what it changes: {"1000001"} replaces the ID and leaves the name and
    // address as the dialog filled them, and {} clicks OK on an untouched entry.
    const Case cases[] = {
        {"editing an open site (case ignored)",
         CSiteListFile::kLanList,
         3,
         "GATE002",
         {},
         "Cannot modify site 'Gate002': Access is denied.\n\nMake sure the site is not being in use.",
         0},
        {"the ID of another site",
         CSiteListFile::kLanList,
         -1,
         nullptr,
         {"1000001", "Hall", "10.0.0.9"},
         "This connection already exists. Please enter a different Server ID",
         CNewSiteDlg::IDC_SITE_ID},
        {"editing to another site's ID",
         CSiteListFile::kLanList,
         3,
         nullptr,
         {"1000001"},
         "This connection already exists. Please enter a different Server ID",
         CNewSiteDlg::IDC_SITE_ID},
        {"no ID",
         CSiteListFile::kLanList,
         -1,
         nullptr,
         {"", "Hall", "10.0.0.9"},
         "Please enter the Server ID. Must match the Server settings.",
         CNewSiteDlg::IDC_SITE_ID},
        {"a blank address (LAN)",
         CSiteListFile::kLanList,
         -1,
         nullptr,
         {"3000003", "Hall", "   "},
         "Please enter the Server IP Address",
         CNewSiteDlg::IDC_ADDRESS},
        {"no telephone number",
         CSiteListFile::kDialList,
         -1,
         nullptr,
         {"3000003", "Hall", ""},
         "Enter a Telephone number.",
         CNewSiteDlg::IDC_ADDRESS},
        {"a blank name",
         CSiteListFile::kLanList,
         -1,
         nullptr,
         {"3000003", "  ", "10.0.0.9"},
         "Please enter the Server Name.",
         CNewSiteDlg::IDC_NAME},
        // The first failing check speaks: the duplicate before the blank name.
        {"two faults",
         CSiteListFile::kLanList,
         -1,
         nullptr,
         {"Gate002", " ", " "},
         "This connection already exists. Please enter a different Server ID",
         CNewSiteDlg::IDC_SITE_ID},
    };
    for (const Case& c : cases) {
        std::vector<CSiteItem> entries = Book();
        // Forgets the slot opened for an earlier case. The first case opens GATE002, and a later
        // one edits Gate002 again and expects the duplicate message, not the one about a site in
        // use.
        openSlots.clear();
        contexts.SetTop(-1);
        // The slot's address differs from the one listed for Gate002, so only the ID, in other
        // capitals, can link the two.
        if (c.openId)
            OpenSlot("10.9.9.9", c.openId);
        const INT_PTR result = Run(
            entries, c.kind, c.editIndex, 0,
            [&](CWnd& d) {
                // The dialog is shown and its events are run first because the keyboard focus is
                // examined after the click.
                d.ShowWindow(SW_SHOW);
                testing_ui::ProcessEvents();
                Type(d, c.typed);
                ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
                testing_ui::ProcessEvents();
                if (c.focus) {
                    EXPECT_EQ(CWnd::GetFocus(), d.GetDlgItem(c.focus)) << c.what;
                }
            },
            [&] { prompter.AnswerMessageBox(IDOK); });
        // The scripted fallback result: OK did not end the dialog. An accepted OK would give IDOK.
        EXPECT_EQ(result, IDCANCEL) << c.what;
        EXPECT_EQ(prompter.Boxes().back().text, c.message) << c.what;
        EXPECT_EQ(Bytes(entries), Bytes(Book())) << c.what;
        EXPECT_FALSE(dlg->IsListChanged()) << c.what;
        // The file is not removed between cases, so a refusal that wrote it would fail this check
        // in the following cases too.
        EXPECT_FALSE(std::filesystem::exists(AutoLinkPath())) << c.what;
    }
}

// Each case checks two stores after OK: the list, compared as a whole so that the entry's position
// counts as well, and the site's settings in autolink.dat, read back by site ID.
TEST_F(NewSiteTest, OkStoresTheEntryAndTheSiteSettings) {
    struct Case {
        const char* what;
        int editIndex;
        // Counts the group headers from 0, so 0 is Server and 1 is North; -1 leaves no group
        // selected.
        int groupOrdinal;
        Typed typed;
        const char* setting; // the station's new-site password; null: not set
        // What the dialog reports as the site password after OK. It agrees with the number in the
        // stored entry, except that an empty text is stored as 0.
        const char* passwordText;
        std::vector<CSiteItem> after;
    };
    // A site added or moved to a group goes directly below the header, before the sites already
    // there: with ordinal 1, gate002 lands at index 3 and Gate002 moves to 4. Without a user the
    // typed password becomes the site password, "77" giving 77. With a user, a new site takes the
    // station's new-site password and an edited one keeps its own, here 11.
    const Case cases[] = {
        {"an ID differing only in case is another site",
         -1,
         1,
         {"gate002", "Hall", "10.0.0.9", "", "77"},
         nullptr,
         "77",
         {Group("Server"), Site("1000001", "Lobby", "10.0.0.5", 8080, 11), Group("North"),
          Site("gate002", "Hall", "10.0.0.9", 8080, 77), Site("Gate002", "Gate", "10.0.0.7", 8080, 22)}},
        {"a user name gives the new-site password",
         -1,
         0,
         {"3000003", "Hall", "10.0.0.9", "guard", "1234"},
         nullptr,
         "8417",
         {Group("Server"), Site("3000003", "Hall", "10.0.0.9", 8080, 8417),
          Site("1000001", "Lobby", "10.0.0.5", 8080, 11), Group("North"),
          Site("Gate002", "Gate", "10.0.0.7", 8080, 22)}},
        {"the station's own new-site password",
         -1,
         0,
         {"3000003", "Hall", "10.0.0.9", "guard", "1234"},
         "4321",
         "4321",
         {Group("Server"), Site("3000003", "Hall", "10.0.0.9", 8080, 4321),
          Site("1000001", "Lobby", "10.0.0.5", 8080, 11), Group("North"),
          Site("Gate002", "Gate", "10.0.0.7", 8080, 22)}},
        {"blanks inside are kept, no group selected adds at the end",
         -1,
         -1,
         {"3000003", " Big  Hall", "host name", "", ""},
         nullptr,
         "",
         {Group("Server"), Site("1000001", "Lobby", "10.0.0.5", 8080, 11), Group("North"),
          Site("Gate002", "Gate", "10.0.0.7", 8080, 22),
          Site("3000003", " Big  Hall", "host name", 8080, 0)}},
        {"edited in its own group it keeps its place",
         1,
         0,
         {nullptr, "Lobby 2", nullptr, "", "99"},
         nullptr,
         "99",
         {Group("Server"), Site("1000001", "Lobby 2", "10.0.0.5", 8080, 99), Group("North"),
          Site("Gate002", "Gate", "10.0.0.7", 8080, 22)}},
        {"a login user given to an edited site leaves its site password",
         1,
         0,
         {nullptr, nullptr, nullptr, "guard", "1234"},
         "4321",
         "11",
         {Group("Server"), Site("1000001", "Lobby", "10.0.0.5", 8080, 11), Group("North"),
          Site("Gate002", "Gate", "10.0.0.7", 8080, 22)}},
        {"moved to an earlier group",
         3,
         0,
         {nullptr, nullptr, nullptr, "", "22"},
         nullptr,
         "22",
         {Group("Server"), Site("Gate002", "Gate", "10.0.0.7", 8080, 22),
          Site("1000001", "Lobby", "10.0.0.5", 8080, 11), Group("North")}},
    };
    for (const Case& c : cases) {
        std::vector<CSiteItem> entries = Book();
        // Several cases use the same site ID, so settings left by one case could be read as the
        // result of the next. Removing a file that does not exist is no error here.
        std::filesystem::remove(AutoLinkPath());
        // The station setting outlasts a case, so a null has to delete it; otherwise the value
        // 4321 would still apply to the cases that follow.
        if (c.setting)
            plat::Settings::SetString(plat::Hive::LocalMachine, CNewSiteDlg::kSettingsKey,
                                      CNewSiteDlg::kNewSitePasswordValue, c.setting);
        else
            plat::Settings::DeleteValue(plat::Hive::LocalMachine, CNewSiteDlg::kSettingsKey,
                                        CNewSiteDlg::kNewSitePasswordValue);
        const INT_PTR result =
            Run(entries, CSiteListFile::kLanList, c.editIndex, c.groupOrdinal, [&](CWnd& d) {
                if (c.groupOrdinal < 0) {
                    EXPECT_EQ(Control<CComboBox>(d, CNewSiteDlg::IDC_GROUP).GetCurSel(), CB_ERR);
                }
                Type(d, c.typed);
                ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
            });
        EXPECT_EQ(result, IDOK) << c.what;
        EXPECT_TRUE(dlg->IsListChanged());
        EXPECT_EQ(Bytes(entries), Bytes(c.after)) << c.what;
        // Asked of the dialog because the edit cases type no ID and leave it null.
        const std::string id = dlg->GetSiteId();
        EXPECT_EQ(AutoLink(id, "autolink"), "0") << c.what;
        // This is the login password, apart from the site password in the entry: with the user
        // "guard", "1234" is stored here while a new entry gets 4321 from the station's setting.
        // Each case must type a password, if only an empty one, as comparing a string with a null
        // pointer is undefined.
        EXPECT_EQ(AutoLink(id, "pwd"), c.typed.password) << "the password as typed";
        EXPECT_EQ(AutoLink(id, "sndfile"), "");
        EXPECT_EQ(AutoLink(id, "duration"), "0");
        EXPECT_EQ(dlg->GetPasswordText(), c.passwordText) << c.what;
    }
    EXPECT_TRUE(prompter.Boxes().empty());
}

// The second run edits the site that the first one stored, so the two share the list and the
// settings file and cannot change places.
TEST_F(NewSiteTest, TheSoundSettingsFollowTheEmergencyBox) {
    std::vector<CSiteItem> entries = Book();
    const std::filesystem::path siren = station.WriteFile("WAV/Siren.wav", "RIFF");
    Run(
        entries, CSiteListFile::kLanList, -1, 0,
        [&](CWnd& d) {
            d.ShowWindow(SW_SHOW);
            testing_ui::ProcessEvents();
            EXPECT_FALSE(d.GetDlgItem(CNewSiteDlg::IDC_SOUND_FILE)->IsWindowEnabled());
            EXPECT_FALSE(d.GetDlgItem(CNewSiteDlg::IDC_DURATION)->IsWindowEnabled());
            ASSERT_TRUE(testing_ui::ClickControl(d, CNewSiteDlg::IDC_EMERGENCY));
            EXPECT_TRUE(d.GetDlgItem(CNewSiteDlg::IDC_SOUND_FILE)->IsWindowEnabled());
            EXPECT_TRUE(d.GetDlgItem(CNewSiteDlg::IDC_BROWSE)->IsWindowEnabled());
            // Opens the file dialog, which is answered by the siren's path scripted in the last
            // argument of Run.
            ASSERT_TRUE(testing_ui::ClickControl(d, CNewSiteDlg::IDC_BROWSE));
            EXPECT_EQ(d.GetDlgItemText(CNewSiteDlg::IDC_SOUND_FILE), siren.string());
            CSliderCtrl& slider = Control<CSliderCtrl>(d, CNewSiteDlg::IDC_DURATION);
            EXPECT_EQ(slider.GetRangeMax(), 99);
            // The knob dragged from the left end to the middle.
            CRect area;
            slider.GetClientRect(&area);
            const int y = area.CenterPoint().y;
            // The press falls just inside the left edge, where the knob stands at position 0. The
            // position reached depends on the slider's drawn size, so the checks below ask only
            // that it moved and that the label shows the same number.
            testing_ui::PressMouse(slider, CPoint(area.left + 4, y));
            testing_ui::MoveMouse(slider, CPoint(area.CenterPoint().x, y));
            testing_ui::ReleaseMouse(slider, CPoint(area.CenterPoint().x, y));
            EXPECT_GT(slider.GetPos(), 0);
            EXPECT_EQ(d.GetDlgItemText(CNewSiteDlg::IDC_DURATION_VALUE), std::to_string(slider.GetPos()));
            Type(d, {"3000003", "Hall", "10.0.0.9"});
            ASSERT_TRUE(testing_ui::ClickControl(d, CNewSiteDlg::IDC_AUTO_CONNECT));
            ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
        },
        [&] { prompter.AnswerFile(IDOK, siren.string()); });
    ASSERT_EQ(prompter.Files().size(), 1u);
    EXPECT_EQ(prompter.Files()[0].filters.at(0).second, "*.wav");
    // Kept as text, since its value is not known beforehand; the edit below must show and store
    // the same text.
    const std::string duration = AutoLink("3000003", "duration");
    EXPECT_EQ(LocalFilePath(AutoLink("3000003", "sndfile")), siren) << "as stored, its case aside";
    EXPECT_EQ(AutoLink("3000003", "autolink"), "1");
    EXPECT_NE(duration, "0");

    // Editing: the box is ticked from the stored sound; clearing it stores no sound and keeps the
    // slider's position.
    Run(entries, CSiteListFile::kLanList, 1, 0, [&](CWnd& d) {
        // Index 1 is now the site 3000003: the first run added it to the group Server, directly
        // below the header at 0 and ahead of the site 1000001.
        EXPECT_EQ(d.IsDlgButtonChecked(CNewSiteDlg::IDC_EMERGENCY), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(d.GetDlgItemText(CNewSiteDlg::IDC_DURATION_VALUE), duration);
        ASSERT_TRUE(testing_ui::ClickControl(d, CNewSiteDlg::IDC_EMERGENCY));
        ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
    });
    EXPECT_EQ(AutoLink("3000003", "sndfile"), "");
    EXPECT_EQ(AutoLink("3000003", "duration"), duration);
}

// The list is carried from case to case, and the expected copy grows only when a group is
// accepted. A refused name must therefore leave what the cases before it made.
TEST_F(NewSiteTest, AddGroupAppendsAGroupThatStaysWhenTheSiteIsCancelled) {
    struct Case {
        const char* name;
        const char* refusal; // null: accepted
    };
    // A name of blanks alone counts as empty, but a trailing blank is kept and compared: "North "
    // is a different group from "North".
    const Case cases[] = {
        {"   ", "Enter a group name."},
        {"North", "The group with this name already exists. Please enter a different group name."},
        {"North ", nullptr},
    };
    std::vector<CSiteItem> entries = Book();
    std::vector<CSiteItem> expected = Book();
    for (const Case& c : cases) {
        // Handed to Run as its last argument, so the group dialog's answer is queued behind the
        // site dialog's. After a refusal the group dialog stays open, and its scripted IDCANCEL
        // ends it without a group.
        auto groupDialog = [&] {
            prompter.AnswerModal(IDCANCEL, [&](CWnd& group) {
                EXPECT_EQ(group.GetWindowText(), "Add Group");
                EXPECT_EQ(group.GetDlgItemText(CNewGroupDlg::IDC_PROMPT), "Enter a group name.");
                testing_ui::TypeText(*group.GetDlgItem(CNewGroupDlg::IDC_GROUP_NAME), c.name);
                ASSERT_TRUE(testing_ui::ClickControl(group, IDOK));
            });
            if (c.refusal)
                prompter.AnswerMessageBox(IDOK);
        };
        const INT_PTR result = Run(
            entries, CSiteListFile::kLanList, -1, 0,
            [&](CWnd& d) {
                ASSERT_TRUE(testing_ui::ClickControl(d, CNewSiteDlg::IDC_ADD_GROUP));
                CComboBox& groups = Control<CComboBox>(d, CNewSiteDlg::IDC_GROUP);
                std::string picked;
                groups.GetLBText(groups.GetCurSel(), picked);
                // An accepted group becomes the selected one at once; after a refusal the
                // selection is still Server, chosen by ordinal 0.
                EXPECT_EQ(picked, c.refusal ? "Server" : c.name);
                ASSERT_TRUE(testing_ui::ClickControl(d, IDCANCEL));
            },
            groupDialog);
        EXPECT_EQ(result, IDCANCEL);
        if (c.refusal) {
            EXPECT_EQ(prompter.Boxes().back().text, c.refusal);
            EXPECT_FALSE(dlg->IsListChanged());
        } else {
            expected.push_back(Group(c.name));
            // The list has changed although the dialog returned IDCANCEL, so a caller that looks
            // only at the result would miss the new group.
            EXPECT_TRUE(dlg->IsListChanged());
        }
        EXPECT_EQ(Bytes(entries), Bytes(expected)) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(AutoLinkPath())) << "a cancelled dialog writes no settings";
}

TEST_F(NewSiteTest, WithoutAListTheDialogSaysSo) {
    // The dialog is initialised, and says so, before its run is answered.
    prompter.AnswerMessageBox(IDOK);
    prompter.AnswerModal(IDCANCEL, [](CWnd& d) { ASSERT_TRUE(testing_ui::ClickControl(d, IDOK)); });
    // Made directly because Run always sets a list. With none set, a click on OK does not end the
    // dialog, so the scripted IDCANCEL comes back.
    CNewSiteDlg site;
    EXPECT_EQ(site.DoModal(), IDCANCEL);
    EXPECT_EQ(prompter.Boxes().back().text, "Server list Initialization failed..");
    EXPECT_FALSE(site.IsListChanged());
}

} // namespace
