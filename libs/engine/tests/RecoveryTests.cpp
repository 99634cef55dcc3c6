#include "libs/engine/SavedFrameRecoveryManager.h"
#include "libs/engine/tests/RecoveryStoreSupport.h"
#include "platform/codec/EngineDecoderH263.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/videodb/VdbCodes.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace recovery_test;

namespace {

constexpr int kFrames = 60;      // per camera, five a second
constexpr int kKeyInterval = 10; // key frames at 0, 10, 20, ...
constexpr int kSoundEvery = 5;   // camera 0 carries a second of sound on every fifth frame
constexpr long kIndexSize = 4096 + 80 * 64;
constexpr long kDataSize = 4096 + 200 * 1024;

struct Written {
    CVTime time;
    int camera;
    int type;
    std::vector<uint8_t> video;
    bool sound;
};

class Recovery : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<StoreBuilder>("C:\\vdb\\SITE", 12, kIndexSize, kDataSize);
        ASSERT_TRUE(store->ok);
        CameraStream cam0(0, 176, 144, kKeyInterval), cam1(1, 176, 144, kKeyInterval);
        CameraStream wide(2, 640, 480, kKeyInterval);
        const std::vector<uint8_t> sound(1625, 0x33);
        for (int i = 0; i < kFrames; ++i) {
            const CVTime t = base + i * 20;
            auto f0 = cam0.Next(t, i % kSoundEvery == 0 ? &sound : nullptr);
            auto f1 = cam1.Next(t + 7);
            Keep(*f0, i % kSoundEvery == 0);
            Keep(*f1, false);
            ASSERT_TRUE(store->Put(f0.get()));
            ASSERT_TRUE(store->Put(f1.get()));
            if (i < 2) {
                auto f2 = wide.Next(t + 13);
                Keep(*f2, false);
                ASSERT_TRUE(store->Put(f2.get()));
            }
        }
        store->Finish();
        ASSERT_TRUE(store->ok);
    }

    void Keep(CVFrame2& f, bool sound) {
        BYTE* v = nullptr;
        long n = 0;
        f.GetVideoBuffer(&v, &n);
        written.push_back(Written{f.GetIndex()->GetFrameTime(), f.GetIndex()->FrameID.GetCamera(),
                                  f.GetIndex()->byFrameType, std::vector<uint8_t>(v, v + n), sound});
    }
    // Frame i of camera c as written.
    const Written& Of(int camera, int i) const {
        int seen = 0;
        for (const Written& w : written)
            if (w.camera == camera && seen++ == i)
                return w;
        return written.front();
    }
    // The picture a decoder of its own gives after frames first..last of the camera.
    std::vector<uint8_t> DirectDecode(int camera, int first, int last) const {
        CEngineDecoderH263 decoder(1);
        for (int i = first; i <= last; ++i) {
            const Written& w = Of(camera, i);
            EXPECT_TRUE(decoder.Decode(w.video.data(), static_cast<long>(w.video.size())));
        }
        return std::vector<uint8_t>(decoder.GetImage(), decoder.GetImage() + decoder.GetImageSize());
    }
    std::unique_ptr<CSavedFrameRecoveryManager> Manager(long kind) {
        auto m = std::make_unique<CSavedFrameRecoveryManager>(kind);
        if (kind == CSavedFrameRecoveryManager::kKindCenterLocal)
            EXPECT_EQ(m->InitData(store->Folder().c_str(), &kSite, &site), 0);
        else
            EXPECT_EQ(m->InitData(store->List(), store->Index(), &site), 0);
        return m;
    }

    testing_support::ScopedTimeZone zone{"UTC"};
    testing_support::TempStation station;
    std::unique_ptr<StoreBuilder> store;
    CVIFManager site;
    CVTime base{2024, 5, 6, 23, 59, 30, 0};
    std::vector<Written> written;
};

} // namespace

