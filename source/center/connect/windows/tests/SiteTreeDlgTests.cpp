// The site tree dialog driven by its controls: the tree of groups and sites, Connect with the site
// copied into the store and the refusal of a site already open, Add, Edit (a site moved to another
// group) and Delete (a site, a group with Yes and with No, the refusals), each change written to the
// list file, SiteInfo.dat, autolink.dat and the phone book, and announced to the main window and
// to the site status monitor.
#include "source/center/connect/windows/SiteTreeDlg.h"

#include "platform/base/LocalMessage.h"
#include "platform/base/Settings.h"
#include "platform/ui/Edit.h"
#include "source/center/connect/ConInfoBook.h"
#include "source/center/connect/windows/tests/SiteBookFixture.h"

#include <QColor>
#include <QImage>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace site_book_test;

namespace {

// Runs CSiteTreeDlg modally on real list files in a temporary station and checks what its buttons
// leave behind. A test writes a book, calls Run with the clicks to make, then compares whole files
// byte for byte with the entries it expects. Run scripts the dialog and the questions nested in it
// before DoModal starts. The owner double, the open slots and the prompter's box list outlive a
// single run, so tests that loop over cases reset them or take a count beforehand.
constexpr int kLan = CSiteListFile::kLanList;
constexpr int kDial = CSiteListFile::kDialList;

// Server (default group) with Lobby; North with Gate and Yard; South empty.
std::vector<CSiteItem> Book() {
    // The list is flat: a site belongs to the nearest group entry before it, so the order of
    // entries alone decides membership. Each site has its own password (11, 22, 33), so an entry
    // that lost or swapped its password shows in a byte comparison.
    return {Group("Server"),
            Site("1000001", "Lobby", "10.0.0.5", 8080, 11),
            Group("North"),
            Site("2000002", "Gate", "10.0.0.7", 8080, 22),
            Site("2000003", "Yard", "cam.yard", 8080, 33),
            Group("South")};
}

class SiteTreeTest : public SiteBookTest {
protected:
    // Runs the dialog on the list with the action working its controls; answers its result. The
    // asks the action leads to (new-site dialogs, message boxes) are scripted by then.
    INT_PTR Run(int kind, const std::function<void(CSiteTreeDlg&)>& action, CSiteSetupStore* store = nullptr,
                const std::function<void()>& then = {}) {
        // The tree dialog's own answer is queued first, since it is the first modal run; the
        // answers queued by then serve the dialogs and boxes that open inside it. IDCANCEL is the
        // result when the action leaves the dialog open, so a test that gets IDOK knows Connect
        // closed it.
        prompter.AnswerModal(IDCANCEL, [&](CWnd& wnd) { action(static_cast<CSiteTreeDlg&>(wnd)); });
        if (then)
            then();
        dlg = std::make_unique<CSiteTreeDlg>();
        dlg->SetListKind(kind);
        // The store may be null as long as the action does not press Connect with a site selected;
        // the tests here that pass none keep to that.
        dlg->SetSiteStore(store);
        return dlg->DoModal();
    }
    static CTreeCtrl& Tree(CWnd& d) { return Control<CTreeCtrl>(d, CSiteTreeDlg::IDC_TREE); }
    // The new-site dialog's next run: fills what is given (null: left as it is), picks the group
    // (null: as preselected), and presses OK.
    void AnswerNewSite(const char* id, const char* name, const char* address, const char* group = nullptr,
                       const char* user = nullptr) {
        // Captured by value because the lambda runs later, inside DoModal, when this method has
        // returned. Only the pointers are copied, so the texts must still exist then; string
        // literals do.
        prompter.AnswerModal(IDCANCEL, [=](CWnd& site) {
            if (id)
                site.SetDlgItemText(CNewSiteDlg::IDC_SITE_ID, id);
            if (name)
                site.SetDlgItemText(CNewSiteDlg::IDC_NAME, name);
            if (address)
                site.SetDlgItemText(CNewSiteDlg::IDC_ADDRESS, address);
            if (user)
                site.SetDlgItemText(CNewSiteDlg::IDC_USER_NAME, user);
            if (group) {
                // A failed ASSERT returns from this lambda only. OK is then not pressed, and the
                // new-site dialog ends with the scripted IDCANCEL.
                ASSERT_TRUE(PickComboItem(Control<CComboBox>(site, CNewSiteDlg::IDC_GROUP), group));
            }
            ASSERT_TRUE(testing_ui::ClickControl(site, IDOK));
        });
    }
    // The monitor's window: listens under the title that corvina.pid names.
    std::unique_ptr<plat::LocalMessageListener> OpenMonitor() {
        const std::string title = "Corvina v1.0a";
        // The title ends at the NUL. A sender that took the whole file as the title would address
        // a window nobody listens under, and Notices would count 0.
        station.WriteFile("corvina.pid", title + std::string(1, '\0') + "garbage after the title");
        auto monitor = std::make_unique<plat::LocalMessageListener>(title);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns one. Call OpenMonitor before Run, so that the listener is there
        // when the dialog sends.
        EXPECT_TRUE(monitor->Open());
        return monitor;
    }
    static int Notices(plat::LocalMessageListener& monitor) {
        int count = 0;
        plat::LocalMessage message;
        // A timeout of 0 takes what has already arrived and does not wait, so call this after Run.
        // Reading also empties the queue: a second call counts only later notices.
        while (monitor.Receive(message, 0)) {
            EXPECT_EQ(message.message, CSiteTreeDlg::WM_SITE_LIST_CHANGED);
            EXPECT_EQ(message.wParam, 0u);
            EXPECT_EQ(message.lParam, 0);
            ++count;
        }
        return count;
    }

