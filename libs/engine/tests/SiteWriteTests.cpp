#include "libs/engine/BufferCodes.h"
#include "libs/engine/ControllerSiteWrite2.h"
#include "libs/engine/VThreadWriteManager2.h"
#include "libs/engine/WriteCodes.h"
#include "libs/engine/tests/WritePathSupport.h"
#include "platform/imaging/MotionDetectionInfoEx.h"
#include "platform/imaging/WaterMark.h"

#include <gtest/gtest.h>

#include <map>

using namespace write_test;

namespace {

constexpr long kIndex = 4096 + 80 * 256; // 256 frames a box
constexpr long kData = 4096 + 150000;
constexpr int kW = 128;
constexpr int kH = 96;

class SiteWrite : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MakeRing(1, kIndex, kData), 5u);
        ASSERT_EQ(store.Open(), 0);
        ASSERT_EQ(site.Create(store.list.get(), store.index.get(), kIndex, kData, nullptr), 0);
        for (int camera : {0, 1})
            ASSERT_EQ(site.CreateEncodeManager(IMGSIZE{kW, kH}, camera, 151, 50, 0, 0), 0);
    }

    // Records picture k of a camera at time t; 0 or the controller's result.
    long Put(int camera, const CVTime& t, int k, uint32_t flags = 0, int record = 1, uint32_t sensor = 0,
             uint32_t motion = 0) {
        Station::SetNow(t);
        auto pixels = Picture(kW, kH, k + camera * 7);
        tagWriteControllerFrame f = Record(camera, t, pixels.data());
        f.dwFlags = flags;
        f.lRecord = record;
        f.dwSensor = sensor;
        f.dwMotion = motion;
        return site.SetFrame(&f);
    }

    Station station;
    Store store;
    CControllerSiteWrite2 site;
    CVTime base{2024, 6, 1, 12, 0, 0, 0};
};

CSITimeIndex Record(CTotalIndexManager2& index, long kind, const CVTime& t) {
    CSITimeIndex r;
    CVTime at = t;
    EXPECT_EQ(index.Search(at, &r, 1, kind), 0) << "kind " << kind;
    return r;
}

} // namespace