// A range that starts on a dependent frame goes back to its key frame and decodes forward, so
// the first picture is the whole picture of that moment.
TEST_F(Recovery, StartBetweenKeyFramesDecodesFromThePreviousKeyFrame) {
    auto m = Manager(1001);
    ASSERT_EQ(m->SetCameraSelect(0x1), 0);
    const Written& start = Of(0, 13);
    ASSERT_EQ(start.type, 3);
    m->SetRecoveryRange(start.time, base + 100000);
    _SFrameAvi d;
    ASSERT_EQ(m->GetNextFrame(&d), RECOVERY_FRAME);
    EXPECT_EQ(CVTime(static_cast<int32_t>(d.dwDay), static_cast<int32_t>(d.dwCSec)), start.time);
    EXPECT_EQ(d.dwCamera, 0u);
    EXPECT_EQ(d.dwKeyNeeded, 1u);
    EXPECT_EQ(d.dwWidth, 176u);
    EXPECT_EQ(d.dwHeight, 144u);
    EXPECT_EQ(d.dwDisplayHeight, 144u);
    EXPECT_EQ(d.dwHalfWidth, 176u);
    long length = 0;
    BYTE* picture = m->GetVideoData(&length);
    ASSERT_NE(picture, nullptr);
    const std::vector<uint8_t> expected = DirectDecode(0, 10, 13);
    ASSERT_EQ(static_cast<size_t>(length), expected.size());
    EXPECT_EQ(std::memcmp(picture, expected.data(), expected.size()), 0);

    // The next frame follows on from there.
    ASSERT_EQ(m->GetNextFrame(&d), RECOVERY_FRAME);
    EXPECT_EQ(CVTime(static_cast<int32_t>(d.dwDay), static_cast<int32_t>(d.dwCSec)), Of(0, 14).time);
    EXPECT_EQ(d.dwKeyNeeded, 0u);
    picture = m->GetVideoData(&length);
    const std::vector<uint8_t> next = DirectDecode(0, 10, 14);
    EXPECT_EQ(std::memcmp(picture, next.data(), next.size()), 0);

    // A new range is a seek: reading starts again at its start, from that frame's key frame.
    m->SetRecoveryRange(Of(0, 37).time, base + 100000);
    ASSERT_EQ(m->GetNextFrame(&d), RECOVERY_FRAME);
    EXPECT_EQ(CVTime(static_cast<int32_t>(d.dwDay), static_cast<int32_t>(d.dwCSec)), Of(0, 37).time);
    EXPECT_EQ(d.dwKeyNeeded, 1u);
    picture = m->GetVideoData(&length);
    const std::vector<uint8_t> sought = DirectDecode(0, 30, 37);
    EXPECT_EQ(std::memcmp(picture, sought.data(), sought.size()), 0);
}

// Every reader kind reads the range of both cameras in time order: a frame exactly at the range
// end is delivered, the next one is past it. The store crosses midnight on the way.
TEST_F(Recovery, EveryReaderKindReadsTheRange) {
    const CVTime from = Of(0, 20).time, to = Of(1, 40).time;
    int expected = 0;
    for (const Written& w : written)
        if (w.time >= from && w.time <= to && w.camera < 2)
            ++expected;
    for (long kind : {1001L, 1002L, 1003L, 1004L, 1006L, 2000L}) {
        SCOPED_TRACE(kind);
        auto m = Manager(kind);
        ASSERT_TRUE(m->HasReader());
        m->SetCameraSelect(0x3);
        m->SetRecoveryRange(from, to);
        _SFrameAvi d;
        int got = 0;
        CVTime last;
        long rc = 0;
        while ((rc = m->GetNextFrame(&d)) == RECOVERY_FRAME) {
            const CVTime t(static_cast<int32_t>(d.dwDay), static_cast<int32_t>(d.dwCSec));
            EXPECT_GE(t, last);
            last = t;
            ++got;
            ASSERT_LE(got, expected);
        }
        EXPECT_EQ(rc, RECOVERY_END_OF_RANGE);
        EXPECT_EQ(got, expected);
        EXPECT_EQ(last, to);
    }
}