    // Kept after DoModal so that tests can ask the closed dialog for the picked site's values. The
    // next Run replaces it.
    std::unique_ptr<CSiteTreeDlg> dlg;
};

TEST_F(SiteTreeTest, TheTreeShowsTheGroupsWithTheirSitesAndConnectCopiesThePickedSite) {
    WriteList(kLan, Book());
    CSiteSetupStore& store = OpenSlot("", ""); // the slot of the connection being made
    QImage picture;
    struct Row {
        CRect rect;
        bool group;
    };
    // The picture and the row rectangles are taken while the dialog is open and examined after it
    // has closed, so both live outside the action.
    std::vector<Row> rows;
    const INT_PTR result = Run(
        kLan,
        [&](CSiteTreeDlg& d) {
            EXPECT_EQ(owner.open, &d) << "registered while open";
            EXPECT_EQ(d.GetWindowText(), "Server Connect - LAN");
            EXPECT_EQ(d.GetDlgItemText(CSiteTreeDlg::IDC_ADDRESS_LABEL), "IP Address :");
            EXPECT_EQ(d.GetDlgItemText(IDOK), "Connect");
            CTreeCtrl& tree = Tree(d);
            // The number beside each text is the item data: the entry's index in the list file,
            // groups counted too. North is 2 because Server and Lobby stand before it, and Gate is
            // 3.
            const std::vector<std::pair<std::string, intptr_t>> expected = {
                {"Server", 0},           {"  1000001 (Lobby)", 1}, {"North", 2},
                {"  2000002 (Gate)", 3}, {"  2000003 (Yard)", 4},  {"South", 5}};
            EXPECT_EQ(TreeItems(tree), expected);
            // Sites under a collapsed group are not drawn and have no rectangle, so every group is
            // opened before the picture and the measuring.
            for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root))
                tree.Expand(root, TVE_EXPAND);
            // Lets the tree repaint in its expanded state before it is grabbed. The grab also
            // comes before the clicks below, so their selection highlight is not in it.
            testing_ui::ProcessEvents();
            picture = testing_ui::Grab(tree);
            for (HTREEITEM root = tree.GetRootItem(); root; root = tree.GetNextSiblingItem(root)) {
                CRect row;
                // FALSE asks for the whole row, not just its text, so the rectangle takes in the
                // icon that is counted later.
                tree.GetItemRect(root, &row, FALSE);
                rows.push_back({row, true});
                for (HTREEITEM child = tree.GetChildItem(root); child;
                     child = tree.GetNextSiblingItem(child)) {
                    tree.GetItemRect(child, &row, FALSE);
                    rows.push_back({row, false});
                }
            }

            // A group shows its name alone; Connect on it does nothing.
            ASSERT_TRUE(ClickTreeItem(tree, "North"));
            EXPECT_EQ(d.GetDlgItemText(CSiteTreeDlg::IDC_NAME), "North");
            EXPECT_EQ(d.GetDlgItemText(CSiteTreeDlg::IDC_CODE), "");
            // The dialog must survive this click, since the next steps go on using its tree and
            // edits.
            ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
            EXPECT_EQ(store.m_pSiteInfo->szSiteName[0], '\0') << "nothing copied";

            ASSERT_TRUE(ClickTreeItem(tree, "2000002 (Gate)"));
            EXPECT_EQ(d.GetDlgItemText(CSiteTreeDlg::IDC_NAME), "Gate");
            EXPECT_EQ(d.GetDlgItemText(CSiteTreeDlg::IDC_CODE), "2000002");
            EXPECT_EQ(d.GetDlgItemText(CSiteTreeDlg::IDC_ADDRESS), "10.0.0.7");
            // With a site selected, this click ends the dialog with IDOK in place of the scripted
            // IDCANCEL.
            ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
        },
        &store);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(owner.open, nullptr) << "unregistered by Connect";
    EXPECT_EQ(prompter.Boxes().size(), 0u);

    // The store's record: the entry's fields, zeros behind the texts.
    CSiteItem gate = Site("2000002", "Gate", "10.0.0.7", 8080, 22);
    EXPECT_EQ(std::memcmp(store.m_pSiteInfo.get(), &gate.SiteInfo, sizeof(CSiteInfo)), 0);
    EXPECT_EQ(dlg->GetSiteId(), "2000002");
    EXPECT_EQ(dlg->GetSiteName(), "Gate");
    EXPECT_EQ(dlg->GetIpAddress(), "10.0.0.7");
    // The record has one address field for both kinds of list, so for a LAN site the phone number
    // is the IP address too.
    EXPECT_EQ(dlg->GetPhoneNumber(), "10.0.0.7");
    EXPECT_EQ(dlg->GetPasswordText(), "22");

    // The port comes from the station's port table, a bad value being put right there.
    for (const char* stored : {"0", "abc", "70000"}) {
        // None of the three is a usable port: zero, a text without a number, and 70000, which is
        // above the 16-bit maximum of 65535. Each time GetPort must answer 8080 and also store it.
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  stored);
        EXPECT_EQ(dlg->GetPort(), 8080) << stored;
        EXPECT_EQ(
            plat::Settings::GetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port"),
            "8080");
    }
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port", "9000");
    // The picked entry's own port is 8080, so 9000 can only come from the settings. It also shows
    // that the value is read at each call and not kept from the calls before.
    EXPECT_EQ(dlg->GetPort(), 9000);
    EXPECT_EQ(ListBytes(kLan), Bytes(Book())) << "nothing saved by Connect or GetPort";

    // What a person sees: on the grey background six rows, the groups with their red picture and
    // the sites below them with their orange one, each with its text.
    ASSERT_FALSE(picture.isNull());
    ASSERT_EQ(rows.size(), 6u);
    const QRgb back = qRgb(222, 222, 222);
    // Each channel may differ by up to 39, so shaded icon pixels still count. The two icon colours
    // stay apart: red (210, 40, 40) and orange (230, 160, 30) differ by 120 in green.
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
               std::abs(qBlue(a) - qBlue(b)) < 40;
    };
    EXPECT_EQ(picture.pixel(picture.width() - 8, picture.height() - 8), back) << "the tree's grey background";
    for (size_t i = 0; i < rows.size(); ++i) {
        const QRgb icon = rows[i].group ? qRgb(210, 40, 40) : qRgb(230, 160, 30);
        int iconPixels = 0, darkPixels = 0;
        // The loops stop at the picture's edges, since a row's rectangle may reach beyond them and
        // pixel() needs valid coordinates.
        for (int y = rows[i].rect.top; y < rows[i].rect.bottom && y < picture.height(); ++y)
            for (int x = std::max(0, static_cast<int>(rows[i].rect.left)); x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                iconPixels += near(pixel, icon);
                darkPixels += qGray(pixel) < 100;
            }
        EXPECT_GT(iconPixels, 10) << "row " << i << " shows its picture";
        EXPECT_GT(darkPixels, 10) << "row " << i << " shows its text";
    }
}

