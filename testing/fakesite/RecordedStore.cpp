/*
 * Records synthetic video with the engine's writer and then answers index and frame queries from
 * what it reads back. Build creates the time-index files, writes frames minute by minute into
 * numbered boxes, closes the last one and scans each box into m_boxes. The query methods work on
 * those scanned records; only FrameBytes, and Frame through it, opens a data file again, and
 * IndexNumber asks m_index instead. Until Build has run there are no boxes, so box queries fail,
 * and DayMap gives an empty map. Replies are built as raw little-endian words and record images,
 * with ConvertDown supplying the first-generation forms.
 */
#include "testing/fakesite/RecordedStore.h"

#include "platform/imaging/WaterMark.h"
#include "platform/storerecords/SITimeIndex.h"
#include "platform/storerecords/StoreRecords.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/videodb/BoxManagerWriter2.h"
#include "platform/videodb/BoxScan.h"
#include "platform/videodb/IndexManager2.h"
#include "platform/videodb/TotalIndexManager2.h"
#include "platform/videodb/VdbFile.h"
#include "testing/fakesite/LivePictures.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

namespace fakesite {
namespace {

// Given to the time-index files and to each box alike, so they belong to the same site.
const GUID kStoreSite{0x5EEDF00D, 0x1234, 0x4321, {9, 8, 7, 6, 5, 4, 3, 2}};
constexpr long kTimeIndexSize = 0x100000;
constexpr long kOtherIndexSize = 0x40000;

// The picture followed by the watermark trailer of its bytes; broken: a trailer that does not
// match them.
CodedPicture Marked(const CodedPicture& picture, bool broken) {
    CodedPicture marked = picture;
    CWaterMark mark;
    BYTE trailer[CWaterMark::kMarkSize] = {};
    // The mark is computed over the picture bytes alone, so this has to come before the trailer is
    // appended to them.
    mark.MkWaterMark_Image(marked.bytes.data(), static_cast<long>(marked.bytes.size()), trailer);
    if (broken)
        trailer[0] ^= 0x5A;
    marked.bytes.insert(marked.bytes.end(), trailer, trailer + sizeof trailer);
    return marked;
}

// Lowest byte first whatever the host's order: 0x01020304 is appended as 04 03 02 01.
void PutLe32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Appends the object's memory image, padding included, so T must be a plain record whose layout is
// exactly what the reply should carry.
template <typename T> void PutRecord(std::vector<uint8_t>& bytes, const T& record) {
    const auto* p = reinterpret_cast<const uint8_t*>(&record);
    bytes.insert(bytes.end(), p, p + sizeof record);
}

// Copies the header out of the record's raw bytes instead of casting a pointer into them, which
// leaves no alignment demands on the record. The cast to void* marks the bytewise write into a
// class object as intended.
CSIBoxIndex HeaderOf(const vdb::tagVDB_INDEX_RECORD& record) {
    CSIBoxIndex header;
    std::memcpy(static_cast<void*>(&header), record.byHeader, sizeof header);
    return header;
}

// Puts a day and its hundredths of a second on one scale, so times compare and subtract as plain
// numbers. The product needs 64 bits: at 8640000 hundredths a day, 32 signed bits run out at day
// 249.
int64_t KeyOf(const CVTime& t) {
    return int64_t(t.GetTotalDay()) * CVTime::kCSecPerDay + t.GetCSecPDay();
}

} // namespace

RecordedStore::RecordedStore() = default;
RecordedStore::~RecordedStore() = default;

// Splits the seconds into whole days since 1970 and hundredths within the day: 90061 gives one day
// and 3661 seconds, stored as 366100.
CVTime RecordedStore::FromGmtSeconds(uint32_t seconds) {
    return CVTime(static_cast<int32_t>(seconds / 86400) + CVTime::kDayOf1970,
                  static_cast<int32_t>(seconds % 86400) * 100);
}

// Starts by dropping the boxes of an earlier build. The folder is remembered even when a later
// step fails, so a false result does not mean that the store is unchanged.
bool RecordedStore::Build(const Plan& plan) {
    m_boxes.clear();
    m_folder = plan.folder;
    std::error_code ec;
    std::filesystem::create_directories(plan.folder, ec);
    const std::string folder = plan.folder.string();
    const auto pictures = PictureCycle::Get(plan.width, plan.height);
    // The counts are checked before any use: framesPerMinute is a divisor below, and framesPerBox
    // sizes the box files.
    if (!pictures || plan.framesPerMinute <= 0 || plan.framesPerBox <= 0 || plan.minutes <= 0)
        return false;
    // The index files have to exist before AddIndexFile can attach them; the loop below attaches
    // the four by kind, 0 to 3.
    if (CIndexManager2::Create((folder + "/").c_str(), &kStoreSite, 1, kTimeIndexSize, kOtherIndexSize, -1) !=
        0)
        return false;
    m_index = std::make_unique<CTotalIndexManager2>(nullptr);
    for (long kind = 0; kind < 4; ++kind)
        if (m_index->AddIndexFile((folder + "/" + CIndexManager2::kFileNames[kind]).c_str(), kind) != 0)
            return false;

    // Room for exactly framesPerBox records after the header region, so the record count normally
    // decides when a box is full.
    const long indexSize =
        long(vdb::kHeaderRegion) + long(sizeof(vdb::tagVDB_INDEX_RECORD)) * plan.framesPerBox;
    // Each frame gets the largest picture of the cycle plus 256 bytes for what is stored around a
    // picture, such as its index header and a watermark trailer.
    const long dataSize =
        long(vdb::kHeaderRegion) + long(pictures->LargestPicture() + 256) * long(plan.framesPerBox);
    CBoxManagerWriter2 writer;
    int32_t box = 0;
    std::vector<std::string> paths;
    // Closes the current box and starts the next one. Numbers begin at 1 and paths grows in step
    // with them, so paths[i] belongs to box i + 1, which the scan at the end relies on. CreateBox
    // fills the two file headers that LoadBox then takes.
    const auto openBox = [&]() {
        writer.CloseBox();
        ++box;
        char name[16];
        std::snprintf(name, sizeof name, "/%08d", box);
        paths.push_back(folder + name);
        CSIhBoxFileIndex index;
        CSIhBoxFileFrame frame;
        return CBoxManagerBase2::CreateBox(paths.back().c_str(), &kStoreSite, box, indexSize, dataSize,
                                           &index, &frame) == 0 &&
               writer.LoadBox(paths.back().c_str(), indexSize, dataSize, 1, &index, &frame, nullptr) == 0;
    };
    if (!openBox())
        return false;

    std::map<int, size_t> picture; // per camera, its place in the picture cycle
    // Spacing in hundredths of a second: 6 frames a minute give 1000, so a camera's frames fall at
    // seconds 0, 10, 20 and so on to 50. The division drops any remainder.
    const int64_t step = 6000 / plan.framesPerMinute;
    for (int minute = 0; minute < plan.minutes; ++minute) {
        CSITimeIndex minuteRecord;
        bool minuteStarted = false;
        for (int n = 0; n < plan.framesPerMinute; ++n) {
            const CVTime when = plan.start + int64_t(minute) * 6000 + n * step;
            for (int camera = 0; camera < 16; ++camera) {
                // Bit n of the mask stands for camera n; the default 0x0003 records cameras 0 and
                // 1.
                if (!(plan.cameras & (1u << camera)))
                    continue;
                const auto own = plan.fixedCameraPictures
                                     ? PictureCycle::GetCameraPicture(plan.width, plan.height, camera)
                                     : nullptr;
                if (plan.fixedCameraPictures && !own)
                    return false;
                // A camera's place starts at 0 when the map first creates it and advances on its
                // own, so each camera goes through the cycle in order whatever the others record.
                const CodedPicture& coded = own ? own->At(0) : pictures->At(picture[camera]++);
                std::vector<uint8_t> bytes =
                    plan.markedCameras & (1u << camera)
                        ? MakeStoredFrame(Marked(coded, plan.brokenMarkCameras & (1u << camera)), camera,
                                          when, n, false, VF_FLAG_WATERMARK)
                        : MakeStoredFrame(coded, camera, when, n, false);
                CVFrame2 frame;
                if (frame.Create(bytes.data(), static_cast<long>(bytes.size()), 1) != 1)
                    return false;
                // Fullness is tested before the write, with this frame's own length, so that a
                // frame never has to be split. openBox runs only when the current box has no room.
                if ((writer.IsIndexFull() || writer.IsDataFull(frame.GetIndex()->dwDataLen)) && !openBox())
                    return false;
                if (writer.Write(&frame) != 0)
                    return false;
                // The minute's index record points at its first frame. It is filled after the
                // write because openBox may just have changed the box number.
                if (!minuteStarted) {
                    minuteRecord.dwBoxID = static_cast<uint32_t>(box);
                    minuteRecord.FrameID = frame.GetIndex()->FrameID;
                    minuteStarted = true;
                }
                minuteRecord.dwCamera[camera] = 1u << camera;
            }
        }
        // One record a minute, added once the camera words are complete. A plan without cameras
        // starts no minute and adds nothing.
        if (minuteStarted && m_index->AddIndex("", &minuteRecord, 0) != 0)
            return false;
    }
    // The writer must let go of the last box before the scan reads the files back.
    writer.CloseBox();
    for (size_t i = 0; i < paths.size(); ++i)
        if (!Scan(paths[i], static_cast<int32_t>(i + 1)))
            return false;
    return true;
}

// Reads a finished box back from disk, so the answers rest on what the writer stored and not on
// what Build meant to write. A box is added only when both files open and the scan succeeds.
bool RecordedStore::Scan(const std::string& path, int32_t number) {
    vdb::VdbFile index, data;
    if (!index.Open(path + ".bix", vdb::VdbFile::Mode::Read) ||
        !data.Open(path + ".box", vdb::VdbFile::Mode::Read))
        return false;
    vdb::BoxScan scan;
    if (vdb::ScanBox(vdb::kLayoutGen2, index, data, scan) != 0)
        return false;
    Box box;
    box.number = number;
    box.path = path;
    box.dataCapacity = scan.dataCapacity;
    box.header.assign(scan.indexHeader.Bytes(), scan.indexHeader.Bytes() + sizeof(CSIhBoxFileIndex));
    box.records = scan.records;
    m_boxes.push_back(std::move(box));
    return true;
}

// The pointer leads into m_boxes and is valid only until the next Build. Null means an unknown
// number.
const RecordedStore::Box* RecordedStore::Find(int32_t box) const {
    for (const Box& b : m_boxes)
        if (b.number == box)
            return &b;
    return nullptr;
}

bool RecordedStore::BoxHeader(int32_t box, bool firstGen, std::vector<uint8_t>& reply) const {
    const Box* b = Find(box);
    if (!b)
        return false;
    reply = b->header;
    // The older header is converted down and then brought to exactly 1080 bytes, with zeros after
    // the record.
    if (firstGen) {
        CSIhBoxFileIndex header;
        std::memcpy(static_cast<void*>(&header), b->header.data(), sizeof header);
        tagBOX_FILE_INDEXHDR old{};
        header.ConvertDown(&old);
        reply.clear();
        PutRecord(reply, old);
        reply.resize(1080, 0);
    }
    return true;
}

bool RecordedStore::Records(int32_t box, int32_t position, int32_t count, bool firstGen,
                            std::vector<uint8_t>& reply) const {
    const Box* b = Find(box);
    if (!b || position < 0 || count < 0)
        return false;
    // The range is cut to what the box holds: position 30 and count 10 in a box of 32 records give
    // records 30 and 31. A position past the end is answered with a count of 0, not with a
    // failure.
    const auto first = std::min<size_t>(size_t(position), b->records.size());
    const auto last = std::min<size_t>(first + size_t(count), b->records.size());
    reply.clear();
    PutLe32(reply, static_cast<uint32_t>(last - first));
    for (size_t i = first; i < last; ++i) {
        const CSIBoxIndex header = HeaderOf(b->records[i]);
        if (firstGen) {
            tagBOX_INDEX old{};
            header.ConvertDown(&old, &m_site);
            PutRecord(reply, old);
        } else {
            PutRecord(reply, header);
        }
    }
    return true;
}

std::vector<uint8_t> RecordedStore::FrameBytes(int32_t box, int32_t number) const {
    const Box* b = Find(box);
    if (!b || number < 0 || size_t(number) >= b->records.size())
        return {};
    vdb::VdbFile data;
    std::vector<uint8_t> bytes;
    if (!data.Open(b->path + ".box", vdb::VdbFile::Mode::Read) ||
        vdb::ReadBoxFrame(vdb::kLayoutGen2, data, b->records[size_t(number)], b->number, b->dataCapacity,
                          bytes) != 0)
        return {};
    return bytes;
}

bool RecordedStore::Frame(int32_t box, int32_t number, int32_t keyFlag, bool firstGen,
                          std::vector<uint8_t>& reply) const {
    const Box* b = Find(box);
    if (!b || number < 0 || size_t(number) >= b->records.size())
        return false;
    // Steps back from the asked frame, itself included, over other cameras' frames and non-key
    // frames. If frame 7 is camera 1's and its last key frame is 3, frame 3 is sent. With no key
    // frame before it the request fails.
    if (keyFlag) {
        const int camera = HeaderOf(b->records[size_t(number)]).FrameID.GetCamera();
        while (number >= 0) {
            const CSIBoxIndex h = HeaderOf(b->records[size_t(number)]);
            if (h.FrameID.GetCamera() == camera && h.byFrameType == 1)
                break;
            --number;
        }
        if (number < 0)
            return false;
    }
    reply = FrameBytes(box, number);
    if (reply.size() < sizeof(CSIBoxIndex))
        return false;
    // Stored bytes begin with the current index header. Only that part is exchanged for the older,
    // converted one; the picture data after it is passed on as it is.
    if (firstGen) {
        CSIBoxIndex header;
        std::memcpy(static_cast<void*>(&header), reply.data(), sizeof header);
        tagBOX_INDEX old{};
        header.ConvertDown(&old, &m_site);
        std::vector<uint8_t> down;
        PutRecord(down, old);
        down.insert(down.end(), reply.begin() + sizeof header, reply.end());
        reply.swap(down);
    }
    return true;
}

bool RecordedStore::FrameAt(const CVTime& time, bool forward, bool firstGen,
                            std::vector<uint8_t>& reply) const {
    const int64_t want = KeyOf(time);
    const Box* found = nullptr;
    size_t at = 0;
    int64_t best = 0;
    for (const Box& b : m_boxes) {
        for (size_t i = 0; i < b.records.size(); ++i) {
            const int64_t key = KeyOf(HeaderOf(b.records[i]).GetFrameTime());
            const bool fits = forward ? key >= want : key <= want;
            // Forward looks for the earliest time at or after the wanted one, backward for the
            // latest at or before it. With equal times, forward keeps the first record found and
            // backward takes the last, as < and >= differ on a tie.
            const bool better = !found || (forward ? key < best : key >= best);
            if (fits && better) {
                found = &b;
                at = i;
                best = key;
            }
        }
    }
    if (!found)
        return false;
    const CSIBoxIndex header = HeaderOf(found->records[at]);
    // Rounds down to the start of the block that holds the record: record 1500 gives 1024, record
    // 1000 gives 0. The client can ask for that block with Records.
    const auto position = static_cast<uint32_t>(at / kBlockRecords * kBlockRecords);
    reply.clear();
    // The found time takes one word of seconds in the older form, but a day and a hundredths word
    // in the newer. The words after it therefore start at byte 4 or at byte 8.
    if (firstGen) {
        tagBOX_FRAMEID old{};
        header.FrameID.ConvertDown(&old, &m_site);
        PutLe32(reply, old.dwTime);
    } else {
        PutLe32(reply, header.FrameID.GetTotalDay());
        PutLe32(reply, header.FrameID.GetCSecPDay());
    }
    PutLe32(reply, static_cast<uint32_t>(found->number));
    PutLe32(reply, position);
    PutLe32(reply, static_cast<uint32_t>(found->records.size()));
    if (firstGen) {
        tagBOX_FRAMEID old{};
        header.FrameID.ConvertDown(&old, &m_site);
        PutRecord(reply, old);
    } else {
        PutRecord(reply, static_cast<const tagBOX_FRAMEID2&>(header.FrameID));
    }
    return true;
}

// The mask comes from the time-index files, not from the scanned boxes. m_index is null until
// Build has got as far as creating it.
bool RecordedStore::IndexNumber(const CVTime& time, int32_t kind, std::vector<uint8_t>& reply) const {
    if (!m_index)
        return false;
    CVTime day = time;
    int mask = 0;
    if (m_index->SearchMonthInDate(day, kind, &mask) != 0)
        return false;
    reply.clear();
    PutLe32(reply, static_cast<uint32_t>(mask));
    return true;
}

// Each row is one minute from dayStart: columns 0 to 15 hold a camera's state, -1 for nothing
// recorded, and columns 16 to 31 its number of frames. The 1500 rows cover 25 hours.
bool RecordedStore::DayMap(const CVTime& dayStart, std::vector<uint8_t>& reply) const {
    std::vector<int32_t> map(kDayMapRows * kDayMapColumns, 0);
    for (size_t row = 0; row < kDayMapRows; ++row)
        for (size_t camera = 0; camera < 16; ++camera)
            map[row * kDayMapColumns + camera] = -1;
    const int64_t start = KeyOf(dayStart);
    for (const Box& b : m_boxes) {
        for (const auto& record : b.records) {
            const CSIBoxIndex h = HeaderOf(record);
            // 6000 hundredths make a minute, so a frame 61.5 seconds after the start, at 6150,
            // counts in row 1.
            const int64_t minute = (KeyOf(h.GetFrameTime()) - start) / 6000;
            const int camera = h.FrameID.GetCamera();
            if (minute < 0 || minute >= int64_t(kDayMapRows) || camera >= 16)
                continue;
            int32_t* row = &map[size_t(minute) * kDayMapColumns];
            row[camera] = 0; // recorded, normal kind
            ++row[16 + camera];
        }
    }
    reply.clear();
    for (int32_t v : map)
        PutLe32(reply, static_cast<uint32_t>(v));
    return true;
}

std::vector<int32_t> RecordedStore::BoxNumbers() const {
    std::vector<int32_t> numbers;
    for (const Box& b : m_boxes)
        numbers.push_back(b.number);
    return numbers;
}

// A header's place in the result is the frame number that FrameBytes and Frame take.
std::vector<CSIBoxIndex> RecordedStore::Headers(int32_t box) const {
    std::vector<CSIBoxIndex> headers;
    if (const Box* b = Find(box))
        for (const auto& record : b->records)
            headers.push_back(HeaderOf(record));
    return headers;
}

} // namespace fakesite