TEST_F(Recovery, SoundComesWithItsFrame) {
    auto m = Manager(1003);
    m->SetCameraSelect(0x1);
    m->SetRecoveryRange(Of(0, 4).time, Of(0, 5).time);
    _SFrameAvi d;
    long length = -1;
    int kind = -1;
    ASSERT_EQ(m->GetNextFrame(&d), RECOVERY_FRAME);
    EXPECT_EQ(m->GetAudioData(&length, &kind), nullptr);
    EXPECT_EQ(length, 0);
    ASSERT_EQ(m->GetNextFrame(&d), RECOVERY_FRAME);
    const BYTE* sound = m->GetAudioData(&length, &kind);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(length, 1625);
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(sound[0], 0x33);
    EXPECT_EQ(d.dwFlags & VF_FLAG_AUDIO, VF_FLAG_AUDIO);
    EXPECT_EQ(m->GetNextFrame(&d), RECOVERY_END_OF_RANGE);
}

// The standard capture widths get their display sizes.
TEST_F(Recovery, WideFramesGetTheirDisplaySize) {
    auto m = Manager(1001);
    m->SetCameraSelect(0x4);
    m->SetRecoveryRange(base, base + 100000);
    _SFrameAvi d;
    ASSERT_EQ(m->GetNextFrame(&d), RECOVERY_FRAME);
    EXPECT_EQ(d.dwCamera, 2u);
    EXPECT_EQ(d.dwWidth, 640u);
    EXPECT_EQ(d.dwDisplayWidth, 640u);
    EXPECT_EQ(d.dwDisplayHeight, 480u);
    EXPECT_EQ(d.dwHalfWidth, 320u);
    EXPECT_EQ(d.dwHalfHeight, 240u);
}

// The raw form hands out frames from the key frame before the range start; only the
// recorder's own store offers it.
TEST_F(Recovery, RawFramesStartAtAKeyFrame) {
    auto m = Manager(1001);
    m->SetCameraSelect(0x1);
    m->SetRecoveryRange(Of(0, 13).time, Of(0, 15).time);
    std::vector<CVTime> times;
    CVFrame2* f = nullptr;
    long rc = 0;
    while ((rc = m->GetNextKFrame(&f)) == RECOVERY_FRAME) {
        std::unique_ptr<CVFrame2> owned(f);
        times.push_back(f->GetIndex()->GetFrameTime());
        ASSERT_LE(times.size(), 10u);
    }
    EXPECT_EQ(rc, RECOVERY_END_OF_RANGE);
    EXPECT_EQ(f, nullptr);
    ASSERT_EQ(times.size(), 6u);
    EXPECT_EQ(times.front(), Of(0, 10).time);
    EXPECT_EQ(times.back(), Of(0, 15).time);

    auto other = Manager(1003);
    EXPECT_EQ(other->GetNextKFrame(&f), RECOVERY_NOT_OFFERED);
}

TEST_F(Recovery, ReadersRefuseTheOtherStartForm) {
    CSavedFrameRecoveryManager cache(1006), drive(1002);
    EXPECT_EQ(cache.InitData(store->List(), store->Index(), &site), RECOVERY_NOT_OFFERED);
    EXPECT_EQ(drive.InitData(store->Folder().c_str(), &kSite, &site), RECOVERY_NOT_OFFERED);
    _SFrameAvi d;
    EXPECT_EQ(drive.GetNextFrame(&d), RECOVERY_NOT_OFFERED); // no controller
    EXPECT_EQ(drive.SetCameraSelect(1), RECOVERY_NOT_OFFERED);
}