// A minute of two cameras at five pictures a second, with a sensor alarm on camera 0, motion and
// a pre-alarm on camera 1 and the watermark on camera 0, read back frame by frame.
TEST_F(SiteWrite, ARecordedMinuteReadsBackFrameByFrame) {
    site.SetWaterMarkStatus(1, 0);
    for (int k = 0; k < 300; ++k) {
        const CVTime t = base + k * 20;
        const int second = k / 5;
        ASSERT_EQ(Put(0, t, k, 0, 1, second >= 10 && second <= 12 ? 0x4 : 0), 0) << k;
        if (second >= 40 && second < 45) {
            ASSERT_EQ(Put(1, t, k, VF_FLAG_PREALARM, 0), 0) << k; // kept back
            continue;
        }
        if (k == 225) {
            ASSERT_EQ(site.SetPreAlarmFrame(1), 0); // the alarm: what was kept back goes first
        }
        const uint32_t flags = second >= 45 && second < 48 ? VF_FLAG_PREALARM : 0;
        ASSERT_EQ(Put(1, t, k, flags, 1, 0, second == 30 || second == 31 ? 0x2 : 0), 0) << k;
    }
    ASSERT_EQ(Put(0, base + 6000, 300), 0); // the next minute closes this one
    site.Destroy();

    const auto frames = ReadStore();
    ASSERT_EQ(frames.size(), 601u);
    EXPECT_GT(frames.back().box, 1); // the minute took more than one box

    // Numbers, times, key frames and the watermark, camera by camera in time order.
    std::map<int, std::vector<const StoredFrame*>> byCamera;
    for (const auto& f : frames)
        byCamera[f.Camera()].push_back(&f);
    ASSERT_EQ(byCamera[0].size(), 301u);
    ASSERT_EQ(byCamera[1].size(), 300u);
    CWaterMark checker;
    for (int camera : {0, 1}) {
        auto list = byCamera[camera];
        std::stable_sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->Time() < b->Time(); });
        for (size_t k = 0; k < list.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "camera " << camera << " frame " << k);
            const StoredFrame& f = *list[k];
            const CSIBoxIndex& h = f.Header();
            EXPECT_EQ(f.Time(), base + static_cast<int64_t>(k) * 20);
            EXPECT_EQ(h.bySequence, k % 5 + 1);
            EXPECT_EQ(h.byCodecType, 151);
            const int second = static_cast<int>(k) / 5;
            if (camera == 1 && ((second >= 40 && second < 45) || k == 240)) {
                EXPECT_EQ(h.byFrameType, 1); // pre-alarm pictures, and the first after them
            }
            if (h.byFrameType == 1) {
                EXPECT_EQ(h.GetIFrameTime(), f.Time());
            } else {
                EXPECT_LT(h.GetIFrameTime(), f.Time());
            }
            CVFrame2 frame;
            ASSERT_EQ(frame.Create(const_cast<BYTE*>(f.bytes.data()), static_cast<long>(f.bytes.size()), 1),
                      1);
            BYTE* video = nullptr;
            long length = 0;
            frame.GetVideoBuffer(&video, &length);
            ASSERT_GT(length, 0);
            if (camera == 0) {
                EXPECT_EQ(h.dwFlags & VF_FLAG_WATERMARK, VF_FLAG_WATERMARK);
                EXPECT_TRUE(checker.ChkWaterMark_Image(video, length, video + length));
            } else {
                EXPECT_EQ(h.dwFlags & VF_FLAG_WATERMARK, 0u);
            }
        }
    }

    // The kept-back pictures were written in order, right before the alarm picture.
    size_t at = 0;
    while (at < frames.size() && !(frames[at].Camera() == 1 && frames[at].Time() == base + 4000))
        ++at;
    ASSERT_LT(at + 25, frames.size());
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(frames[at + i].Camera(), 1);
        EXPECT_EQ(frames[at + i].Time(), base + 4000 + i * 20) << i;
        EXPECT_EQ(frames[at + i].Header().dwFlags & VF_FLAG_PREALARM, VF_FLAG_PREALARM);
    }
    EXPECT_EQ(frames[at + 25].Camera(), 1);
    EXPECT_EQ(frames[at + 25].Time(), base + 4500);
    EXPECT_EQ(frames[at - 1].Camera(), 0);
    EXPECT_EQ(frames[at - 1].Time(), base + 4500);

    // One time-index record of each kind for the minute, and the next minute's time record.
    auto index = OpenIndex();
    const CSITimeIndex time = Record(*index, TI_KIND_TIME, base);
    EXPECT_EQ(time.dwBoxID, 1u);
    EXPECT_EQ(time.GetFrameTime(), base);
    EXPECT_EQ(time.FrameID.GetCamera(), 0);
    EXPECT_EQ(time.dwCamera[0], 1u);
    EXPECT_EQ(time.dwCamera[1], 2u);
    const CSITimeIndex sensor = Record(*index, TI_KIND_SENSOR, base);
    EXPECT_EQ(sensor.GetFrameTime(), base + 1000);
    EXPECT_EQ(sensor.dwCamera[0], 0x4u);
    EXPECT_EQ(sensor.dwCamera[1], 0u);
    const CSITimeIndex motion = Record(*index, TI_KIND_MOTION, base);
    EXPECT_EQ(motion.GetFrameTime(), base + 3000);
    EXPECT_EQ(motion.dwCamera[1], 0x2u);
    const CSITimeIndex preAlarm = Record(*index, TI_KIND_PREALARM, base);
    EXPECT_EQ(preAlarm.GetFrameTime(), base + 4000);
    EXPECT_EQ(preAlarm.dwCamera[1], 2u);
    EXPECT_EQ(preAlarm.dwBoxID, static_cast<uint32_t>(frames[at].box));
    const CSITimeIndex next = Record(*index, TI_KIND_TIME, base + 6000);
    EXPECT_EQ(next.GetFrameTime(), base + 6000);
    EXPECT_EQ(next.dwCamera[1], 0u);
}

TEST_F(SiteWrite, PreAlarmBuffersAreClearedPerCameraOrAll) {
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(Put(0, base + k * 20, k, VF_FLAG_PREALARM, 0), 0);
        ASSERT_EQ(Put(1, base + k * 20, k, VF_FLAG_PREALARM, 0), 0);
    }
    auto held = [&](int camera) {
        long n = -1;
        site.GetEncodeManager(camera)->GetPreAlarmBuffer()->GetBufferStatus(BUF_STATUS_COUNT, &n);
        return n;
    };
    EXPECT_EQ(held(0), 3);
    EXPECT_EQ(site.ClearPreAlarmBuffer(16), WR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(site.ClearPreAlarmBuffer(-2), WR_ERR_BAD_ARGUMENT);
    EXPECT_EQ(site.ClearPreAlarmBuffer(0), 0);
    EXPECT_EQ(held(0), 0);
    EXPECT_EQ(held(1), 3);
    EXPECT_EQ(site.ClearPreAlarmBuffer(-1), 0);
    EXPECT_EQ(held(1), 0);
    EXPECT_EQ(site.SetPreAlarmFrame(1), 0); // nothing left to write
    EXPECT_EQ(site.SetPreAlarmFrame(9), 0); // a camera without an encoder has nothing either
    site.Destroy();
    EXPECT_TRUE(ReadStore().empty());
}

