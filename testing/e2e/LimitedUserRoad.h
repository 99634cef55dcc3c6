// The demo's limited user on a real display, as the demo's line tells a person to try him, in the
// client of the main road once the operator's road has left the site disconnected: Connect opens
// the address book, the site's Edit takes the user's name and password into its User Info, Ok, and
// Connect logs in with them. The client then shows what the user may do (the live view, Search)
// and what he may not (the setup sheet holds only the pages his rights give), and keeps the site
// through two of its once-a-minute validity checks, each seen as the site sees it: the client
// fetches the site's validity list. The user's own checks run while the minute's checks come. Part
// of RealDisplayTests.cpp, whose run and helpers it uses.

// The address book (template 149, 331 x 210): its tree's first row, Edit and Connect.
constexpr int kSiteTreeWidth = 331, kSiteTreeHeight = 210;
constexpr DialogSpot kTreeFirstRow{"the tree's first row", 40, 12};
constexpr DialogSpot kTreeEdit{"Edit", 244, 116};
constexpr DialogSpot kTreeConnect{"Connect", 226, 194};
// The site's Edit (template 150, 244 x 248): the User Info's name and password, and Ok.
constexpr int kNewSiteWidth = 244, kNewSiteHeight = 248;
constexpr DialogSpot kUserName{"User Info: Name", 153, 130};
constexpr DialogSpot kUserPassword{"User Info: Password", 153, 148};
constexpr DialogSpot kNewSiteOk{"Ok", 147, 233};
// The setup sheet's tab row, from its top left corner: one tab per page the user may use.
constexpr Area kSheetTabs{4, 2, 600, 24};
// The demo's line for each of the client's minute checks of its user's validity (the site's
// validity list fetched; the connection's own fetch has a line of its own).
constexpr const char* kMinuteCheckLine =
    "users: the client fetches the site's validity list (UExpired.dat) for its check once a minute";
// The checks the site must outlast, and how long after the login they may take: two checks a
// minute apart come within two minutes of it, on any machine.
constexpr int kMinuteChecks = 2;
constexpr auto kMinuteChecksLimit = 240s;

// The demo's line that names the user: "... name <name>, password <password> (...)".
void MainRoad::ReadLimitedUser(Child& demo) {
    const auto limited = demo.WaitPrefix("site: a user limited to ", kPreparedLine);
    ASSERT_TRUE(limited) << "the demo names no limited user:\n" << demo.AllLines();
    const auto nameAt = limited->find("name "), passwordAt = limited->find(", password ");
    ASSERT_TRUE(nameAt != std::string::npos && passwordAt != std::string::npos) << *limited;
    m_user = limited->substr(nameAt + 5, passwordAt - nameAt - 5);
    m_password = limited->substr(passwordAt + 11, limited->find(' ', passwordAt + 11) - passwordAt - 11);
}

void MainRoad::LimitedUser(Child& demo, const QImage& everyPage) {
    // Connect, the site, Edit: the User Info takes the limited user; Ok, and Connect.
    const auto book = OpenAddressBook();
    ASSERT_TRUE(book);
    PickSite(*book);
    std::set<std::string> before = WindowIds();
    ClickIn(*book, kTreeEdit, kSiteTreeWidth, kSiteTreeHeight);
    const auto edit = NewWindow(before, 30s);
    ASSERT_TRUE(edit) << "Edit opened nothing; grab " << Grab("edit-nothing").string();
    EXPECT_EQ(edit->title, "Edit to Server information");
    ClickIn(*edit, kUserName, kNewSiteWidth, kNewSiteHeight);
    Xdotool("key ctrl+a");
    Xdotool("type --delay 50 " + m_user);
    ClickIn(*edit, kUserPassword, kNewSiteWidth, kNewSiteHeight);
    Xdotool("key ctrl+a");
    Xdotool("type --delay 50 " + m_password);
    const fs::path typed = Grab("edit-user-info");
    ClickIn(*edit, kNewSiteOk, kNewSiteWidth, kNewSiteHeight);
    EXPECT_TRUE(Until([&] { return !WindowIds().count(edit->id); }, 30s))
        << "Ok left the Edit open; grab " << Grab("edit-stays").string() << " (typed: " << typed.string()
        << ")";
    PickSite(*book);
    // The login looked for is the one this Connect makes, not the operator's before.
    demo.SkipSaid();
    ClickIn(*book, kTreeConnect, kSiteTreeWidth, kSiteTreeHeight);
    const auto login = demo.WaitPrefix("login: the client logs in", kClientLiveLine);
    EXPECT_TRUE(login) << "no login after Connect; grab " << Grab("connect-no-login").string();
    const auto loggedIn = Clock::now();
    const bool connected = Until(
        [&] {
            const auto main = MainWindow();
            return main && main->title.find("SITE :") != std::string::npos;
        },
        kClientLiveLine);
    const fs::path connectedGrab = Grab("connected-as-user");
    ASSERT_TRUE(connected) << "the main window names no site after Connect; windows: "
                           << Describe(WindowsOf(m_client)) << "; grab " << connectedGrab.string();
    EXPECT_FALSE(MessageBoxShown()) << "grab " << connectedGrab.string();

    // What the user may do: the live view and Search; what he may not: the setup sheet's pages
    // that his rights leave out. The minute's checks come meanwhile.
    CheckMoving("live-as-user", kLiveVideo, 0.5);
    const QImage hisPages = SheetTabs("setup-as-user");
    EXPECT_GT(ChangedShare(everyPage, hisPages, {0, 0, hisPages.width(), hisPages.height()}), 0.25)
        << "the setup sheet shows the same tabs to the limited user as to the operator";
    ASSERT_TRUE(SearchAndClose()) << "Search is refused to a user whose rights give it";

    // The once-a-minute validity checks keep him: the client checks twice, no word comes, and the
    // site stays.
    bool closed = false;
    int checks = 0;
    const bool checked = Until(
        [&] {
            closed = MessageBoxShown();
            checks = demo.CountSaid(kMinuteCheckLine);
            return closed || checks >= kMinuteChecks;
        },
        kMinuteChecksLimit - (Clock::now() - loggedIn), 1s);
    EXPECT_TRUE(checked && checks >= kMinuteChecks)
        << "the client checked its user's validity " << checks << " times in "
        << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - loggedIn).count()
        << " s after the login";
    // The check judges the list once it has come: the mosaic is watched a while first.
    CheckMoving("live-after-minute-checks", kLiveVideo, 0.5);
    const fs::path after = Grab("after-minute-checks");
    closed = closed || MessageBoxShown();
    EXPECT_FALSE(closed) << "a word came within the minute checks: " << Describe(WindowsOf(m_client))
                         << "; grab " << after.string();
    const auto main = MainWindow();
    EXPECT_TRUE(main && main->title.find("SITE :") != std::string::npos)
        << "the site went within the minute checks; grab " << after.string();
    // Close ends the client once the mosaic is switched off.
    Click(kCurrentScreen.x, kCurrentScreen.y);
    EXPECT_TRUE(WaitStill("mosaic-off", kLiveVideo, 60s)) << "the mosaic goes on after Current screen";
}

