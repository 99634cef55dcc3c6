// The demo's limited user on a real display, as the demo's line tells a person to try him: the
// site is disconnected, Connect opens the address book, the site's Edit takes the user's name and
// password into its User Info, Ok, and Connect logs in with them. The client then shows what the
// user may do (the live view, Search) and what he may not (the setup sheet holds only the pages
// his rights give), and keeps the site through the once-a-minute validity checks. Part of
// RealDisplayTests.cpp, whose run and helpers it uses.

// A dialog's place in dialog units (its template's), on the screen: the window's client area
// holds the template's width and height.
struct DialogSpot {
    const char* name;
    int x, y;
};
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
// The minute checks the site must outlast: two of them, a minute apart, with time to spare.
constexpr auto kTwoMinuteChecks = 150s;

class LimitedUserRoad : public MainRoad {
public:
    using MainRoad::MainRoad;

    void Run(bool windowManager) {
        m_windowManager = windowManager;
        std::optional<Child> manager;
        if (windowManager) {
            manager.emplace(std::vector<std::string>{"openbox", "--sm-disable"}, false);
            ASSERT_TRUE(Until(WindowManagerRuns, 60s)) << "openbox did not take the screen";
        }
        Child demo({DZ_DEMO_PROGRAM, "--station", m_station.string(), "--client", DZ_CLIENT_PROGRAM,
                    "--step-seconds", kStepSeconds, "--time-limit", kDemoLimitSeconds},
                   true);
        ASSERT_GT(demo.Pid(), 0);
        // The demo's line that names the user: "... name <name>, password <password> (...)".
        const auto limited = demo.WaitPrefix("site: a user limited to ", kPreparedLine);
        ASSERT_TRUE(limited) << "the demo names no limited user:\n" << demo.AllLines();
        const auto nameAt = limited->find("name "), passwordAt = limited->find(", password ");
        ASSERT_TRUE(nameAt != std::string::npos && passwordAt != std::string::npos) << *limited;
        const std::string user = limited->substr(nameAt + 5, passwordAt - nameAt - 5);
        const std::string password =
            limited->substr(passwordAt + 11, limited->find(' ', passwordAt + 11) - passwordAt - 11);
        const auto started = demo.WaitPrefix("client: started ", kPreparedLine);
        ASSERT_TRUE(started) << "the demo did not start the client:\n" << demo.AllLines();
        m_client = static_cast<pid_t>(std::atoi(started->c_str() + started->rfind("(pid ") + 5));
        const auto live = demo.WaitPrefix("live: cameras ", kClientLiveLine);
        ASSERT_TRUE(live) << "the demo did not report live video:\n" << demo.AllLines();
        CheckMoving("live", kLiveVideo, 0.5);

        // The setup sheet as the station's operator sees it, connected without a user.
        const QImage everyPage = SheetTabs("setup-without-user");
        Disconnect();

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
        Xdotool("type --delay 50 " + user);
        ClickIn(*edit, kUserPassword, kNewSiteWidth, kNewSiteHeight);
        Xdotool("key ctrl+a");
        Xdotool("type --delay 50 " + password);
        const fs::path typed = Grab("edit-user-info");
        ClickIn(*edit, kNewSiteOk, kNewSiteWidth, kNewSiteHeight);
        EXPECT_TRUE(Until([&] { return !WindowIds().count(edit->id); }, 30s))
            << "Ok left the Edit open; grab " << Grab("edit-stays").string() << " (typed: " << typed.string()
            << ")";
        PickSite(*book);
        ClickIn(*book, kTreeConnect, kSiteTreeWidth, kSiteTreeHeight);
        const auto login = demo.WaitPrefix("login: the client logs in", kClientLiveLine);
        EXPECT_TRUE(login) << "no login after Connect; grab " << Grab("connect-no-login").string();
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
        // that his rights leave out.
        CheckMoving("live-as-user", kLiveVideo, 0.5);
        const QImage hisPages = SheetTabs("setup-as-user");
        EXPECT_GT(ChangedShare(everyPage, hisPages, {0, 0, hisPages.width(), hisPages.height()}), 0.25)
            << "the setup sheet shows the same tabs to the limited user as to the operator";
        ASSERT_TRUE(SearchAndClose()) << "Search is refused to a user whose rights give it";

        // The once-a-minute validity checks keep him: no word comes, and the site stays.
        const auto watchedFrom = Clock::now();
        bool closed = false;
        Until(
            [&] {
                closed = MessageBoxShown();
                return closed || Clock::now() - watchedFrom > kTwoMinuteChecks;
            },
            kTwoMinuteChecks + 30s, 2s);
        const fs::path after = Grab("after-minute-checks");
        EXPECT_FALSE(closed) << "a word came within the minute checks: " << Describe(WindowsOf(m_client))
                             << "; grab " << after.string();
        const auto main = MainWindow();
        EXPECT_TRUE(main && main->title.find("SITE :") != std::string::npos)
            << "the site went within the minute checks; grab " << after.string();
        CheckMoving("live-after-minute-checks", kLiveVideo, 0.5);
        // Close ends the client once the mosaic is switched off.
        Click(kCurrentScreen.x, kCurrentScreen.y);
        EXPECT_TRUE(WaitStill("mosaic-off", kLiveVideo, 60s)) << "the mosaic goes on after Current screen";
        CloseAndEnd(demo);
    }

private:
    void ClickIn(const Window& w, const DialogSpot& spot, int width, int height) {
        const int x = w.x + spot.x * w.width / width, y = w.y + spot.y * w.height / height;
        Xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    }