// Box-unit data whose dependent frame lost its key frame (the box before it was not copied), with
// the clock set back before it: the key frame looked for at the frame's time is its own camera's,
// and the read goes on past it. Another camera's key frame stored earlier at a later time would be
// handed out in its place again and again, and the read would never end.
TEST(RecoveryBoxUnit, AMissingKeyFrameIsReplacedByItsOwnCamerasNextOne) {
    testing_support::ScopedTimeZone zone{"UTC"};
    testing_support::TempStation station;
    StoreBuilder store("C:\\vdb\\SITE", 2, 4096 + 64 * 32, 4096 + 256 * 1024);
    ASSERT_TRUE(store.ok);
    const CVTime base{2024, 5, 6, 10, 0, 0, 0};
    CameraStream cam0(0, 176, 144, 10), cam1(1, 176, 144, 10);
    auto key0 = cam0.Next(base + 100);
    cam1.Next(base); // camera 1's key frame, in the box that was not copied
    auto lost = cam1.Next(base + 50);
    ASSERT_EQ(lost->GetIndex()->byFrameType, 3);
    auto next0 = cam0.Next(base + 300);
    CameraStream later1(1, 176, 144, 10);
    auto key1 = later1.Next(base + 200);
    for (CVFrame2* f : {key0.get(), lost.get(), key1.get(), next0.get()})
        ASSERT_TRUE(store.Put(f));
    store.Finish();
    ASSERT_TRUE(store.ok);

    CVIFManager site;
    CSavedFrameRecoveryManager m(CSavedFrameRecoveryManager::kKindBoxUnit);
    ASSERT_EQ(m.InitData(store.List(), store.Index(), &site), 0);
    ASSERT_EQ(m.SetCameraSelect(0x3), 0);
    m.SetRecoveryRange(base, base + 100000);
    std::vector<std::pair<uint32_t, CVTime>> got;
    _SFrameAvi d;
    long rc = 0;
    while (got.size() < 10 && (rc = m.GetNextFrame(&d)) == RECOVERY_FRAME)
        got.emplace_back(d.dwCamera, CVTime(static_cast<int32_t>(d.dwDay), static_cast<int32_t>(d.dwCSec)));
    ASSERT_LT(got.size(), 10u) << "the read went round the same frames";
    EXPECT_TRUE(rc == RECOVERY_END_OF_RANGE || rc == RECOVERY_NO_FRAME) << rc;
    const std::vector<std::pair<uint32_t, CVTime>> expected = {
        {0, base + 100}, {1, base + 200}, {0, base + 300}};
    EXPECT_EQ(got, expected);
}

// The same with camera 1's only key frame at or after the lost one's time stored before it and not
// decodable: a reader that goes on past undecodable frames is sent back to that key frame once, and
// the read ends at the frame when it comes to it again.
TEST(RecoveryBoxUnit, AKeyFrameSearchThatLeadsBackEndsTheRead) {
    testing_support::ScopedTimeZone zone{"UTC"};
    testing_support::TempStation station;
    StoreBuilder store("C:\\vdb\\SITE", 2, 4096 + 64 * 32, 4096 + 256 * 1024);
    ASSERT_TRUE(store.ok);
    const CVTime base{2024, 5, 6, 10, 0, 0, 0};
    CameraStream cam0(0, 176, 144, 10), cam1(1, 176, 144, 10);
    auto key0 = cam0.Next(base + 100);
    cam1.Next(base);
    auto lost = cam1.Next(base + 50);
    // A key frame of camera 1 whose bytes no decoder takes.
    CSIBoxIndex h;
    h.FrameID.Set(static_cast<uint32_t>(base.GetTotalDay()), static_cast<uint32_t>((base + 60).GetCSecPDay()),
                  1);
    h.IFrameID = h.FrameID;
    h.byFrameType = 1;
    h.byCodecType = 151;
    const std::vector<BYTE> junk(64, 0x5A);
    h.dwDataLen = static_cast<uint32_t>(8 + junk.size());
    CVFrame2 broken;
    broken.Create(&h, nullptr, junk.data(), static_cast<long>(junk.size()), nullptr, 0);
    for (CVFrame2* f : {key0.get(), &broken, lost.get()})
        ASSERT_TRUE(store.Put(f));
    store.Finish();
    ASSERT_TRUE(store.ok);

    CVIFManager site;
    CSavedFrameRecoveryManager m(CSavedFrameRecoveryManager::kKindBoxUnit);
    ASSERT_EQ(m.InitData(store.List(), store.Index(), &site), 0);
    ASSERT_EQ(m.SetCameraSelect(0x3), 0);
    m.SetRecoveryRange(base, base + 100000);
    std::vector<long> answers;
    _SFrameAvi d;
    long rc = 0;
    while (answers.size() < 10 && ((rc = m.GetNextFrame(&d)) == RECOVERY_FRAME || rc == RECOVERY_UNDECODABLE))
        answers.push_back(rc);
    ASSERT_LT(answers.size(), 10u) << "the read went round the same frames";
    const std::vector<long> expected = {RECOVERY_FRAME, RECOVERY_UNDECODABLE, RECOVERY_UNDECODABLE};
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(rc, VDB_ERR_NONE);
}