void MainRoad::ClickIn(const Window& w, const DialogSpot& spot, int width, int height) {
    const int x = w.x + spot.x * w.width / width, y = w.y + spot.y * w.height / height;
    Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
}

std::optional<Window> MainRoad::OpenAddressBook() {
    const std::set<std::string> before = WindowIds();
    Click(kAddressBook.x, kAddressBook.y);
    const auto book = NewWindow(before, 30s);
    EXPECT_TRUE(book && book->title == "Server Connect - LAN")
        << "Connect opened no address book: " << (book ? Describe({*book}) : std::string("nothing"))
        << "; grab " << Grab("no-address-book").string();
    return book && book->title == "Server Connect - LAN" ? book : std::nullopt;
}

// The site, the only one of the first group: its row, as a person reaches it from the group's
// with the arrow keys (the first opens the group when it is closed).
void MainRoad::PickSite(const Window& book) {
    ClickIn(book, kTreeFirstRow, kSiteTreeWidth, kSiteTreeHeight);
    Xdotool("key --delay 200 Right Right");
    Grab("site-picked");
}

// A word of the client is up: a message box, or the main window's warning window (a refused
// login, a site the validity check closed).
bool MainRoad::MessageBoxShown() {
    const auto windows = WindowsOf(m_client);
    return std::any_of(windows.begin(), windows.end(), [](const Window& w) {
        return (w.title == kProductTitle || w.title == "Warning") && w.width < 600 && w.height < 400;
    });
}

// Opens the setup sheet (Setup), answers its tab row, and closes it again.
QImage MainRoad::SheetTabs(const std::string& step) {
    const std::set<std::string> before = WindowIds();
    Click(kSetupSheet.x, kSetupSheet.y);
    std::optional<Window> sheet;
    Until(
        [&] {
            for (const Window& w : WindowsOf(m_client))
                if (!before.count(w.id) && w.title.find("please wait") == std::string::npos && w.width > 400)
                    sheet = w;
            return sheet.has_value();
        },
        90s);
    const fs::path grab = Grab(step);
    EXPECT_TRUE(sheet) << "step " << step << ": Setup opened no sheet; grab " << grab.string();
    if (!sheet)
        return {};
    const QImage tabs = TabRow(*sheet, step);
    Focus(*sheet);
    Xdotool("key Escape");
    EXPECT_TRUE(Until([&] { return !WindowIds().count(sheet->id); }, 30s))
        << "step " << step << ": the sheet stays after Escape; grab " << Grab(step + "-stays").string();
    return tabs;
}

// The sheet's tab row. Its pages come after the site's files: the row is taken once it stays the
// same.
QImage MainRoad::TabRow(const Window& sheet, const std::string& step) {
    QImage tabs, previous;
    Until(
        [&] {
            previous = tabs;
            tabs = Screen().copy(sheet.x + kSheetTabs.left, sheet.y + kSheetTabs.top,
                                 kSheetTabs.right - kSheetTabs.left, kSheetTabs.bottom - kSheetTabs.top);
            return !previous.isNull() && previous == tabs;
        },
        30s, 1s);
    Keep(tabs, step + "-tabs");
    return tabs;
}