TEST_F(SiteTreeTest, ConnectRefusesASiteThatIsAlreadyOpen) {
    struct Case {
        const char* openAddress;
        const char* openId;
        const char* pick;
        const char* message; // null: connects
    };
    // The first row matches by address alone and the next two by site ID alone, each way with its
    // own message. In the last row the open address cut to 15 characters is still longer than
    // Lobby's, so the two differ and Connect goes through.
    const Case cases[] = {
        {"10.0.0.7", "9999999", "2000002 (Gate)", "You are already connected to this site!"},
        {"10.0.0.9", "2000002", "2000002 (Gate)", "This SITE_CODE is already connected !!"},
        {"10.0.0.9", "2000002", "2000002 (Gate)", "This SITE_CODE is already connected !!"},
        {"10.0.0.9", "2000002", "1000001 (Lobby)", nullptr},
        // A host name resolving to the open address is the open site.
        {"10.1.2.3", "9999999", "2000003 (Yard)", "You are already connected to this site!"},
        // The same address written with a leading zero is compared as text.
        {"10.0.0.07", "9999999", "2000002 (Gate)", nullptr},
        // The open address counts with its first 15 characters.
        {"10.0.0.5xxxxxxxxxxx", "9999999", "1000001 (Lobby)", nullptr},
    };
    // The double returns a name it does not know unchanged, so only Yard's host name turns into
    // another address; the numeric addresses are compared as they stand.
    owner.hosts["cam.yard"] = "10.1.2.3";
    WriteList(kLan, Book());
    for (const Case& c : cases) {
        // OpenSlot numbers a slot by the size of openSlots, so clearing makes each case use slots
        // 0 and 1 again. It also frees the stores those slots still point to, so both must be
        // opened anew before the dialog runs.
        openSlots.clear();
        OpenSlot(c.openAddress, c.openId);
        // Opened second, so the top slot is the connection being made and the already open site
        // lies below it.
        CSiteSetupStore& target = OpenSlot("", "");
        // The prompter's list of boxes grows over all cases, so each case compares with the count
        // it started from.
        const size_t boxes = prompter.Boxes().size();
        const INT_PTR result = Run(
            kLan,
            [&](CSiteTreeDlg& d) {
                ASSERT_TRUE(ClickTreeItem(Tree(d), c.pick));
                ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
            },
            &target,
            [&] {
                // An answer is queued only where a box is expected; one left over would be there
                // for the next case's box.
                if (c.message)
                    prompter.AnswerMessageBox(IDOK);
            });
        if (c.message) {
            EXPECT_EQ(result, IDCANCEL) << c.pick << " stays open";
            // ASSERT, because back() on an empty list would be undefined.
            ASSERT_EQ(prompter.Boxes().size(), boxes + 1);
            EXPECT_EQ(prompter.Boxes().back().text, c.message);
            EXPECT_EQ(prompter.Boxes().back().caption, "Pentrix Dizude");
            EXPECT_EQ(target.m_pSiteInfo->szSiteID[0], '\0') << "the record is not touched";
        } else {
            EXPECT_EQ(result, IDOK) << c.openAddress;
            EXPECT_EQ(prompter.Boxes().size(), boxes);
            EXPECT_EQ(Text(target.m_pSiteInfo->szSiteName, 50), dlg->GetSiteName());
        }
    }
}