    std::optional<Window> OpenAddressBook() {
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
    void PickSite(const Window& book) {
        ClickIn(book, kTreeFirstRow, kSiteTreeWidth, kSiteTreeHeight);
        Xdotool("key --delay 200 Right Right");
        Grab("site-picked");
    }

    // A word of the client is up: a message box, or the main window's warning window (a refused
    // login, a site the validity check closed).
    bool MessageBoxShown() {
        const auto windows = WindowsOf(m_client);
        return std::any_of(windows.begin(), windows.end(), [](const Window& w) {
            return (w.title == kProductTitle || w.title == "Warning") && w.width < 600 && w.height < 400;
        });
    }

    // Opens the setup sheet (Setup), answers its tab row, and closes it again.
    QImage SheetTabs(const std::string& step) {
        const std::set<std::string> before = WindowIds();
        Click(kLiveTools[1].x, kLiveTools[1].y);
        std::optional<Window> sheet;
        Until(
            [&] {
                for (const Window& w : WindowsOf(m_client))
                    if (!before.count(w.id) && w.title.find("please wait") == std::string::npos &&
                        w.width > 400)
                        sheet = w;
                return sheet.has_value();
            },
            90s);
        QImage screen;
        const fs::path grab = Grab(step, &screen);
        EXPECT_TRUE(sheet) << "step " << step << ": Setup opened no sheet; grab " << grab.string();
        if (!sheet)
            return {};
        // Its pages come after the site's files: the row is taken once it stays the same.
        QImage tabs, previous;
        Until(
            [&] {
                previous = tabs;
                tabs = Screen().copy(sheet->x + kSheetTabs.left, sheet->y + kSheetTabs.top,
                                     kSheetTabs.right - kSheetTabs.left, kSheetTabs.bottom - kSheetTabs.top);
                return !previous.isNull() && previous == tabs;
            },
            30s, 1s);
        Keep(tabs, step + "-tabs");
        Focus(*sheet);
        Xdotool("key Escape");
        EXPECT_TRUE(Until([&] { return !WindowIds().count(sheet->id); }, 30s))
            << "step " << step << ": the sheet stays after Escape; grab " << Grab(step + "-stays").string();
        return tabs;
    }
};

TEST(RealDisplay, LimitedUser_plain) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X server (xvfb-run)";
    LimitedUserRoad road("plain");
    road.Run(false);
}

TEST(RealDisplay, LimitedUser_managed) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs on an X server (xvfb-run)";
    LimitedUserRoad road("managed");
    road.Run(true);
}