// Kind 1005 has no reader: every operation answers 1001 instead of failing.
TEST(RecoveryKinds, KindWithoutReaderAnswers1001) {
    CSavedFrameRecoveryManager m(1005);
    EXPECT_FALSE(m.HasReader());
    _SFrameAvi d;
    CVFrame2* f = reinterpret_cast<CVFrame2*>(&d);
    long length = -1;
    EXPECT_EQ(m.InitData(static_cast<CConstitutionData2*>(nullptr), nullptr, nullptr), RECOVERY_NOT_OFFERED);
    EXPECT_EQ(m.InitData("C:\\x", nullptr, nullptr), RECOVERY_NOT_OFFERED);
    EXPECT_EQ(m.SetCameraSelect(1), RECOVERY_NOT_OFFERED);
    EXPECT_EQ(m.InitReadContollerFlag(1), RECOVERY_NOT_OFFERED);
    EXPECT_EQ(m.GetNextFrame(&d), RECOVERY_NOT_OFFERED);
    EXPECT_EQ(m.GetNextKFrame(&f), RECOVERY_NOT_OFFERED);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(m.GetVideoData(&length), nullptr);
    EXPECT_EQ(length, 0);
    m.SetRecoveryRange(CVTime(), CVTime());
    m.SetRecoveryType(3);
    EXPECT_EQ(m.GetRecoveryType(), 0);
    CSavedFrameRecoveryManager site(1001);
    EXPECT_EQ(site.GetRecoveryType(), 1);
    site.SetRecoveryType(3);
    EXPECT_EQ(site.GetRecoveryType(), 3);
}

namespace {

constexpr int kSeekFrames = 700;     // per camera, two cameras in turn
constexpr int kSeekKeys = 25;        // a key frame every 25 pictures of a camera
constexpr int kSeekBoxFrames = 1100; // frames a box indexes: a seek loads only part of one
constexpr long kSeekIndex = 4096 + 80 * kSeekBoxFrames;
constexpr long kSeekData = 4096 + 4096 * kSeekBoxFrames;

// Seeks in a store whose boxes hold far more frames than a seek reads of them, as a recorder's
// boxes do: a reader made for the seek and one kept open give the picture of the asked moment
// that decoding the camera from its key frame gives, and read on from there frame by frame.
class RecoverySeek : public ::testing::Test {
protected:
    void SetUp() override {
        store = std::make_unique<StoreBuilder>("C:\\vdb\\SEEK", 4, kSeekIndex, kSeekData);
        ASSERT_TRUE(store->ok);
        Write(0, kSeekFrames);
        store->Finish();
        ASSERT_TRUE(store->ok);
        long boxes = 0;
        store->List()->GetTotalWritedBoxCount(&boxes);
        ASSERT_EQ(boxes, 2);
    }

    // Writes the pictures from..to-1 of both cameras, in turn.
    void Write(int from, int to) {
        for (int i = from; i < to; ++i)
            for (int c = 0; c < 2; ++c) {
                auto f = cams[c].Next(TimeOf(c, i));
                BYTE* v = nullptr;
                long n = 0;
                f->GetVideoBuffer(&v, &n);
                video[c].emplace_back(v, v + n);
                ASSERT_TRUE(store->Put(f.get()));
            }
    }

    // Pictures from gapAt on come gap hundredths later: the recording stopped for a while.
    CVTime TimeOf(int camera, int i) const { return base + i * 20 + camera * 3 + (i >= gapAt ? gap : 0); }

    std::vector<uint8_t> DirectDecode(int camera, int i) const {
        CEngineDecoderH263 decoder(1);
        for (int k = i - i % kSeekKeys; k <= i; ++k) {
            const auto& v = video[camera][static_cast<size_t>(k)];
            EXPECT_TRUE(decoder.Decode(v.data(), static_cast<long>(v.size())));
        }
        return std::vector<uint8_t>(decoder.GetImage(), decoder.GetImage() + decoder.GetImageSize());
    }

