// The rest of the client's windows for the layout check: the main window and its panels, the
// connection and address-book dialogs, the live and playback windows, the local options sheet and
// the common dialogs.
#include "source/center/app/tests/ClientRowsSupport.h"
#include "source/center/app/tests/LayoutRows.h"

#include "libs/statuslink/SiteRecords.h"
#include "platform/base/DriveMap.h"
#include "platform/base/Settings.h"
#include "platform/controls/Image.h"
#include "platform/ui/Resources.h"
#include "platform/ui/ScreenCaps.h"
#include "source/center/common/ClientConfig.h"
#include "source/center/common/LanguageName.h"
#include "source/center/common/windows/BusyDlg.h"
#include "source/center/common/windows/DownloadProgressDlg.h"
#include "source/center/common/windows/EmptyDlg.h"
#include "source/center/common/windows/WaitNoticeDlg.h"
#include "source/center/common/windows/WarningDlg.h"
#include "source/center/common/windows/WindowMessagePump.h"
#include "source/center/connect/ConnectHost.h"
#include "source/center/connect/RasDialer.h"
#include "source/center/connect/SiteListFile.h"
#include "source/center/connect/tests/ConnectMainWindowDouble.h"
#include "source/center/connect/windows/DialProgressDlg.h"
#include "source/center/connect/windows/FavoriteNameDlg.h"
#include "source/center/connect/windows/FavoritesDlg.h"
#include "source/center/connect/windows/LanConnectDlg.h"
#include "source/center/connect/windows/NewGroupDlg.h"
#include "source/center/connect/windows/NewSiteDlg.h"
#include "source/center/connect/windows/SiteTreeDlg.h"
#include "source/center/connect/windows/SiteTreeOwner.h"
#include "source/center/look/LayoutTable.h"
#include "source/center/look/SkinInfo.h"
#include "source/center/look/windows/AboutDlg.h"
#include "source/center/look/windows/ButtonBarDlg.h"
#include "source/center/look/windows/CameraSelectDlg.h"
#include "source/center/look/windows/DateListDlg.h"
#include "source/center/look/windows/HourSelectDlg.h"
#include "source/center/look/windows/LocalOptionsHost.h"
#include "source/center/look/windows/MainWindowLink.h"
#include "source/center/look/windows/NetworkPortDlg.h"
#include "source/center/look/windows/SetupCamera.h"
#include "source/center/look/windows/SetupEtc.h"
#include "source/center/look/windows/SetupSheet.h"
#include "source/center/session/SecureChInfo.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/shell/windows/AgreementDlg.h"
#include "source/center/shell/windows/DizudeSkinDlg.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace dizude_layout {
namespace {

using testing_ui::RowVisit;

// Looks at a modeless window once it is shown.
void LookShown(RowVisit& v, CWnd& window) {
    // ShowWindow comes first and the pending events are handled after it, so that v.look sees the
    // window once its queued showing and painting work has run, not in a half-shown state.
    window.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
    v.look(window);
}

// Builds one address-book record by clearing it and then filling in the few fields a dialog shows.
// Groups and sites share the same record type and differ in nKind; a group gets an empty id and
// address but still carries port 8080.
CSiteItem Entry(int kind, const char* id, const char* name, const char* address) {
    CSiteItem item;
    // Clearing the raw bytes works only while CSiteItem stays plain data. WriteAddressBook relies
    // on the same thing when it stores the records byte for byte, so a std::string member, for
    // example, would break both.
    std::memset(&item, 0, sizeof item);
    // Copying at most size - 1 characters leaves the last byte at the zero set by memset, so text
    // that is too long is cut but still terminated. The next two fields work the same way.
    std::strncpy(item.SiteInfo.szSiteID, id, sizeof item.SiteInfo.szSiteID - 1);
    std::strncpy(item.SiteInfo.szSiteName, name, sizeof item.SiteInfo.szSiteName - 1);
    std::strncpy(item.SiteInfo.szAddress, address, sizeof item.SiteInfo.szAddress - 1);
    item.SiteInfo.wPort = 8080;
    item.nKind = kind;
    return item;
}

// The address book as a station keeps it: two groups with their sites.
CSiteItemList AddressBook() {
    // The list is flat: no field set here ties a site to its group, so only the order does. S0001
    // and S0002 follow "Head office", and S0003 follows "Warehouse"; moving a record moves the
    // site to another group.
    return {Entry(CSiteItem::kGroup, "", "Head office", ""),
            Entry(CSiteItem::kSite, "S0001", "Front entrance", "127.0.0.1"),
            Entry(CSiteItem::kSite, "S0002", "Loading bay", "127.0.0.1"),
            Entry(CSiteItem::kGroup, "", "Warehouse", ""),
            Entry(CSiteItem::kSite, "S0003", "North gate", "127.0.0.1")};
}

// Stores the records end to end with no header or count, so the file is exactly 5 *
// sizeof(CSiteItem) bytes for this book.
void WriteAddressBook(testing_support::TempStation& station) {
    const CSiteItemList book = AddressBook();
    // The string is built from a pointer and a length because the records are full of zero bytes;
    // built from the pointer alone, it would end at the first of them.
    station.WriteFile("data/LSiteCInfo.dat", std::string(reinterpret_cast<const char*>(book.data()),
                                                         book.size() * sizeof(CSiteItem)));
}

// The main window as the address book's dialogs see it.
class SiteTreeOwner : public CSiteTreeOwner {
public:
    // Keeps only a pointer to the dialog, which it does not own, and hands it back through
    // GetSiteTreeDlg. It is null until a dialog registers itself.
    void SetSiteTreeDlg(CSiteTreeDlg* dlg) override { open = dlg; }
    CSiteTreeDlg* GetSiteTreeDlg() override { return open; }
    // Loading and redrawing do nothing here, since there is no main window behind this owner whose
    // site list would need refreshing.
    int LoadSiteList() override { return 0; }
    void RedrawSiteListView() override {}
    void LoadQtxSiteIds() override {}
    // Returns the address unchanged, so no name lookup takes place and a row does not depend on
    // the network.
    std::string ResolveHostToIp(std::string_view address) override { return std::string(address); }
    CSiteTreeDlg* open = nullptr;
};

// Sets the address book's owner for the time of a row.
struct ScopedSiteTreeOwner {
    // The global points into this object, so it has to be declared before the dialog that uses it;
    // locals are destroyed in reverse order, and the dialog then goes first. The destructor sets
    // the global to null instead of putting back an earlier value, so two of these must not be
    // nested.
    SiteTreeOwner owner;
    ScopedSiteTreeOwner() { g_pSiteTreeOwner = &owner; }
    ~ScopedSiteTreeOwner() { g_pSiteTreeOwner = nullptr; }
};

// Stands in for the modem: Dial returns 0 at once without calling any number, and HangUp has
// nothing to end. This lets the dialing dialog open on a machine with no telephone line.
class NoDialer : public CRasDialer {
public:
    int Dial(const std::string&, const std::string&, const std::string&) override { return 0; }
    void HangUp() override {}
};

// Answers every question with false and ignores every command, so the favourites dialog can be
// shown without a main window, a live screen or a connection behind it.
class FavoritesHost : public CFavoritesHost {
public:
    bool IsCurrentScreenOn() override { return false; }
    void ClickCurrentScreen() override {}
    bool MakeSlotCurrent(int) override { return false; }
    void DisconnectWithoutPrompt() override {}
    bool ConnectPresetSite(const CSiteInfo&) override { return false; }
    void SetCameraButton(bool, int) override {}
};

// Always reports that a connection is being made, which is the state the LAN connect dialog is
// meant to be seen in, and remembers the finished value so that what the dialog sets can be read
// back.
class ConnectMain : public CConnectMainWindowDouble {
public:
    void SetConnectFinished(int value) override { finished = value; }
    int GetConnectFinished() override { return finished; }
    bool IsConnecting() override { return true; }
    // The mask keeps the index inside the 16 entries whatever slot is asked for: 3 gives entry 3,
    // 16 wraps to entry 0, and -1 gives entry 15. It works because the array size is a power of
    // two.
    CSecureChInfo* GetSecureChInfo(int slot) override { return &secure[slot & 15]; }
    int finished = 0;
    CSecureChInfo secure[16]{};
};

// Opens the options sheet modally on one page and looks at either the whole sheet or just that
// page. The pages are numbered in tab order from 0, so 0 is SystemInfo, 1 Display, 2 Modem and 3
// Etc, as the rows at the end of the table use them.
void OpenSheetPage(RowVisit& v, int page, bool lookAtSheet) {
    OptionsStation s;
    // The answer must be set up before DoModal, which does not return until the dialog closes. The
    // callback runs while the sheet is open, and IDCANCEL then ends it. The other modal rows
    // follow the same order.
    v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        // The cast is unchecked and holds only because the sheet is the one modal window this
        // function opens.
        auto& sheet = static_cast<CSetupSheet&>(w);
        sheet.SetActivePage(page);
        testing_ui::ProcessEvents();
        // With lookAtSheet the frame, tabs and buttons are looked at along with the page;
        // otherwise the page alone. If the sheet has no active page, nothing is looked at.
        if (lookAtSheet)
            v.look(sheet);
        else if (CPropertyPage* shown = sheet.GetActivePage())
            v.look(*shown);
    });
    // The sheet uses s.host, so the station is declared first and outlives it.
    CSetupSheet sheet("Setup", nullptr, 1, s.host, 0, false);
    sheet.DoModal();
}