TEST_F(SiteWrite, ResultsForCamerasEncodersAndWrites) {
    auto pixels = Picture(kW, kH, 0);
    tagWriteControllerFrame f = Record(16, base, pixels.data());
    EXPECT_EQ(site.SetFrame(&f), WR_ERR_NO_MANAGER);
    f = Record(5, base, pixels.data());
    EXPECT_EQ(site.SetFrame(&f), WR_ERR_ENCODE); // a manager without an encoder
    EXPECT_EQ(site.SetFrame(nullptr), WR_ERR_BAD_ARGUMENT);
    ASSERT_NE(site.GetWriteManager(), nullptr);
    site.Destroy();
    EXPECT_EQ(site.GetWriteManager(), nullptr);
    EXPECT_EQ(site.SetFrame(&f), WR_ERR_NO_MANAGER);
}

// A store whose list names no box cannot be opened: Create says so, and pictures are refused.
TEST(SiteWriteStore, AStoreWithoutBoxesIsReported) {
    Station station;
    ASSERT_EQ(MakeRing(0, kIndex, kData), 0u);
    Store store;
    ASSERT_EQ(store.Open(), 0);
    CControllerSiteWrite2 site;
    EXPECT_NE(site.Create(store.list.get(), store.index.get(), kIndex, kData, nullptr), 0);
    ASSERT_EQ(site.CreateEncodeManager(IMGSIZE{64, 48}, 0, 101, 80, 0, 0), 0);
    auto pixels = Picture(64, 48, 0);
    tagWriteControllerFrame f = Record(0, CVTime(2024, 6, 1, 12, 0, 0, 0), pixels.data());
    EXPECT_EQ(site.SetFrame(&f), WR_ERR_WRITE);
}

// Motion detection on the raw pictures of a camera, from its setup file; a new picture size
// restarts the encoder and carries the setup along.
TEST_F(SiteWrite, MotionFollowsTheSetupFileAndTheSize) {
    constexpr int w = 64, h = 48;
    ASSERT_EQ(site.CreateEncodeManager(IMGSIZE{w, h}, 2, 101, 80, 0, 0), 0);
    const std::string path = (station.Root() / "MDSetup.dat").string();
    EXPECT_EQ(site.MotionInit(2, path.c_str(), 8), WR_ERR_MOTION_UNREADABLE);
    CMotionDetectionInfoEx info;
    info.GetData()->nWidth[2] = w;
    info.GetData()->nHeight[2] = h;
    const IMGRECT area{0, 0, w, h};
    info.SetArea(2, 0, &area);
    ASSERT_TRUE(info.Write(path.c_str()));
    EXPECT_EQ(site.MotionInit(3, path.c_str(), 8), WR_ERR_MOTION_REFUSED); // no size for camera 3
    EXPECT_EQ(site.MotionInit(16, path.c_str(), 8), WR_ERR_MOTION_REFUSED);
    ASSERT_EQ(site.MotionInit(2, path.c_str(), 8), 0);

    auto still = Picture(w, h, 0);
    auto moved = Picture(w, h, 6);
    // Before the camera's first frame the picture only sets the detector up, as if it moved.
    EXPECT_TRUE(site.MotionDetect(still.data(), 2, nullptr));
    tagWriteControllerFrame f = Record(2, base, still.data());
    ASSERT_EQ(site.SetFrame(&f), 0);
    EXPECT_FALSE(site.MotionDetect(still.data(), 2, nullptr));
    IMGRECT where{};
    EXPECT_TRUE(site.MotionDetect(moved.data(), 2, &where));
    EXPECT_GT(where.right, where.left);
    EXPECT_FALSE(site.MotionDetect(still.data(), 5, nullptr)); // no setup for camera 5

    EXPECT_EQ(site.UpdateSize(2, path.c_str(), w, h, 8), WR_ERR_SIZE_UNCHANGED);
    ASSERT_EQ(site.UpdateSize(2, path.c_str(), 96, 64, 8), 0);
    EXPECT_EQ(site.GetEncodeManager(2)->GetImageSize().cx, 96);
    CMotionDetectionInfoEx written;
    ASSERT_TRUE(written.Read(path.c_str()));
    EXPECT_EQ(written.GetData()->nWidth[2], 96);
    IMGRECT scaled{};
    written.GetArea(2, 0, &scaled);
    EXPECT_EQ(scaled.right, 96);
    auto big = Picture(96, 64, 0);
    auto bigMoved = Picture(96, 64, 8);
    // The restarted encoder has handled no picture yet: the first one sets the detector up again.
    EXPECT_TRUE(site.MotionDetect(big.data(), 2, nullptr));
    f = Record(2, base + 100, big.data());
    ASSERT_EQ(site.SetFrame(&f), 0);
    EXPECT_FALSE(site.MotionDetect(big.data(), 2, nullptr));
    EXPECT_TRUE(site.MotionDetect(bigMoved.data(), 2, nullptr));
}