    // A reader made for one seek (the manager's readers live as long as the test).
    CSavedFrameRecoveryManager* NewReader() {
        readers.push_back(std::make_unique<CSavedFrameRecoveryManager>(1001));
        EXPECT_EQ(readers.back()->InitData(store->List(), store->Index(), &site), 0);
        return readers.back().get();
    }

    // Seeks camera's picture i and reads on; every picture checked against the direct decode.
    void SeekAndReadOn(CSavedFrameRecoveryManager& m, int camera, int i, int readOn) {
        SCOPED_TRACE(testing::Message() << "camera " << camera << " picture " << i);
        ASSERT_EQ(m.SetCameraSelect(1u << camera), 0);
        m.SetRecoveryRange(TimeOf(camera, i), base + 1000000);
        for (int k = i; k < std::min(i + readOn, kSeekFrames); ++k) {
            _SFrameAvi d;
            ASSERT_EQ(m.GetNextFrame(&d), RECOVERY_FRAME) << "picture " << k;
            ASSERT_EQ(CVTime(static_cast<int32_t>(d.dwDay), static_cast<int32_t>(d.dwCSec)),
                      TimeOf(camera, k));
            ASSERT_EQ(d.dwCamera, static_cast<uint32_t>(camera));
            if (k != i && k != i + readOn - 1 && k % 97 != 0)
                continue; // the first, the last and a few between are compared whole
            long length = 0;
            const BYTE* picture = m.GetVideoData(&length);
            ASSERT_NE(picture, nullptr);
            const auto expected = DirectDecode(camera, k);
            ASSERT_EQ(static_cast<size_t>(length), expected.size());
            ASSERT_EQ(std::memcmp(picture, expected.data(), expected.size()), 0) << "picture " << k;
        }
    }

    testing_support::ScopedTimeZone zone{"UTC"};
    testing_support::TempStation station;
    std::unique_ptr<StoreBuilder> store;
    CVIFManager site;
    CVTime base{2024, 5, 7, 10, 0, 0, 0};
    int gapAt = kSeekFrames;
    int gap = 0;
    CameraStream cams[2] = {CameraStream(0, 176, 144, kSeekKeys), CameraStream(1, 176, 144, kSeekKeys)};
    std::vector<std::vector<uint8_t>> video[2];
    std::vector<std::unique_ptr<CSavedFrameRecoveryManager>> readers;
};

struct SeekCase {
    int camera;
    int picture;
    int readOn;
};
// Key frames and dependent frames early, in the middle and at the end of the first box, across
// into the second box (whose key frame is in the first), and the store's last picture.
const SeekCase kSeeks[] = {
    {0, 0, 3},   {1, 13, 700}, {0, 275, 2}, {1, 299, 400}, {0, 540, 30},
    {1, 549, 3}, {0, 551, 2},  {1, 560, 2}, {0, 699, 1},   {1, 100, 2},
};

} // namespace

TEST_F(RecoverySeek, AReaderMadeForTheSeekGivesTheAskedPictureAndReadsOn) {
    for (const SeekCase& c : kSeeks) {
        CSavedFrameRecoveryManager m(1001);
        ASSERT_EQ(m.InitData(store->List(), store->Index(), &site), 0);
        SeekAndReadOn(m, c.camera, c.picture, c.readOn);
    }
}

TEST_F(RecoverySeek, AReaderKeptOpenGivesTheSamePicturesSeekAfterSeek) {
    CSavedFrameRecoveryManager m(1001);
    ASSERT_EQ(m.InitData(store->List(), store->Index(), &site), 0);
    for (const SeekCase& c : kSeeks)
        SeekAndReadOn(m, c.camera, c.picture, c.readOn);
}