// A skinned main window on the station's artwork, with no site connected, as the program opens
// it; search shows it in its search layout.
void OpenMainWindow(RowVisit& v, bool search) {
    // The station is declared before the dialog so that it is ready when Create runs and is still
    // there when the dialog is destroyed.
    MainWindowStation station;
    CDizudeSkinDlg dlg;
    if (!dlg.Create())
        return;
    dlg.ShowWindow(SW_SHOW);
    testing_ui::ProcessEvents();
    if (search) {
        // The window is first shown in its ordinary layout and switched afterwards, so the search
        // row also goes through the change of layout. The second round of events lets the moved
        // controls settle before the look.
        dlg.ShowSearchLayout(TRUE);
        testing_ui::ProcessEvents();
    }
    v.look(dlg);
    // Destroyed by hand while both the dialog object and the station are still alive.
    dlg.DestroyWindow();
}

// A strip of the three division buttons (4, 9 and 16 cameras), each with its down face beside it.
std::vector<uint8_t> DivisionStrip(int width, int height) {
    // Two columns for the faces and three rows for the buttons. With the 40 by 28 size used below,
    // the strip is 80 by 84 pixels.
    QImage strip(2 * width, 3 * height, QImage::Format_RGB32);
    strip.fill(Qt::darkGray);
    QPainter p(&strip);
    p.setPen(Qt::white);
    const char* labels[] = {"4", "9", "16"};
    // The same label is drawn in both columns, so the up and down faces look alike. For i = 2,
    // "16" is centred in the cells that start at y = 56, one at x = 0 and one at x = 40.
    for (int i = 0; i < 3; ++i)
        for (int face = 0; face < 2; ++face)
            p.drawText(QRect(face * width, i * height, width, height), Qt::AlignCenter, labels[i]);
    // The painter is still in scope, so it is ended explicitly to finish drawing before the image
    // is saved.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Writes a complete BMP file, headers included, into bytes through the buffer, so the caller
    // can load it from memory as it would a file from disk.
    strip.save(&buffer, "BMP");
    return {bytes.begin(), bytes.end()};
}

