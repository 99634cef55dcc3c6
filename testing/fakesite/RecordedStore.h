// The recorded video of a fake site: a store of numbered boxes and time-index files written with
// the engine's own box writer from real H.263 pictures, and the answers a site gives to the
// client's recorded-index requests over it (box headers, index records, frames, the frame at a
// time, the month's day mask and the day map), in either generation.
#pragma once

#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/SIhBoxFileIndex.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/tools/VTime.h"
#include "platform/videodb/VdbFormat.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CTotalIndexManager2;

namespace fakesite {

class RecordedStore {
public:
    // Index records are asked for in blocks that start at a multiple of this.
    static constexpr int32_t kBlockRecords = 1024;
    static constexpr size_t kDayMapRows = 1500;
    static constexpr size_t kDayMapColumns = 32;

    struct Plan {
        std::filesystem::path folder; // created when missing
        CVTime start{2024, 5, 6, 10, 0, 0, 0};
        int minutes = 3;
        uint16_t cameras = 0x0003;
        int framesPerMinute = 6; // per camera, evenly spread over the minute
        int framesPerBox = 32;
        int width = 176;
        int height = 144;
        // Each camera records its one fixed picture (CameraPicture in LivePictures.h) as key
        // frames, so a test can tell the cameras' played pictures apart.
        bool fixedCameraPictures = false;
        // Cameras whose frames carry the watermark trailer of their video, and of those the
        // cameras whose trailer does not match it (a changed recording).
        uint16_t markedCameras = 0;
        uint16_t brokenMarkCameras = 0;
    };

    RecordedStore();
    ~RecordedStore();
    RecordedStore(const RecordedStore&) = delete;
    RecordedStore& operator=(const RecordedStore&) = delete;

    // Records the frames that Plan describes into boxes numbered from 1 and reads them back; false when the
    // engine refused something.
    bool Build(const Plan& plan);
    // The folder the store was built in: the site's recorded data, where its site information
    // file lies when the site has one.
    const std::filesystem::path& Folder() const { return m_folder; }

    // The answers; false where the site answers 304. Times of a first-generation request are GMT
    // seconds of the times' own calendars (the site's difference from GMT is 0).
    bool BoxHeader(int32_t box, bool firstGen, std::vector<uint8_t>& reply) const;
    bool Records(int32_t box, int32_t position, int32_t count, bool firstGen,
                 std::vector<uint8_t>& reply) const;
    // keyFlag non-zero: the last key frame of the frame's camera at or before it.
    bool Frame(int32_t box, int32_t number, int32_t keyFlag, bool firstGen,
               std::vector<uint8_t>& reply) const;
    bool FrameAt(const CVTime& time, bool forward, bool firstGen, std::vector<uint8_t>& reply) const;
    bool IndexNumber(const CVTime& time, int32_t kind, std::vector<uint8_t>& reply) const;
    bool DayMap(const CVTime& dayStart, std::vector<uint8_t>& reply) const;

    // What was recorded, for the tests' expectations.
    std::vector<int32_t> BoxNumbers() const;
    // The index headers of a box's frames in write order (empty for an unknown box).
    std::vector<CSIBoxIndex> Headers(int32_t box) const;
    // A frame's stored bytes (empty for an unknown one).
    std::vector<uint8_t> FrameBytes(int32_t box, int32_t number) const;
    static CVTime FromGmtSeconds(uint32_t seconds);

private:
    struct Box {
        int32_t number = 0;
        std::string path; // without extension
        uint32_t dataCapacity = 0;
        std::vector<uint8_t> header; // the CSIhBoxFileIndex image
        std::vector<vdb::tagVDB_INDEX_RECORD> records;
    };
    const Box* Find(int32_t box) const;
    bool Scan(const std::string& path, int32_t number);

    std::vector<Box> m_boxes;
    std::filesystem::path m_folder;
    CVIFManager m_site;
    std::unique_ptr<CTotalIndexManager2> m_index;
};

} // namespace fakesite