// A time with no video: before the store's first picture, between two pictures of the camera,
// and in a stretch where nothing was recorded the seek gives the camera's next picture, whole;
// after the store's last picture there is none.
TEST_F(RecoverySeek, ASeekToATimeWithoutAPictureGivesTheNextOne) {
    CSavedFrameRecoveryManager m(1001);
    ASSERT_EQ(m.InitData(store->List(), store->Index(), &site), 0);
    struct Case {
        CVTime at;
        int camera;
        int picture; // the picture expected, -1 none
    };
    const Case cases[] = {
        {base - 6000, 0, 0},
        {TimeOf(1, 0) - 1, 1, 0},
        {TimeOf(0, 312) + 1, 0, 313},
        {TimeOf(1, 560) + 5, 1, 561},
        {TimeOf(0, kSeekFrames - 1) + 1, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "camera " << c.camera << " expecting " << c.picture);
        for (CSavedFrameRecoveryManager* reader : {&m, NewReader()}) {
            ASSERT_EQ(reader->SetCameraSelect(1u << c.camera), 0);
            reader->SetRecoveryRange(c.at, base + 1000000);
            _SFrameAvi d;
            if (c.picture < 0) {
                EXPECT_EQ(reader->GetNextFrame(&d), RECOVERY_NO_FRAME);
                continue;
            }
            ASSERT_EQ(reader->GetNextFrame(&d), RECOVERY_FRAME);
            EXPECT_EQ(CVTime(static_cast<int32_t>(d.dwDay), static_cast<int32_t>(d.dwCSec)),
                      TimeOf(c.camera, c.picture));
            long length = 0;
            const BYTE* picture = reader->GetVideoData(&length);
            const auto expected = DirectDecode(c.camera, c.picture);
            ASSERT_EQ(static_cast<size_t>(length), expected.size());
            EXPECT_EQ(std::memcmp(picture, expected.data(), expected.size()), 0);
        }
    }
}

namespace {

// A store still being written: a reader opened on it, and seeking, before the rest was written.
class RecoverySeekGrowing : public RecoverySeek {
protected:
    void SetUp() override {
        store = std::make_unique<StoreBuilder>("C:\\vdb\\GROW", 4, kSeekIndex, kSeekData);
        ASSERT_TRUE(store->ok);
        gapAt = 400;
        gap = 60000; // ten minutes without recording
        Write(0, 300);
    }
};

} // namespace

// What the writer adds after the reader was opened (more of its box, a new box, after a stretch
// without recording) is found by the reader's next seek, and decodes from its key frame.
TEST_F(RecoverySeekGrowing, AReaderOpenedBeforeTheStoreGrewSeesWhatWasAdded) {
    CSavedFrameRecoveryManager m(1001);
    ASSERT_EQ(m.InitData(store->List(), store->Index(), &site), 0);
    SeekAndReadOn(m, 1, 290, 10);
    Write(300, kSeekFrames);
    store->Finish();
    ASSERT_TRUE(store->ok);
    SeekAndReadOn(m, 0, 290, 20); // on over the frames written since
    SeekAndReadOn(m, 1, 560, 3);  // in the second box
    SeekAndReadOn(m, 0, 699, 1);  // the last picture
    SeekAndReadOn(m, 1, 395, 10); // across the stretch without recording
    ASSERT_EQ(m.SetCameraSelect(1), 0);
    m.SetRecoveryRange(TimeOf(0, 399) + 100, base + 1000000); // inside that stretch
    _SFrameAvi d;
    ASSERT_EQ(m.GetNextFrame(&d), RECOVERY_FRAME);
    EXPECT_EQ(CVTime(static_cast<int32_t>(d.dwDay), static_cast<int32_t>(d.dwCSec)), TimeOf(0, 400));
}