// The connect dialogs make their gauge at run time over the empty static that marks its place.
constexpr testing_ui::AllowedOverlap kGaugeOverItsPlace[] = {
    {1074, 101, "the gauge is made over the empty static that marks its place"}};

} // namespace

// Builds the table without opening anything; a window appears only when its row's function is
// called. Modeless windows are created, looked at through LookShown and destroyed, while modal
// ones are looked at from inside the prompter's answer. A fourth entry, where present, lists the
// overlaps the row allows.
std::vector<testing_ui::WindowRow> ClientRows() {
    return {
        // --- common dialogs ---
        {"CBusyDlg", "source/center/common/windows/BusyDlg.cpp",
         [](RowVisit& v) {
             // Playing the station's search clip under the setup's text, as the setup's long
             // operations show it.
             CBusyDlg dlg;
             if (dlg.Create(nullptr)) {
                 dlg.SetCaption("Initializing... please wait!");
                 dlg.SetAnimationFile((ui::ArtworkFolder() / "data").string() + "\\findcomp.avi");
                 LookShown(v, dlg);
                 dlg.Close();
             }
         }},
        {"CEmptyDlg", "source/center/common/windows/EmptyDlg.cpp",
         [](RowVisit& v) {
             CEmptyDlg dlg;
             if (dlg.Create(nullptr)) {
                 LookShown(v, dlg);
                 dlg.DestroyWindow();
             }
         }},
        {"CWaitNoticeDlg", "source/center/common/windows/WaitNoticeDlg.cpp",
         [](RowVisit& v) {
             CWaitNoticeDlg dlg;
             dlg.SetText("Downloading the log list");
             if (dlg.Create(nullptr)) {
                 LookShown(v, dlg);
                 dlg.DestroyWindow();
             }
         }},
        {"CWarningDlg", "source/center/common/windows/WarningDlg.cpp",
         [](RowVisit& v) {
             CWarningDlg dlg;
             if (dlg.Create(nullptr)) {
                 dlg.SetMessage("The recording drive of site S0001 is almost full.");
                 LookShown(v, dlg);
                 dlg.DestroyWindow();
             }
         }},
        // --- connection and address book ---
        {"CDialProgressDlg", "source/center/connect/windows/DialProgressDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             NoDialer dialer;
             // Clearing the record first keeps the three strings below terminated, as each copy
             // stops one byte short of its field.
             CSiteInfo site{};
             std::strncpy(site.szSiteID, "S0001", sizeof site.szSiteID - 1);
             // For a dial-up site the address field carries a telephone number, where the LAN rows
             // put an IP address.
             std::strncpy(site.szAddress, "555-1234", sizeof site.szAddress - 1);
             std::strncpy(site.szSiteName, "Front entrance", sizeof site.szSiteName - 1);
             CDialProgressDlg dlg(nullptr, &dialer, site);
             // This dialog is ended with IDABORT, not with the IDCANCEL that the address-book
             // dialogs get.
             v.prompter.AnswerModal(IDABORT, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         },
         kGaugeOverItsPlace},
        {"CDownloadProgressDlg", "source/center/common/windows/DownloadProgressDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             CDownloadProgressDlg dlg;
             if (dlg.Create(nullptr)) {
                 LookShown(v, dlg);
                 dlg.DestroyWindow();
             }
         }},
        {"CFavoriteNameDlg", "source/center/connect/windows/FavoriteNameDlg.cpp",
         [](RowVisit& v) {
             CFavoriteNameDlg dlg;
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CFavoritesDlg", "source/center/connect/windows/FavoritesDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             FavoritesHost host;
             CFavoritesDlg dlg(host);
             // The path lies inside the row's own station, so the user's real favourites are
             // neither read nor changed.
             dlg.SetPath(station.Root() / "data" / "Favorites.dat");
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CLanConnectDlg", "source/center/connect/windows/LanConnectDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             // The dialog keeps working with this object through the pointer it is given, so it is
             // declared first and outlives the dialog.
             ConnectMain main;
             CLanConnectDlg dlg(nullptr, &main);
             CLanConnectRequest request;
             request.siteId = "S0001";
             request.address = "127.0.0.1";
             request.port = 8080;
             request.siteName = "Front entrance";
             dlg.SetRequest(request);
             if (dlg.Create(nullptr)) {
                 LookShown(v, dlg);
                 dlg.DestroyWindow();
             }
         },
         kGaugeOverItsPlace},
        {"CNewGroupDlg", "source/center/connect/windows/NewGroupDlg.cpp",
         [](RowVisit& v) {
             CNewGroupDlg dlg;
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CNewSiteDlg", "source/center/connect/windows/NewSiteDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             // Makes sure the station has a data folder, as this row writes no file there itself.
             // The call does nothing if the folder already exists.
             std::filesystem::create_directories(station.Root() / "data");
             ScopedSiteTreeOwner owner;
             // The dialog is handed a pointer to this list, so the list must outlive it; declaring
             // it first ensures that.
             CSiteItemList book = AddressBook();
             CNewSiteDlg dlg;
             dlg.SetSiteList(&book);
             dlg.SetListKind(CSiteListFile::kLanList);
             dlg.SetGroupOrdinal(0);
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CSiteTreeDlg", "source/center/connect/windows/SiteTreeDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             // Unlike CNewSiteDlg, this dialog is not handed a list, so the address book has to be
             // on disk before it opens.
             WriteAddressBook(station);
             ScopedSiteTreeOwner owner;
             CSiteSetupStore store;
             store.m_pSiteInfo = std::make_unique<CSiteInfo>();
             // The store owns the record. Clearing it leaves every field zero whatever its
             // constructor put there, so the dialog starts from a blank site.
             std::memset(store.m_pSiteInfo.get(), 0, sizeof(CSiteInfo));
             CSiteTreeDlg dlg;
             dlg.SetListKind(CSiteListFile::kLanList);
             dlg.SetSiteStore(&store);
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        // --- the look's windows ---
        {"CAboutDlg", "source/center/look/windows/AboutDlg.cpp",
         [](RowVisit& v) {
             std::unique_ptr<CSkinInfo> skin = CreateSkinInfo(0);
             // The global only borrows the skin, which the unique_ptr owns. It is set before the
             // dialog is built and cleared before the skin is freed at the end of the row, so it
             // never points at a dead object.
             g_pSkinInfo = skin.get();
             CAboutDlg dlg(nullptr, 0, false);
             v.prompter.AnswerModal(IDOK, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
             g_pSkinInfo = nullptr;
         }},
        {"CButtonBarDlg", "source/center/look/windows/ButtonBarDlg.cpp",
         [](RowVisit& v) {
             constexpr int kWidth = 40, kHeight = 28;
             CWnd owner;
             // A bare 400 by 300 popup that serves only as the bar's owner. Without it there is
             // nothing to attach the bar to, so the row ends.
             if (!owner.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0))
                 return;
             CImage strip;
             const std::vector<uint8_t> file = DivisionStrip(kWidth, kHeight);
             CButtonBarDlg bar;
             // ReadFromMemory returns 0 on success, and the buttons are created only if the strip
             // has loaded. The strip is declared before the bar because the buttons are given its
             // address.
             if (strip.ReadFromMemory(file.data(), file.size()) == 0 &&
                 bar.CreateButtons(3, kWidth, kHeight, &owner, 77, BUTTONBAR_HIDE_ON_PRESS)) {
                 // Each rectangle covers one up face in the left column: for i = 1 it runs from y
                 // = 28 to y = 56 and from x = 0 to x = 40. The down face lies just to its right
                 // in the strip.
                 for (int i = 0; i < 3; ++i)
                     bar.AddButton(&strip, CRect(0, i * kHeight, kWidth, (i + 1) * kHeight), i);
                 bar.ShowAt(100, 250);
                 testing_ui::ProcessEvents();
                 v.look(bar);
             }
             // Reached whether or not the bar could be made, so the popup is not left on the
             // screen for later rows.
             owner.DestroyWindow();
         }},
        {"CCameraSelectDlg", "source/center/look/windows/CameraSelectDlg.cpp",
         [](RowVisit& v) {
             // Answers true for cameras 0 to 7 and false from 8 upwards, so the dialog is seen
             // with both kinds of camera at once.
             CCameraSelectDlg dlg(nullptr, [](int camera) { return camera < 8; });
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CDateListDlg", "source/center/look/windows/DateListDlg.cpp",
         [](RowVisit& v) {
             CDateListDlg dlg;
             dlg.SetPosition(120, 80);
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             // The mask has bits 1, 2, 4 to 7 and 12 to 15 set, which mixes single gaps, runs and
             // long empty stretches in one look.
             dlg.DoModalForMonth(2024, 6, 0x0000F0F6u);
         }},
        {"CHourSelectDlg", "source/center/look/windows/HourSelectDlg.cpp",
         [](RowVisit& v) {
             CHourSelectDlg dlg;
             // Bits 8 to 23 are set and bits 0 to 7 are clear, so the dialog is seen with both set
             // and clear hours.
             dlg.m_dwHourMask = 0x00FFFF00u;
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CNetworkPortDlg", "source/center/look/windows/NetworkPortDlg.cpp",
         [](RowVisit& v) {
             // Opened as the program opens it: from the Ports button of the options sheet's
             // Other page.
             OptionsStation s;
             // Two modal windows are nested here, so two answers are set up before the sheet
             // opens, in the order the windows appear. This first one is for the sheet: it does
             // not look at it, but turns to page 3 and presses the button that opens the port
             // dialog.
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
                 auto& sheet = static_cast<CSetupSheet&>(w);
                 sheet.SetActivePage(3);
                 testing_ui::ProcessEvents();
                 if (CPropertyPage* page = sheet.GetActivePage())
                     testing_ui::ClickControl(*page, CSetupEtc::IDC_PORTS);
             });
             // The second answer goes to the port dialog, opened while the sheet's callback is
             // still at work, and is the only one that looks.
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             CSetupSheet sheet("Setup", nullptr, 1, s.host, 0, false);
             sheet.DoModal();
         }},
        {"CSetupCamera", "source/center/look/windows/SetupCamera.cpp",
         [](RowVisit& v) {
             // The camera tree beside the main window on a screen wider than it, with two sites.
             testing_support::TempStation station;
             fakesite::FakeSite site;
             // Leaving here is harmless to the rest of the row because nothing has yet been set
             // that needs undoing.
             if (!site.Start())
                 return;
             // Connect is given only an address and a name, so the ports on which the fake site is
             // listening must be in the settings before it is called.
             plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                       std::to_string(site.ControlPort()));
             plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                       std::to_string(site.VideoPort()));
             CServiceManager session;
             testing_ui::OffUiThread([&] { return session.Connect("127.0.0.1", "Tree"); });
             session_test::ScopedSiteContexts contexts;
             contexts.SetCurrentSession(&session);
             std::unique_ptr<CSiteSetupStore> stores[2];
             const char* ids[] = {"S0001", "S0002"};
             for (int slot = 0; slot < 2; ++slot) {
                 stores[slot] = std::make_unique<CSiteSetupStore>();
                 stores[slot]->m_pSiteInfo = std::make_unique<CSiteInfo>();
                 std::memset(stores[slot]->m_pSiteInfo.get(), 0, sizeof(CSiteInfo));
                 // The ids have five characters, so copying eight also writes three zero bytes and
                 // the text is terminated.
                 std::strncpy(stores[slot]->m_pSiteInfo->szSiteID, ids[slot], 8);
                 for (int camera = 0; camera < 4; ++camera) {
                     // The first bytes of the block hold one flag per camera, and the names start
                     // at byte 16, 14 bytes apart: camera 0 at 16, camera 3 at 58. "Entrance 4"
                     // takes 10 of its 14 bytes, so a longer name must stay within 14 or it runs
                     // into the next one.
                     stores[slot]->m_abHwSetup[camera] = 1;
                     const std::string name = "Entrance " + std::to_string(camera + 1);
                     std::memcpy(stores[slot]->m_abHwSetup + 16 + 14 * camera, name.data(), name.size());
                 }
                 contexts.SetStore(slot, stores[slot].get());
             }
             ui::ScreenCaps screen{1600, 1200, 24};
             // The override holds a pointer to the local variable, so it has to be reset before
             // the row ends. It is set before the window is created so that PlaceWindow works with
             // the 1600 by 1200 screen.
             ui::SetTestScreenCaps(&screen);
             {
                 // The inner block destroys the window object before the screen override, the
                 // contexts and the session it depends on are taken away. If Create fails, the
                 // clean-up below still runs.
                 CSetupCamera window;
                 if (window.Create()) {
                     window.PlaceWindow();
                     CTreeCtrl& tree = window.GetTree();
                     // Only the first site is expanded, so the look covers an open branch with its
                     // cameras and a closed one beside it.
                     if (HTREEITEM first = tree.GetRootItem())
                         tree.Expand(first, TVE_EXPAND);
                     testing_ui::ProcessEvents();
                     v.look(window);
                     window.DestroyWindow();
                 }
             }
             ui::SetTestScreenCaps(nullptr);
             // Called by hand because the stores were declared after contexts and are therefore
             // destroyed before it; the contexts must let go of those pointers first.
             contexts.Restore();
             // The session is closed while the fake site is still running, so the other end is
             // there to take part in the disconnect; the site stops only afterwards.
             testing_ui::RunOffUiThread([&] { session.CloseConnect(); });
             site.Stop();
         }},
        // --- the local options sheet and its pages, in tab order ---
        {"CSetupSheet", "source/center/look/windows/SetupSheet.cpp",
         [](RowVisit& v) { OpenSheetPage(v, 1, true); }},
        {"CSetupSheet.SystemInfo", "source/center/look/windows/SetupSystemInfo.cpp",
         [](RowVisit& v) { OpenSheetPage(v, 0, false); }},
        {"CSetupSheet.Display", "source/center/look/windows/SetupDisplay.cpp",
         [](RowVisit& v) { OpenSheetPage(v, 1, false); }},
        {"CSetupSheet.Modem", "source/center/look/windows/SetupModem.cpp",
         [](RowVisit& v) { OpenSheetPage(v, 2, false); }},
        {"CSetupSheet.Etc", "source/center/look/windows/SetupEtc.cpp",
         [](RowVisit& v) { OpenSheetPage(v, 3, false); }},
        // --- the shell ---
        {"CAgreementDlg", "source/center/shell/windows/AgreementDlg.cpp",
         [](RowVisit& v) {
             testing_support::TempStation station;
             CAgreementDlg dlg;
             // Closed with IDCANCEL and not IDOK, so the row looks at the agreement without
             // accepting it.
             v.prompter.AnswerModal(IDCANCEL, [&](CWnd& w) { v.look(w); });
             dlg.DoModal();
         }},
        {"CDizudeDlg.Live", "source/center/shell/windows/DizudeDlgTemplate.cpp",
         [](RowVisit& v) { OpenMainWindow(v, false); }},
        {"CDizudeDlg.Search", "source/center/shell/windows/DizudeDlgTemplate.cpp",
         [](RowVisit& v) { OpenMainWindow(v, true); }},
    };
}

} // namespace dizude_layout
