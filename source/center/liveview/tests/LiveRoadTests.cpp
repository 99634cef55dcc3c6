// The whole live road under a site's full load: a fake site over loopback sends all 16 cameras at
// the full rate (CIF, 30 pictures a second each), its session queues them, and the decode thread,
// with the multi-site control pausing and resuming the site at the queue's thresholds as the live view
// part has it, decodes them into the mosaic's 16 cells.
#include "LiveViewTestSupport.h"

#include "platform/base/Settings.h"
#include "source/center/liveview/MultiSiteControl.h"
#include "source/center/session/LiveReceiver.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionWaits.h"
#include "testing/fakesite/FakeSite.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace liveview_test;

constexpr int kCells = 16;
constexpr uint16_t kEveryCell = 0xFFFF;
// A sanitizer build on a loaded two-core machine decodes far fewer than the 480 pictures a second
// the site sends: the deadline leaves room for many pauses and resumes.
constexpr auto kRoadWait = std::chrono::seconds(60);

// Notes which cells of site slot 0 got a picture since the last Clear, and counts the pictures that
// came to another place than their camera's cell or without the site's picture size. While held,
// every picture waits in it, its worker with it, until Release.
class CellRecorder : public ILivePictureSink {
public:
    void ShowFrame(LiveCellSlot slot, const CLivePicture& picture) override {
        const CSIBoxIndex* index = picture.frame ? picture.frame->GetIndex() : nullptr;
        const int camera = index ? index->FrameID.GetCamera() : -1;
        {
            std::unique_lock lock(m_lock);
            m_changed.wait_for(lock, kRoadWait, [&] { return !m_held; });
            if (slot.site != 0 || slot.cell != camera || slot.cell < 0 || slot.cell >= kCells ||
                picture.width != 352 || picture.height != 288 || !picture.pixels)
                ++m_misplaced;
            else
                m_cells = uint16_t(m_cells | (1u << slot.cell));
        }
        m_changed.notify_all();
    }
    // Waits (bounded) until every cell has had a picture since the last Clear; the cells that had.
    uint16_t WaitForEveryCell() {
        std::unique_lock lock(m_lock);
        m_changed.wait_for(lock, kRoadWait, [&] { return m_cells == kEveryCell; });
        return m_cells;
    }
    void Clear() {
        std::lock_guard lock(m_lock);
        m_cells = 0;
    }
    void Hold() {
        std::lock_guard lock(m_lock);
        m_held = true;
    }
    void Release() {
        {
            std::lock_guard lock(m_lock);
            m_held = false;
        }
        m_changed.notify_all();
    }
    int Misplaced() {
        std::lock_guard lock(m_lock);
        return m_misplaced;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_held = false;
    uint16_t m_cells = 0;
    int m_misplaced = 0;
};

class FullSiteLoad : public ::testing::Test {
protected:
    void SetUp() override {
        SetSessionWaitsForTests(kWaitMs);
        ASSERT_TRUE(site.Start());
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(site.ControlPort()));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(site.VideoPort()));
        CServiceManager& session = *g_apSiteSession[0];
        // A push that leaves too many frames queued pauses every site through the multi-site
        // control, which the queue carries as the live view part sets it.
        queue.SetFlowControl(&control);
        ASSERT_EQ(session.Connect("127.0.0.1", "SiteA", &queue), 0);
        ASSERT_TRUE(session.Login("code", "pw"));
        // Every camera of the site in the cell of its number, as the camera buttons place them.
        SiteStack::MakeCurrent(0);
        for (int camera = 0; camera < kCells; ++camera)
            control.AddCamera(CurrentSiteHandle().store, camera);
    }
    void TearDown() override {
        cells.Release();
        control.Stop();
        thread.Stop();
        g_apSiteSession[0]->CloseConnect();
        site.Stop();
        SetSessionWaitsForTests(0);
    }

    testing_support::TempStation station;
    RecordingOwner owner;
    CFrameQueue queue;
    SiteStack sites{&owner, 1};
    CMultiSiteControl control{&owner};
    CellRecorder cells;
    fakesite::FakeSite site;
    CLiveDecodeThread thread{queue, GetLiveFrameEvent()};
};

TEST_F(FullSiteLoad, EveryCameraOfASiteAtFullRateShowsInItsCellAndComesBackAfterABacklog) {
    ASSERT_EQ(g_wCurrentScreenMask, kEveryCell);
    ASSERT_EQ(g_apSiteStore[0]->m_wCameraMask2, kEveryCell);
    ASSERT_EQ(thread.Start(LiveRoad{&owner.requested, &control, &cells, 0}, 0, "live", RECT{0, 0, 1280, 960}),
              0);
    ASSERT_TRUE(control.Start(control.GetMask()));
    ASSERT_TRUE(site.WaitForLiveMask(kEveryCell, kWaitMs));
    EXPECT_EQ(cells.WaitForEveryCell(), kEveryCell);

    // A machine that cannot keep up: the pictures wait in the sink, the workers and then the decode
    // thread with them, the queue fills and the site is paused for the backlog.
    cells.Hold();
    ASSERT_TRUE(site.WaitForLiveMask(0, uint32_t(std::chrono::milliseconds(kRoadWait).count())))
        << "the backlog did not pause the site";
    EXPECT_TRUE(control.IsPausedForBacklog());
    // Once the backlog has drained the site sends again, and every cell gets fresh pictures.
    cells.Release();
    ASSERT_TRUE(site.WaitForLiveMask(kEveryCell, uint32_t(std::chrono::milliseconds(kRoadWait).count())))
        << "the site was not resumed after the backlog drained";
    for (int round = 0; round < 2; ++round) {
        cells.Clear();
        EXPECT_EQ(cells.WaitForEveryCell(), kEveryCell) << "round " << round;
    }
    EXPECT_EQ(cells.Misplaced(), 0);
}

} // namespace
