// Support of the recording-path tests: a station whose drive C: exists, in UTC with a manual
// clock; synthetic camera pictures; recorder records; a fake drive of a chosen size; ring stores
// made by the store creator; and the frames of a store read back in write order.
#pragma once

#include "libs/engine/DiskSpace.h"
#include "libs/engine/FATCreater.h"
#include "libs/engine/WriteControllerFrame.h"
#include "platform/base/Clock.h"
#include "platform/base/DriveMap.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/BoxListFile.h"
#include "platform/videodb/BoxScan.h"
#include "platform/videodb/ConstitutionData2.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VUtil.h"
#include "platform/videodb/VdbFile.h"
#include "testing/ScopedEnv.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace write_test {

inline const GUID kSite{0x51733, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};

inline std::string BoxName(int number) {
    char name[16];
    std::snprintf(name, sizeof(name), "%08d", number);
    return name;
}

inline std::string StoreFolder() {
    return "C:\\VDB\\" + CVUtil::SUIDToString(&kSite);
}

// A packed YUV 4:2:2 picture: a soft ramp with a bright block that moves with t.
inline std::vector<BYTE> Picture(int w, int h, int t) {
    std::vector<BYTE> p(static_cast<size_t>(w) * h * 2);
    const int bx = (t * 5) % std::max(1, w - 16);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* px = &p[(static_cast<size_t>(y) * w + x) * 2];
            const bool block = x >= bx && x < bx + 16 && y >= h / 3 && y < h / 3 + 16;
            px[0] = static_cast<BYTE>(block ? 220 : 40 + (x + y) * 120 / (w + h));
            px[1] = static_cast<BYTE>(x % 2 ? 150 : 110);
        }
    return p;
}

inline uint32_t Id1(const CVTime& t, int camera) {
    return (static_cast<uint32_t>(t.GetTotalDay()) & 0xFFFFFF) | static_cast<uint32_t>(camera) << 24;
}

// A recorder's record of a picture of camera at time t.
inline tagWriteControllerFrame Record(int camera, const CVTime& t, BYTE* picture) {
    tagWriteControllerFrame f{};
    f.lCamera = camera;
    f.pPicture = picture;
    f.lRecord = 1;
    f.dwFrameID1 = Id1(t, camera);
    f.dwFrameID2 = static_cast<uint32_t>(t.GetCSecPDay());
    f.lEncodeMode = 2;
    return f;
}

// An encoded frame as a recorder stores it: its video bytes tell its camera and time apart.
inline std::unique_ptr<CVFrame2> Frame(const CVTime& t, int camera, uint32_t payload, uint32_t flags = 0,
                                       uint32_t sensor = 0, uint32_t motion = 0) {
    std::vector<BYTE> video(payload);
    for (size_t i = 0; i < video.size(); ++i)
        video[i] = static_cast<BYTE>(i * 7 + camera * 13 + t.GetCSecPDay());
    CSIBoxIndex h;
    h.FrameID.Set(static_cast<uint32_t>(t.GetTotalDay()), static_cast<uint32_t>(t.GetCSecPDay()),
                  static_cast<uint8_t>(camera));
    h.byFrameType = 1;
    h.byCodecType = 101;
    h.dwFlags = flags;
    h.dwSensor = sensor;
    h.dwMotion = motion;
    h.dwDataLen = 8 + payload;
    auto frame = std::make_unique<CVFrame2>();
    frame->Create(&h, nullptr, video.data(), static_cast<long>(video.size()), nullptr, 0);
    return frame;
}

// UTC, a manual clock and a fresh station with drive C:.
class Station {
public:
    Station() : m_zone("UTC0") {
        plat::manual_clock::Enable(1000, std::chrono::system_clock::time_point{});
        std::filesystem::create_directories(plat::DriveFolder('C'));
    }
    ~Station() { plat::manual_clock::Disable(); }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    // The clock reads t (this machine's local standard time is UTC here).
    static void SetNow(const CVTime& t) {
        const int64_t ms = t.GetGMTTimeT() * 1000 + (t.GetCSecPDay() % 100) * 10;
        plat::manual_clock::SetNow(std::chrono::system_clock::time_point{std::chrono::milliseconds(ms)});
    }
    const std::filesystem::path& Root() const { return m_station.Root(); }

private:
    testing_support::ScopedTimeZone m_zone;
    testing_support::TempStation m_station;
};