TEST_F(SiteTreeTest, AddPlacesTheSiteFirstInTheSelectedGroupAndWritesEveryFile) {
    WriteList(kLan, Book());
    auto monitor = OpenMonitor();
    Run(
        kLan,
        [&](CSiteTreeDlg& d) {
            // A site is selected here, not a group: the new site goes to the group this one
            // belongs to, North.
            ASSERT_TRUE(ClickTreeItem(Tree(d), "2000003 (Yard)"));
            ASSERT_TRUE(testing_ui::ClickControl(d, CSiteTreeDlg::IDC_ADD));
            // Index 3 is the place right behind North: Server 0, Lobby 1, North 2, then the new
            // site, with Gate pushed to 4.
            EXPECT_EQ(TreeItems(Tree(d))[3].first, "  3000004 (Dock)") << "drawn again";
            EXPECT_EQ(d.GetDlgItemText(CSiteTreeDlg::IDC_NAME), "") << "the edits emptied";
            ASSERT_TRUE(testing_ui::ClickControl(d, IDCANCEL));
        },
        nullptr, [&] { AnswerNewSite("3000004", "Dock", "10.0.0.20"); });
    std::vector<CSiteItem> expected = Book();
    expected.insert(expected.begin() + 3, Site("3000004", "Dock", "10.0.0.20", 8080, 0));
    EXPECT_EQ(ListBytes(kLan), Bytes(expected));
    // SiteInfo.dat holds the bare site records in list order, without the group entries.
    EXPECT_EQ(SiteInfoFile(), SiteInfoBytes(expected));
    // The new site gets its settings section although no user name was entered; the section then
    // holds zeros for these keys.
    EXPECT_EQ(AutoLink("3000004", "autolink"), "0");
    EXPECT_EQ(AutoLink("3000004", "duration"), "0");
    EXPECT_EQ(owner.siteListLoads, 1);
    EXPECT_EQ(Notices(*monitor), 1);
    EXPECT_EQ(owner.siteListRedraws, 1) << "Cancel repaints the site list view";
    // The entries carry site passwords, so other users of the machine must not be able to read the
    // file.
    EXPECT_EQ(std::filesystem::status(ListPath(kLan)).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST_F(SiteTreeTest, EditMovesTheSiteToTheChosenGroupAndRenamesItsSettings) {
    WriteList(kLan, Book());
    // Puts a user, a password and the start connection under the old ID. They must first show up
    // in the edit dialog and then be found under the new ID.
    WriteAutoLink("1000001", "guard");
    auto monitor = OpenMonitor();
    // The new-site dialog in edit mode: the site's values, then a new ID and another group.
    auto editSite = [this] {
        // AnswerNewSite only fills fields. This script also has to check what the dialog was
        // opened with, before it changes the ID and the group.
        prompter.AnswerModal(IDCANCEL, [](CWnd& site) {
            EXPECT_EQ(site.GetWindowText(), "Edit to Server information");
            EXPECT_EQ(site.GetDlgItemText(CNewSiteDlg::IDC_SITE_ID), "1000001");
            EXPECT_EQ(site.GetDlgItemText(CNewSiteDlg::IDC_NAME), "Lobby");
            EXPECT_EQ(site.GetDlgItemText(CNewSiteDlg::IDC_ADDRESS), "10.0.0.5");
            EXPECT_EQ(site.GetDlgItemText(CNewSiteDlg::IDC_SITE_PASSWORD), "11");
            EXPECT_EQ(site.GetDlgItemText(CNewSiteDlg::IDC_USER_NAME), "guard");
            EXPECT_EQ(site.GetDlgItemText(CNewSiteDlg::IDC_USER_PASSWORD), "Secret");
            EXPECT_EQ(site.IsDlgButtonChecked(CNewSiteDlg::IDC_AUTO_CONNECT), static_cast<UINT>(BST_CHECKED));
            CComboBox& groups = Control<CComboBox>(site, CNewSiteDlg::IDC_GROUP);
            std::string group;
            groups.GetLBText(groups.GetCurSel(), group);
            EXPECT_EQ(group, "Server") << "the site's own group preselected";
            site.SetDlgItemText(CNewSiteDlg::IDC_SITE_ID, "1000009");
            ASSERT_TRUE(PickComboItem(groups, "North"));
            ASSERT_TRUE(testing_ui::ClickControl(site, IDOK));
        });
    };
    Run(
        kLan,
        [&](CSiteTreeDlg& d) {
            ASSERT_TRUE(ClickTreeItem(Tree(d), "1000001 (Lobby)"));
            ASSERT_TRUE(testing_ui::ClickControl(d, CSiteTreeDlg::IDC_EDIT));
            // Nothing is chosen any more: Connect does nothing, and the run ends as the script says.
            ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
        },
        nullptr, editSite);
    // The edited entry keeps its site password, login user or not.
    const std::vector<CSiteItem> expected = {Group("Server"),
                                             Group("North"),
                                             Site("1000009", "Lobby", "10.0.0.5", 8080, 11),
                                             Site("2000002", "Gate", "10.0.0.7", 8080, 22),
                                             Site("2000003", "Yard", "cam.yard", 8080, 33),
                                             Group("South")};
    // Lobby left Server and stands right behind North, before Gate, the same place Add gives a new
    // site. Server stays in the list without any sites.
    EXPECT_EQ(ListBytes(kLan), Bytes(expected));
    EXPECT_EQ(SiteInfoFile(), SiteInfoBytes(expected));
    // AutoLink gives this text when the section itself is missing; a section that is there without
    // a name would give an empty value.
    EXPECT_EQ(AutoLink("1000001", "name"), "<none>") << "the old section is gone";
    EXPECT_EQ(AutoLink("1000009", "name"), "guard");
    EXPECT_EQ(AutoLink("1000009", "pwd"), "Secret");
    EXPECT_EQ(AutoLink("1000009", "autolink"), "1");
    // Changing the ID and the group in one edit still sends a single notice.
    EXPECT_EQ(Notices(*monitor), 1);
}

TEST_F(SiteTreeTest, DeletingAGroupWithYesOrNo) {
    struct Case {
        int answer;
        std::vector<CSiteItem> after;
        // Whether the settings of Gate and Yard, the sites of the deleted group, must still be
        // there afterwards.
        bool sectionsKept;
    };
    // The reverse order under No is what comes of putting each site first in Server in turn: Gate
    // gives Gate, Lobby; then Yard gives Yard, Gate, Lobby.
    const Case cases[] = {
        {IDYES, {Group("Server"), Site("1000001", "Lobby", "10.0.0.5", 8080, 11), Group("South")}, false},
        // No: the group goes, its sites stand first in the default group, in reverse order.
        {IDNO,
         {Group("Server"), Site("2000003", "Yard", "cam.yard", 8080, 33),
          Site("2000002", "Gate", "10.0.0.7", 8080, 22), Site("1000001", "Lobby", "10.0.0.5", 8080, 11),
          Group("South")},
         true},
    };
    for (const Case& c : cases) {
        WriteList(kLan, Book());
        // WriteAutoLink adds to the file it finds, so the file is removed to start each case with
        // just the three sections below.
        std::filesystem::remove(AutoLinkPath());
        WriteAutoLink("2000002", "gate");
        WriteAutoLink("2000003", "yard");
        WriteAutoLink("1000001", "lobby");
        // Sets the counters back to zero. Assigning keeps the object's address, so
        // g_pSiteTreeOwner, set in SetUp, still points to it.
        owner = OwnerDouble();
        Run(
            kLan,
            [&](CSiteTreeDlg& d) {
                ASSERT_TRUE(ClickTreeItem(Tree(d), "North"));
                ASSERT_TRUE(testing_ui::ClickControl(d, CSiteTreeDlg::IDC_DELETE));
                ASSERT_TRUE(testing_ui::ClickControl(d, IDCANCEL));
            },
            nullptr, [&] { prompter.AnswerMessageBox(c.answer); });
        // The newest box belongs to this case; the list also holds the one from the case before.
        const testing_ui::AskedBox& box = prompter.Boxes().back();
        EXPECT_EQ(box.text, "All server connections in this group will be deleted. Proceed?");
        EXPECT_EQ(box.caption, "Delete All?");
        EXPECT_EQ(box.type, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(ListBytes(kLan), Bytes(c.after)) << c.answer;
        EXPECT_EQ(SiteInfoFile(), SiteInfoBytes(c.after));
        EXPECT_EQ(AutoLink("2000002", "name"), c.sectionsKept ? "gate" : "<none>");
        EXPECT_EQ(AutoLink("2000003", "name"), c.sectionsKept ? "yard" : "<none>");
        // Lobby is not in the deleted group, so its settings stay under both answers.
        EXPECT_EQ(AutoLink("1000001", "name"), "lobby");
        EXPECT_EQ(owner.siteListLoads, 1);
        EXPECT_EQ(owner.qtxLoads, 1);
    }
}

TEST_F(SiteTreeTest, DeleteRefusalsChangeNothing) {
    struct Case {
        const char* pick;
        const char* openId; // null: nothing open
        // In the order the boxes come. The group case needs two: Yes to the question whether to
        // delete, then OK on the refusal that follows it.
        std::vector<int> answers;
        const char* message;
    };
    // Three separate reasons: the default group is refused without a question, a site because it
    // is open, and a group because one of its sites, here Yard, is open.
    const Case cases[] = {
        {"Server", nullptr, {IDOK}, "Don't delete default group"},
        {"2000002 (Gate)",
         "2000002",
         {IDOK},
         "Cannot delete site '2000002': Access is denied.\n\nMake sure the site is not being in use."},
        {"North",
         "2000003",
         {IDYES, IDOK},
         "Cannot delete group 'North': Access is denied.\n\nMake sure the group is empty\nor all sites in "
         "this group are "
         "not being in use."},
    };
    for (const Case& c : cases) {
        WriteList(kLan, Book());
        std::filesystem::remove(AutoLinkPath());
        WriteAutoLink("2000003", "yard");
        // Kept as raw text, so the check below notices any rewriting of the file, not only a
        // missing section.
        const std::string autoLink = testing_support::TempStation::ReadFile(AutoLinkPath());
        openSlots.clear();
        // No slot counts as open after this. It has to follow the clear, which frees the stores
        // the slots pointed to; OpenSlot raises the top again where a case needs an open site.
        contexts.SetTop(-1);
        // The open slot's address is in none of the book's entries, so the refusal rests on the
        // site ID alone.
        if (c.openId)
            OpenSlot("192.168.9.9", c.openId);
        owner = OwnerDouble();
        Run(
            kLan,
            [&](CSiteTreeDlg& d) {
                ASSERT_TRUE(ClickTreeItem(Tree(d), c.pick));
                ASSERT_TRUE(testing_ui::ClickControl(d, CSiteTreeDlg::IDC_DELETE));
                // Looked at before Cancel: the refusal must leave the shown tree whole, not only
                // the files.
                EXPECT_EQ(TreeItems(Tree(d)).size(), 6u) << c.pick;
                ASSERT_TRUE(testing_ui::ClickControl(d, IDCANCEL));
            },
            nullptr,
            [&] {
                for (int answer : c.answers)
                    prompter.AnswerMessageBox(answer);
            });
        // For the group this is the second box, the refusal, not the question before it.
        EXPECT_EQ(prompter.Boxes().back().text, c.message);
        EXPECT_EQ(ListBytes(kLan), Bytes(Book())) << c.pick;
        EXPECT_EQ(testing_support::TempStation::ReadFile(AutoLinkPath()), autoLink);
        EXPECT_EQ(owner.siteListLoads, 0);
        EXPECT_EQ(owner.qtxLoads, 0);
    }
}

TEST_F(SiteTreeTest, DeletingASiteAsksNothingAndDropsItsSettings) {
    WriteList(kLan, Book());
    WriteAutoLink("2000002", "gate");
    WriteAutoLink("2000003", "yard");
    auto monitor = OpenMonitor();
    Run(kLan, [&](CSiteTreeDlg& d) {
        ASSERT_TRUE(ClickTreeItem(Tree(d), "2000002 (Gate)"));
        ASSERT_TRUE(testing_ui::ClickControl(d, CSiteTreeDlg::IDC_DELETE));
        ASSERT_TRUE(testing_ui::ClickControl(d, IDCANCEL));
    });
    // No answer was scripted either, since deleting a single site opens no box.
    EXPECT_TRUE(prompter.Boxes().empty());
    std::vector<CSiteItem> expected = Book();
    // Index 3 is Gate, behind Server, Lobby and North. Yard moves up and stays in North.
    expected.erase(expected.begin() + 3);
    EXPECT_EQ(ListBytes(kLan), Bytes(expected));
    EXPECT_EQ(SiteInfoFile(), SiteInfoBytes(expected));
    EXPECT_EQ(AutoLink("2000002", "name"), "<none>");
    EXPECT_EQ(AutoLink("2000003", "name"), "yard");
    EXPECT_EQ(Notices(*monitor), 1);
    EXPECT_EQ(owner.qtxLoads, 1);
}

// Edit, then Ok with nothing changed, leaves every file of the site as it was: the entry keeps
// the site password and control port the dialog does not show (a later Connect logs in with
// them), and its settings, the phone book's record and SiteInfo.dat keep theirs.
TEST_F(SiteTreeTest, EditThenOkWithNothingChangedKeepsTheEntryWhole) {
    struct Case {
        const char* what;
        int kind;
        CSiteItem site;
        const char* user; // null: the site has no settings at all
    };
    // Values are chosen so that a default put in their place would show: port 8000 against the
    // station's 9000, 65535 as the largest 16-bit password, a host name, and a phone number with a
    // blank inside.
    const Case cases[] = {
        {"LAN, with a login user", kLan, Site("1000001", "Lobby", "10.0.0.5", 8000, 4321), "visitor"},
        {"LAN, without a user", kLan, Site("1000001", "Lobby", "10.0.0.5", 8000, 4321), ""},
        {"LAN, no settings", kLan, Site("1000001", "Lobby", "host.name", 8000, 65535), nullptr},
        {"dial-up, with a login user", kDial, Site("1000001", "Lobby", "0123 456", 0, 4321), "visitor"},
        {"dial-up, without a user", kDial, Site("1000001", "Lobby", "0123456", 0, 12), ""},
    };
    // The station's own port differs from the entry's, and so does its new-site password.
    plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port", "9000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CSiteItem> book = {Group("Server"), c.site, Group("North"),
                                             Site("2000002", "Gate", "10.0.0.7", 8080, 22)};
        std::filesystem::remove(AutoLinkPath());
        // The phone book also outlasts a case. Without removing it, the second dial-up case would
        // start with the first one's record and the count of 1 below would mean nothing.
        std::filesystem::remove(LocalFilePath(GetAppDirectory() + kConInfoFile));
        WriteList(c.kind, book);
        if (c.user)
            WriteAutoLink("1000001", c.user);
        if (c.kind == kDial) {
            // WriteList writes only the list file, so the phone book's record has to be added by
            // hand to match the entry before the edit.
            ASSERT_EQ(ConInfoAdd("1000001", c.site.SiteInfo.szAddress, "Lobby", c.site.SiteInfo.wPassword),
                      1);
        }
        const std::string settingsBefore = testing_support::TempStation::ReadFile(AutoLinkPath());
        Run(
            c.kind,
            [&](CSiteTreeDlg& d) {
                ASSERT_TRUE(ClickTreeItem(Tree(d), "1000001 (Lobby)"));
                ASSERT_TRUE(testing_ui::ClickControl(d, CSiteTreeDlg::IDC_EDIT));
                ASSERT_TRUE(testing_ui::ClickControl(d, IDCANCEL));
            },
            nullptr, [&] { AnswerNewSite(nullptr, nullptr, nullptr); });
        // Three nulls make AnswerNewSite press OK without touching a field, so whatever differs
        // here was changed by the dialog itself.
        EXPECT_EQ(ListBytes(c.kind), Bytes(book));
        if (c.kind == kLan) {
            EXPECT_EQ(SiteInfoFile(), SiteInfoBytes(book));
        }
        if (c.user) {
            // The whole file is compared, which also covers the keys not checked by name, such as
            // the duration of 7.
            EXPECT_EQ(testing_support::TempStation::ReadFile(AutoLinkPath()), settingsBefore);
            EXPECT_EQ(AutoLink("1000001", "name"), c.user);
            EXPECT_EQ(AutoLink("1000001", "pwd"), "Secret");
        } else {
            // Ok writes the site's section, as the dialog showed it: no user, no start connect.
            EXPECT_EQ(AutoLink("1000001", "name"), "");
            EXPECT_EQ(AutoLink("1000001", "autolink"), "0");
        }
        if (c.kind == kDial) {
            // Still one record: saving must not add a second one beside the old.
            EXPECT_EQ(ConInfoCount(), 1);
            char code[28] = "1000001";
            char name[160] = {};
            int password = -1;
            // The first argument works both ways: it goes in holding the site ID and comes back
            // holding the phone number. That is why code is a writable buffer and is compared with
            // the address afterwards.
            ASSERT_EQ(ConInfoFind(code, nullptr, name, &password), 0);
            EXPECT_EQ(Text(code, sizeof code).substr(0, std::strlen(c.site.SiteInfo.szAddress)),
                      c.site.SiteInfo.szAddress);
            EXPECT_EQ(password, c.site.SiteInfo.wPassword);
        }
    }
}

TEST_F(SiteTreeTest, TheDialUpListKeepsThePhoneBookInStep) {
    // Farm is only in the list file and has no phone book record, so the counts below cover just
    // the site this test adds.
    const std::vector<CSiteItem> book = {Group("Server"), Site("5000005", "Farm", "0123456", 0, 55)};
    WriteList(kDial, book);
    // Add: a record under the site ID with the telephone number.
    Run(
        kDial,
        [&](CSiteTreeDlg& d) {
            EXPECT_EQ(d.GetWindowText(), "Server Connect - PSTN");
            EXPECT_EQ(d.GetDlgItemText(CSiteTreeDlg::IDC_ADDRESS_LABEL), "Tel Num");
            ASSERT_TRUE(ClickTreeItem(Tree(d), "Server"));
            ASSERT_TRUE(testing_ui::ClickControl(d, CSiteTreeDlg::IDC_ADD));
            ASSERT_TRUE(testing_ui::ClickControl(d, IDCANCEL));
        },
        nullptr, [&] { AnswerNewSite("6000006", "Mill", "0987654"); });
    char phone[28] = "6000006";
    char name[160] = {};
    int password = -1;
    ASSERT_EQ(ConInfoFind(phone, nullptr, name, &password), 0);
    EXPECT_EQ(std::string(phone).substr(0, 7), "0987654");
    EXPECT_EQ(ConInfoCount(), 1);
    EXPECT_EQ(SiteInfoFile(), "") << "SiteInfo.dat follows the LAN list only";

    // Edit with a new site ID: one record, under the new code.
    Run(
        kDial,
        [&](CSiteTreeDlg& d) {
            // Each Run makes a new dialog that reads the list file again, so finding Mill here
            // shows that the Add before it was saved.
            ASSERT_TRUE(ClickTreeItem(Tree(d), "6000006 (Mill)"));
            ASSERT_TRUE(testing_ui::ClickControl(d, CSiteTreeDlg::IDC_EDIT));
            ASSERT_TRUE(testing_ui::ClickControl(d, IDCANCEL));
        },
        nullptr, [&] { AnswerNewSite("6000007", nullptr, "0555"); });
    // The record was replaced, not joined by a second one under the new ID.
    EXPECT_EQ(ConInfoCount(), 1);
    char oldCode[28] = "6000006";
    // Each lookup starts from a fresh buffer, because a successful one overwrites the ID with the
    // phone number.
    EXPECT_NE(ConInfoFind(oldCode, nullptr, name, &password), 0);
    char newCode[28] = "6000007";
    ASSERT_EQ(ConInfoFind(newCode, nullptr, name, &password), 0);
    EXPECT_EQ(std::string(newCode).substr(0, 4), "0555");

    // Delete: the record goes with the site.
    Run(kDial, [&](CSiteTreeDlg& d) {
        ASSERT_TRUE(ClickTreeItem(Tree(d), "6000007 (Mill)"));
        ASSERT_TRUE(testing_ui::ClickControl(d, CSiteTreeDlg::IDC_DELETE));
        ASSERT_TRUE(testing_ui::ClickControl(d, IDCANCEL));
    });
    EXPECT_EQ(ConInfoCount(), 0);
    // After Add, Edit and Delete of the same site the file is back to its first bytes, with Farm
    // untouched throughout.
    EXPECT_EQ(ListBytes(kDial), Bytes(book));
}

TEST_F(SiteTreeTest, AListThatCannotBeReadGivesAnEmptyTreeAndAddDoesNothing) {
    // Null stands for no file and the empty text for an empty one. The last text is only a label:
    // the file then gets 95 bytes of 'x', one short of a 96-byte entry.
    const char* files[] = {nullptr, "", "95 bytes"};
    for (const char* file : files) {
        std::filesystem::remove(ListPath(kLan));
        if (file)
            station.WriteFile("data/LSiteCInfo.dat", file[0] ? std::string(95, 'x') : std::string());
        Run(kLan, [&](CSiteTreeDlg& d) {
            EXPECT_EQ(Tree(d).GetCount(), 0u);
            ASSERT_TRUE(testing_ui::ClickControl(d, CSiteTreeDlg::IDC_ADD));
            // Neither Add nor Connect may end the dialog here, as Cancel still has to find it
            // open.
            ASSERT_TRUE(testing_ui::ClickControl(d, IDOK));
            ASSERT_TRUE(testing_ui::ClickControl(d, IDCANCEL));
        });
    }
    // One run for each of the three files, the tree dialog itself; a new-site dialog would have
    // raised the count.
    EXPECT_EQ(prompter.ModalRuns(), 3) << "no new-site dialog";
    EXPECT_EQ(owner.siteListLoads, 0);
}

TEST_F(SiteTreeTest, CloseDialogEndsItAsCancelDoes) {
    WriteList(kLan, Book());
    const INT_PTR result = Run(kLan, [&](CSiteTreeDlg& d) {
        ASSERT_TRUE(ClickTreeItem(Tree(d), "1000001 (Lobby)"));
        // Checked first because the next line calls through this pointer, which is null when the
        // dialog has not registered itself.
        ASSERT_EQ(owner.GetSiteTreeDlg(), &d);
        owner.GetSiteTreeDlg()->CloseDialog();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(owner.open, nullptr);
    // The same single repaint that Cancel causes in the Add test.
    EXPECT_EQ(owner.siteListRedraws, 1);
}

} // namespace