namespace {

constexpr int kEarlierRun = 341; // pictures recorded first, a key frame every 10
constexpr int kLaterRun = 300;   // then, the clock set back onto picture 100, a key frame every 90
constexpr int kSetBackTo = 100;

// A camera recorded, then the clock was set back over times it had recorded and it recorded on:
// up to the end of the earlier run each picture of the later run has the time of one of the
// earlier run, their key frames among them. The parameter is the records a box holds: both runs
// in one box, or a box for each.
class RecoveryClockSetBack : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        const int records = GetParam();
        store =
            std::make_unique<StoreBuilder>("C:\\vdb\\BACK", 3, 4096 + 80 * records, 4096 + 8192 * records);
        ASSERT_TRUE(store->ok);
        CameraStream earlier(0, 176, 144, 10), later(0, 176, 144, 90);
        for (int i = 0; i < kEarlierRun + kLaterRun; ++i) {
            const bool first = i < kEarlierRun;
            auto f = first ? earlier.Next(TimeOf(i)) : later.Next(TimeOf(i));
            BYTE* v = nullptr;
            long n = 0;
            f->GetVideoBuffer(&v, &n);
            written.push_back(Picture{TimeOf(i), f->GetIndex()->byFrameType, std::vector<uint8_t>(v, v + n)});
            ASSERT_TRUE(store->Put(f.get()));
        }
        store->Finish();
        ASSERT_TRUE(store->ok);
    }

    // Picture i in the order recorded.
    CVTime TimeOf(int i) const { return base + 20 * (i < kEarlierRun ? i : kSetBackTo + i - kEarlierRun); }

    // The picture a decoder gives that is fed the camera's frames as they were recorded, from the
    // key frame before picture i.
    std::vector<uint8_t> DirectDecode(size_t i) const {
        size_t k = i;
        while (k > 0 && written[k].type != 1)
            --k;
        CEngineDecoderH263 decoder(1);
        for (; k <= i; ++k)
            EXPECT_TRUE(decoder.Decode(written[k].video.data(), static_cast<long>(written[k].video.size())));
        return std::vector<uint8_t>(decoder.GetImage(), decoder.GetImage() + decoder.GetImageSize());
    }

    void ExpectPicture(CSavedFrameRecoveryManager& m, size_t i) {
        _SFrameAvi d;
        ASSERT_EQ(m.GetNextFrame(&d), RECOVERY_FRAME);
        ASSERT_EQ(CVTime(static_cast<int32_t>(d.dwDay), static_cast<int32_t>(d.dwCSec)), written[i].time);
        long length = 0;
        const BYTE* picture = m.GetVideoData(&length);
        ASSERT_NE(picture, nullptr);
        const auto expected = DirectDecode(i);
        ASSERT_EQ(static_cast<size_t>(length), expected.size());
        ASSERT_EQ(std::memcmp(picture, expected.data(), expected.size()), 0);
    }

    struct Picture {
        CVTime time;
        int type;
        std::vector<uint8_t> video;
    };
    testing_support::ScopedTimeZone zone{"UTC"};
    testing_support::TempStation station;
    std::unique_ptr<StoreBuilder> store;
    CVIFManager site;
    CVTime base{2024, 5, 8, 9, 0, 0, 0};
    std::vector<Picture> written;
};

} // namespace

// Read on from the start, and sought one by one (every picture a time leads to: a time of both
// runs leads to the earlier one's), every picture is the one its own run's frames give.
TEST_P(RecoveryClockSetBack, EveryPictureIsDecodedFromTheKeyFrameOfItsOwnRun) {
    for (long kind : {1001L, CSavedFrameRecoveryManager::kKindCenterLocal}) {
        SCOPED_TRACE(kind);
        CSavedFrameRecoveryManager m(kind);
        if (kind == CSavedFrameRecoveryManager::kKindCenterLocal)
            ASSERT_EQ(m.InitData(store->Folder().c_str(), &kSite, &site), 0);
        else
            ASSERT_EQ(m.InitData(store->List(), store->Index(), &site), 0);
        ASSERT_EQ(m.SetCameraSelect(0x1), 0);
        m.SetRecoveryRange(base, base + 1000000);
        for (size_t i = 0; i < written.size(); ++i) {
            SCOPED_TRACE(i);
            ExpectPicture(m, i);
        }
        for (size_t i = 0; i < written.size(); ++i) {
            if (i >= kEarlierRun && written[i].time <= written[kEarlierRun - 1].time)
                continue;
            SCOPED_TRACE(i);
            m.SetRecoveryRange(written[i].time, base + 1000000);
            ExpectPicture(m, i);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(OneBoxOrABoxEach, RecoveryClockSetBack, ::testing::Values(700, kEarlierRun));