// A drive of capacity bytes: its free space is what the files under its folder leave.
class FakeDrive {
public:
    explicit FakeDrive(uint64_t capacity) : m_capacity(capacity) {
        m_previous = brevin::SetDiskSpaceProbe([this](const char* drive, long* totalMB, long* freeMB) {
            if (!drive || !totalMB || !freeMB)
                return 1003L;
            const uint64_t used = Used(plat::DriveFolder(drive[0]));
            *totalMB = static_cast<long>(m_capacity >> 20);
            *freeMB = static_cast<long>((m_capacity > used ? m_capacity - used : 0) >> 20);
            return 0L;
        });
    }
    ~FakeDrive() { brevin::SetDiskSpaceProbe(m_previous); }
    FakeDrive(const FakeDrive&) = delete;
    FakeDrive& operator=(const FakeDrive&) = delete;

    static uint64_t Used(const std::filesystem::path& folder) {
        uint64_t used = 0;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->is_regular_file(ec))
                used += it->file_size(ec);
        return used;
    }

private:
    uint64_t m_capacity;
    brevin::DiskSpaceProbe m_previous;
};

// The objects a recorder opens over a ring store.
struct Store {
    std::unique_ptr<CConstitutionData2> list = std::make_unique<CConstitutionData2>();
    std::unique_ptr<CTotalIndexManager2> index = std::make_unique<CTotalIndexManager2>(nullptr);

    long Open(const std::string& folder = StoreFolder(), long mode = 1) {
        return list->Open(&kSite, "", "", folder.c_str(), index.get(), mode, nullptr, 0, 0);
    }
};

// A ring store made by the store creator on drive C: in freeMB megabytes; answers how many boxes
// it has.
inline size_t MakeRing(long freeMB, long indexSize, long dataSize, long firstNumber = -1000) {
    constexpr int kTimeIndex = 4096 + 112 * 128, kOtherIndex = 4096 + 112 * 64;
    EXPECT_EQ(CFATCreater::VFATCreate("C:\\", kSite, freeMB, firstNumber, kTimeIndex, kOtherIndex,
                                      static_cast<int>(dataSize), static_cast<int>(indexSize), nullptr,
                                      nullptr),
              0);
    vdb::BoxListData data;
    EXPECT_EQ(vdb::LoadBoxList(vdb::JoinPath(StoreFolder(), "Box.lst"), data), 0);
    return data.entries.size();
}

// A frame read back, with the box it lay in.
struct StoredFrame {
    int32_t box;
    std::vector<uint8_t> bytes;
    const CSIBoxIndex& Header() const { return *reinterpret_cast<const CSIBoxIndex*>(bytes.data()); }
    CVTime Time() const { return Header().GetFrameTime(); }
    int Camera() const { return Header().FrameID.GetCamera(); }
};

// The box path (without extension) of every box of the folder's list with a number above 0, in
// box order.
inline std::vector<std::pair<int32_t, std::string>> WrittenBoxes(const std::string& folder = StoreFolder()) {
    vdb::BoxListData data;
    std::vector<std::pair<int32_t, std::string>> boxes;
    if (vdb::LoadBoxList(vdb::JoinPath(folder, "Box.lst"), data) != 0)
        return boxes;
    for (const auto& e : data.entries)
        if (e.lBoxOrder > 0)
            boxes.emplace_back(e.lBoxOrder, vdb::BoxPathOf(e));
    return boxes;
}

inline vdb::BoxScan Scan(const std::string& box) {
    vdb::VdbFile index, data;
    vdb::BoxScan scan;
    index.Open(vdb::LocalPath(box + ".bix"), vdb::VdbFile::Mode::Read);
    data.Open(vdb::LocalPath(box + ".box"), vdb::VdbFile::Mode::Read);
    vdb::ScanBox(vdb::kLayoutGen2, index, data, scan);
    return scan;
}

// Every sound frame of the store's written boxes, box by box in write order.
inline std::vector<StoredFrame> ReadStore(const std::string& folder = StoreFolder()) {
    std::vector<StoredFrame> frames;
    for (const auto& [number, path] : WrittenBoxes(folder)) {
        const vdb::BoxScan scan = Scan(path);
        vdb::VdbFile data;
        data.Open(vdb::LocalPath(path + ".box"), vdb::VdbFile::Mode::Read);
        for (const auto& record : scan.records) {
            StoredFrame f{number, {}};
            if (vdb::ReadBoxFrame(vdb::kLayoutGen2, data, record, scan.boxNumber, scan.dataCapacity,
                                  f.bytes) == 0)
                frames.push_back(std::move(f));
        }
    }
    return frames;
}

// A total-index manager over the store folder's four index files.
inline std::unique_ptr<CTotalIndexManager2> OpenIndex(const std::string& folder = StoreFolder()) {
    auto index = std::make_unique<CTotalIndexManager2>(nullptr);
    for (long kind = 0; kind < 4; ++kind)
        EXPECT_EQ(index->AddIndexFile(vdb::JoinPath(folder, CIndexManager2::kFileNames[kind]).c_str(), kind),
                  0);
    return index;
}

} // namespace write_test
