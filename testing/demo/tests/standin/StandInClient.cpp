// A stand-in for the client in the demo's tests: in the station the demo prepared (DIZUDE_HOME),
// it prints the port table and the variant it finds, connects to 127.0.0.1 through the session
// library as the client does (which reads the ports from the same table), logs in with the site ID
// and password of the address book's first site, asks for live
// video of cameras 1 and 2, fetches the site's users' validity list as the client's connection and
// two of its minute's checks do, and ends once pictures and the lists have come. Exit code 0 when
// all of that worked.
#include "platform/base/Settings.h"
#include "source/center/connect/SiteListFile.h"
#include "source/center/session/FrameQueue.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionMainWindow.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/SiteSetupStore.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/session/tests/SessionMainWindowDouble.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

constexpr uint16_t kCameras = 0x0003;
constexpr int kPictures = 5;
constexpr auto kPictureWait = std::chrono::seconds(20);
// The validity list's fetches: the connection's own and two checks'.
constexpr int kValidityFetches = 3;
constexpr int32_t kSetupFileKind = 4096;

// The main window as the session reaches it: nothing to show here.
using NoWindow = CSessionMainWindowDouble;

std::string Port(const char* name) {
    return plat::Settings::GetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", name);
}

} // namespace

int main() {
    std::printf(
        "stand-in: control port %s, video port %s, COemType %u\n", Port("Main_Control_Port").c_str(),
        Port("Main_Video_Port").c_str(),
        plat::Settings::GetDword(plat::Hive::LocalMachine, "software\\zer4", "COemType", 0xFFFFFFFFu));
    std::fflush(stdout);

    // The site of the address book, as the client takes it from the LAN list.
    CSiteItemList book;
    std::string siteId;
    std::string password;
    if (CSiteListFile::ReadList(CSiteListFile::kLanList, book) == 0) {
        for (const CSiteItem& item : book) {
            if (item.nKind == CSiteItem::kSite) {
                siteId = CSiteListFile::Text(item.SiteInfo.szSiteID);
                password = std::to_string(item.SiteInfo.wPassword);
                break;
            }
        }
    }
    if (siteId.empty()) {
        std::printf("stand-in: the address book names no site\n");
        return 1;
    }

    session_test::ScopedSiteContexts contexts;
    NoWindow window;
    CSiteSetupStore store;
    CFrameQueue queue;
    CServiceManager session;
    contexts.SetMainWindow(&window).SetCurrentPointers(&session, &store);
    session.SetSiteName(siteId);
    if (session.Connect("127.0.0.1", "Demo", &queue) != 0 ||
        !session.Login(siteId.c_str(), password.c_str()) || session.StartLive(kCameras) != 0) {
        std::printf("stand-in: the site did not let the client in\n");
        return 1;
    }
    int pictures = 0;
    const auto deadline = std::chrono::steady_clock::now() + kPictureWait;
    while (pictures < kPictures && std::chrono::steady_clock::now() < deadline) {
        GetLiveFrameEvent().Wait(100);
        std::vector<uint8_t> bytes;
        int32_t tag = 0;
        while (queue.Pop(bytes, tag) > 0)
            ++pictures;
    }
    int lists = 0;
    for (int fetch = 0; fetch < kValidityFetches; ++fetch)
        lists += session.DownloadSetupFile("UExpired.dat", kSetupFileKind) ? 1 : 0;
    session.CloseConnect();
    contexts.Restore();
    std::printf("stand-in: %s\n", pictures >= kPictures ? "live pictures came" : "no live pictures came");
    std::printf("stand-in: the validity list came %d of %d times\n", lists, kValidityFetches);
    return pictures >= kPictures && lists == kValidityFetches ? 0 : 1;
}
