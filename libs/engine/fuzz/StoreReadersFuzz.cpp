// A store of several boxes as a recorder leaves it, then damaged, then read by what reads a whole
// store: the read controllers over a folder (box by box, through Box.lst, the search cache's), the
// box list, the recovery readers of every data kind and the site information. The input is a
// script: the first byte picks the reader; then the store's shape (boxes, their index and data
// sizes), the frames of two cameras written into it (sound, time steps, the clock set back, a box
// written full), and after that the damage: bytes overwritten, a file cut short or removed.
// Whatever the files hold, every reader ends within the frames the store holds, hands out only
// frames of the cameras asked for and changes no file it reads; an undamaged store reads back
// every frame written that its ring of boxes kept, in the order written.
#include "libs/engine/SavedFrameRecoveryManager.h"
#include "libs/engine/tests/RecoveryStoreSupport.h"
#include "libs/videostore/VFile.h"
#include "libs/videostore/VUtilConfig.h"
#include "platform/storerecords/VIFManager.h"
#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/IndexFiles.h"
#include "platform/videodb/RCBackupDriveSearch2.h"
#include "platform/videodb/RCBoxUnitSearch2.h"
#include "platform/videodb/RCCenterLocalSearch2.h"
#include "platform/videodb/VdbCodes.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;
using fuzz_support::Require;
using fuzz_support::Script;
using recovery_test::kSite;

constexpr const char* kFolder = "C:\\vdb\\SITE";
constexpr int kMaxFrames = 40;
constexpr int kWidth = 128; // the smallest picture the H.263 coder takes
constexpr int kHeight = 96;
constexpr long kTimeIndexBytes = 4096 + 112 * 256;
constexpr long kOtherIndexBytes = 4096 + 112 * 64;

struct Written {
    CSIBoxFrameID id;
    int camera;
};

// A camera's stream as CameraStream makes it, its pictures encoded once for the whole run: the
// encoder gives the same bytes for the same camera, key interval and picture number, and encoding
// them anew for every store took half of each run.
class CachedStream {
public:
    CachedStream(int camera, int keyInterval) : m_camera(camera), m_keyInterval(keyInterval) {}

    std::unique_ptr<CVFrame2> Next(const CVTime& t, const std::vector<uint8_t>* sound) {
        CVFrame2& made = Made(m_count++);
        BYTE* video = nullptr;
        long videoLength = 0;
        made.GetVideoBuffer(&video, &videoLength);
        return recovery_test::MakeStoredFrame(m_camera, t, made.GetIndex()->byFrameType,
                                              made.GetIndex()->byCodecType, video, videoLength, sound,
                                              m_lastKey);
    }

private:
    struct Stream {
        std::unique_ptr<recovery_test::CameraStream> stream;
        std::vector<std::unique_ptr<CVFrame2>> frames;
    };
    CVFrame2& Made(int n) {
        static std::map<std::pair<int, int>, Stream> cache;
        Stream& made = cache[{m_camera, m_keyInterval}];
        if (!made.stream)
            made.stream =
                std::make_unique<recovery_test::CameraStream>(m_camera, kWidth, kHeight, m_keyInterval);
        while (static_cast<int>(made.frames.size()) <= n)
            made.frames.push_back(made.stream->Next(CVTime(2024, 5, 6, 0, 0, 0, 0)));
        return *made.frames[static_cast<size_t>(n)];
    }

    int m_camera;
    int m_keyInterval;
    int m_count = 0;
    CSIBoxFrameID m_lastKey;
};

// What the script made: the frames in the order written, and whether any file was touched since.
struct Store {
    std::vector<Written> frames;
    bool damaged = false;
    bool wrapped = false; // a box was taken again for newer frames: the oldest are gone
    int boxes = 0;
};

fs::path Local(const std::string& windowsPath) {
    return vdb::LocalPath(windowsPath);
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> Snapshot() {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Local(kFolder), ec)) {
        // Read whole at once: a character at a time took a good part of each run.
        std::ifstream in(entry.path(), std::ios::binary | std::ios::ate);
        std::string bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
        in.seekg(0);
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
        files[entry.path().filename().string()] = std::move(bytes);
    }
    return files;
}

// Writes the store the script describes; false when no store could be made.
bool MakeStore(Script& script, Store& store) {
    std::error_code ec;
    fs::remove_all(Local("C:\\vdb"), ec);
    store.boxes = 1 + script.Byte() % 4;
    const long indexSize = 4096 + 64 * (2 + script.Byte() % 62);
    const long dataSize = 4096 + 4096 * (1 + script.Byte() % 32);
    // Index files with room for a few hours of minutes: the forty frames span far less, and a
    // recorder's megabyte files, read and compared twice an input, would slow each run tenfold.
    recovery_test::StoreBuilder builder(kFolder, store.boxes, indexSize, dataSize, kTimeIndexBytes,
                                        kOtherIndexBytes);
    if (!builder.ok)
        return false;
    Require(CVUtilConfig::WriteVDBSiteInfo(kFolder, &kSite, "SITE", "1.0", "1.0", "fuzz", nullptr, 0) == 0);
    CachedStream cameras[2] = {{0, 1 + script.Byte() % 6}, {1, 1 + script.Byte() % 6}};
    const std::vector<uint8_t> sound(400, 0x55);
    CVTime at(2024, 5, 6, 23, 59, 0, 0);
    const int count = script.Byte() % (kMaxFrames + 1);
    for (int i = 0; i < count; ++i) {
        const uint8_t how = script.Byte();
        const int64_t step = script.Byte();
        // Bit 2 sets the clock back over times already recorded.
        at = (how & 4) ? at - step * 50 : at + step * 10;
        const int camera = how & 1;
        auto frame = cameras[camera].Next(at, (how & 2) ? &sound : nullptr);
        if (!builder.Put(frame.get()))
            break;
        store.frames.push_back(Written{frame->GetIndex()->FrameID, camera});
    }
    long used = 0;
    builder.List()->GetTotalWritedBoxCount(&used);
    store.wrapped = used > store.boxes;
    builder.Finish();
    return builder.ok;
}

// The folder's files in a fixed order, the target of a damage step.
std::vector<fs::path> StoreFiles(int boxes) {
    std::vector<fs::path> files;
    for (int n = 1; n <= boxes; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "%08d", n);
        files.push_back(Local(std::string(kFolder) + "\\" + name + ".bix"));
        files.push_back(Local(std::string(kFolder) + "\\" + name + ".box"));
    }
    files.push_back(Local(std::string(kFolder) + "\\Box.lst"));
    files.push_back(Local(std::string(kFolder) + "\\vsinfo.vif"));
    for (const char* name : vdb::kIndexFileNames)
        files.push_back(Local(std::string(kFolder) + "\\" + name));
    return files;
}

void Damage(Script& script, Store& store) {
    const std::vector<fs::path> files = StoreFiles(store.boxes);
    for (int steps = 0; script.More() && steps < 16; ++steps) {
        const uint8_t how = script.Byte();
        const fs::path& file = files[script.Byte() % files.size()];
        std::error_code ec;
        const uintmax_t size = fs::file_size(file, ec);
        if (ec)
            continue;
        const uint32_t at = static_cast<uint32_t>(script.Word(3) % (size + 1));
        store.damaged = true;
        switch (how % 4) {
        case 0:
            fs::resize_file(file, at, ec);
            break;
        case 1:
            fs::remove(file, ec);
            break;
        default: {
            std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
            out.seekp(at);
            const int length = 1 + script.Byte() % 32;
            for (int i = 0; i < length; ++i)
                out.put(static_cast<char>(script.Byte()));
            break;
        }
        }
    }
}

bool SameId(const CSIBoxFrameID& a, const CSIBoxFrameID& b) {
    return a.GetTotalDay() == b.GetTotalDay() && a.GetCSecPDay() == b.GetCSecPDay() &&
           a.GetCamera() == b.GetCamera();
}

// Walks the whole store one way: each step hands out a new frame of a camera asked for, and the
// walk ends before it has handed out more frames than the store holds.
std::vector<CSIBoxFrameID> Walk(CReadController2& reader, bool forward, uint32_t mask, size_t bound) {
    std::vector<CSIBoxFrameID> seen;
    CVTime from = forward ? CVTime(0, 0) : CVTime(0xFFFFFF, 0);
    const long way = forward ? RC_FORWARD : RC_BACKWARD;
    long rc = 0;
    for (long flags = RC_SEARCH | RC_BY_TIME | RC_READ | way; seen.size() <= bound; flags = RC_READ | way) {
        CVFrame2* frame = nullptr;
        rc = reader.MoveFrame(flags, from, 0, nullptr, &frame);
        if (rc != VDB_OK) {
            Require(frame == nullptr);
            break;
        }
        Require(frame != nullptr);
        const CSIBoxFrameID id = frame->GetIndex()->FrameID;
        delete frame;
        Require(id.GetCamera() < 16 && (mask & (1u << id.GetCamera())));
        seen.push_back(id);
    }
    Require(rc == VDB_ERR_END || rc == VDB_ERR_NONE || rc == VDB_ERR_FRAME);
    return seen;
}

void CheckController(CReadController2& reader, const Store& store, uint8_t choice) {
    const uint32_t mask = choice & 0x80 ? (1u << (choice & 1)) : 0xFFFF;
    Require(reader.SetCameraSelect(mask) == VDB_OK);
    // Damage cannot make frames: every box's records are bounded by what was written into it.
    const size_t bound = store.frames.size() + 1;
    const auto forward = Walk(reader, true, mask, bound);
    const auto backward = Walk(reader, false, mask, bound);
    Require(forward.size() < bound && backward.size() < bound);
    CVTime first, last;
    long boxes = 0, frames = 0;
    const long range = reader.GetTimeZone(first, last, &boxes, &frames);
    int days = 0;
    reader.GetMonthInDay(first, &days);
    long cameras = 0;
    reader.GetRecordedCameras(first, 64, &cameras);
    if (store.damaged)
        return;
    // What a ring took back is the oldest frames: the rest read back in the order written.
    std::vector<CSIBoxFrameID> wanted;
    for (const Written& w : store.frames)
        if (mask & (1u << w.camera))
            wanted.push_back(w.id);
    Require(forward.size() == backward.size() && forward.size() <= wanted.size());
    Require(store.wrapped || forward.size() == wanted.size());
    const size_t lost = wanted.size() - forward.size();
    for (size_t i = 0; i < forward.size(); ++i)
        Require(SameId(forward[i], wanted[lost + i]) &&
                SameId(backward[backward.size() - 1 - i], wanted[lost + i]));
    Require(range == (frames > 0 ? VDB_OK : VDB_ERR_NONE));
    Require(frames >= static_cast<long>(forward.size()) && frames <= static_cast<long>(store.frames.size()));
    Require(store.wrapped || frames == static_cast<long>(store.frames.size()));
    // Every frame read is found again by its id.
    for (const CSIBoxFrameID& seen : forward) {
        CSIBoxFrameID id = seen;
        CVTime unused;
        CVFrame2* frame = nullptr;
        Require(reader.MoveFrame(RC_FROM_ID | RC_READ, unused, 0, &id, &frame) == VDB_OK);
        Require(SameId(frame->GetIndex()->FrameID, seen));
        delete frame;
    }
}

void ReadControllers(const Store& store, uint8_t choice) {
    {
        CRCBoxUnitSearch2 reader;
        Require(reader.Create(kFolder, kSite, nullptr) == VDB_OK);
        CheckController(reader, store, choice);
    }
    {
        CRCBackupDriveSearch2 reader;
        Require(reader.Create(kFolder, kSite, nullptr) == VDB_OK);
        CheckController(reader, store, choice);
    }
    CRCCenterLocalSearch2 reader;
    Require(reader.Create(kFolder, nullptr) == VDB_OK);
    CheckController(reader, store, choice);
}

// The box list as the recorder (making it again when damaged) and a backup reader open it: its
// positions walk every entry once, and no box file is lost.
void ReadBoxList(const Store& store, uint8_t choice) {
    const auto before = Snapshot();
    vdb::BoxListStore list;
    const bool make = choice & 0x80;
    const long rc = list.Open(&kSite, Local(kFolder).string(), make, nullptr);
    const auto after = Snapshot();
    for (const auto& [name, bytes] : before)
        if (name.ends_with(".bix") || name.ends_with(".box"))
            Require(after.count(name) && after.at(name) == bytes);
    if (rc != VDB_OK) {
        Require(store.damaged);
        return;
    }
    const auto entries = list.Entries();
    long position = 0;
    size_t walked = 0;
    if (list.FirstPos(&position) == VDB_OK)
        do {
            tagBOX_INFORMATION entry{};
            Require(list.Item(position, &entry) == VDB_OK);
            tagBOX_INFORMATION found{};
            long at = 0;
            list.Find(entry.lBoxOrder, &found, &at);
            list.FindNear(entry.lBoxOrder + 1, &found, (choice & 1) ? 1 : -1, &at);
            list.IsBoxWriting(entry.lBoxOrder);
            ++walked;
        } while (walked <= entries.size() && list.NextPos(&position) == VDB_OK);
    Require(walked == entries.size());
    Require(list.Refresh() == VDB_OK);
    if (!store.damaged)
        Require(entries.size() == static_cast<size_t>(store.boxes));
}

// The site information as the readers take it, through the file wrapper and the settings' reader
// alike.
void ReadSiteInfo(const Store& store) {
    const std::string path = std::string(kFolder) + "\\vsinfo.vif";
    tagVDBSITEINFORMATION_2_1 record{};
    const long rc = CVUtilConfig::ReadVDBSiteInfo(path.c_str(), &record);
    CVFile file;
    std::vector<uint8_t> bytes;
    if (file.Open(path.c_str(), O_RDONLY, 0) >= 0) {
        const long length = file.GetLength();
        Require(length >= 0);
        bytes.resize(static_cast<size_t>(std::min<long>(length, 1 << 20)));
        Require(file.Read(bytes.data(), static_cast<unsigned>(bytes.size())) ==
                static_cast<long>(bytes.size()));
        Require(file.Tell() == static_cast<long>(bytes.size()));
        Require(file.Close() == 0);
    }
    CVIFManager manager;
    const long loaded = manager.LoadVIF(bytes.data(), bytes.size(), 0);
    Require((rc == 0) == (loaded == 0));
    if (rc == 0)
        Require(std::memcmp(&record, manager.GetVIFInfo(), sizeof record) == 0);
    if (!store.damaged)
        Require(rc == 0 && std::memcmp(&record.guidSite, &kSite, sizeof kSite) == 0);
}

// The recovery readers of every data kind over the folder (the recorder's own reader over the
// store's objects opened afresh): each ends within the frames the store holds.
void Recover(const Store& store, uint8_t choice) {
    CVIFManager site;
    site.ReadVIF((std::string(kFolder) + "\\vsinfo.vif").c_str(), 0);
    const uint32_t mask = choice & 0x80 ? (1u << (choice & 1)) : 0x3;
    CVTime from(2024, 5, 6, 0, 0, 0, 0), to(2024, 5, 8, 0, 0, 0, 0);
    size_t wanted = 0;
    for (const Written& w : store.frames)
        wanted += (mask >> w.camera) & 1;
    for (const long kind :
         {CSavedFrameRecoveryManager::kKindBoxUnit, CSavedFrameRecoveryManager::kKindBackupDrive,
          CSavedFrameRecoveryManager::kKindCenterLocal, 1001L}) {
        std::unique_ptr<CConstitutionData2> data;
        std::unique_ptr<CTotalIndexManager2> index;
        CSavedFrameRecoveryManager manager(kind);
        if (kind == CSavedFrameRecoveryManager::kKindCenterLocal) {
            Require(manager.InitData(kFolder, &kSite, &site) == 0);
        } else {
            // The store's objects, as the recorder or the backup opens them.
            data = std::make_unique<CConstitutionData2>();
            index = std::make_unique<CTotalIndexManager2>(&site);
            if (data->Open(&kSite, "", "", kFolder, index.get(), 1, &site, 0, 0) != VDB_OK) {
                Require(store.damaged);
                continue;
            }
            for (long k = 0; k < 4; ++k)
                index->AddIndexFile((std::string(kFolder) + "\\" + vdb::kIndexFileNames[k]).c_str(), k);
            Require(manager.InitData(data.get(), index.get(), &site) == 0);
        }
        Require(manager.SetCameraSelect(mask) == 0);
        manager.SetRecoveryRange(from, to);
        size_t frames = 0, steps = 0;
        long rc;
        _SFrameAvi avi{};
        while ((rc = manager.GetNextFrame(&avi)) == RECOVERY_FRAME || rc == RECOVERY_UNDECODABLE) {
            Require(++steps <= store.frames.size());
            frames += rc == RECOVERY_FRAME;
            long length = 0;
            int sound = 0;
            manager.GetVideoData(&length);
            manager.GetAudioData(&length, &sound);
        }
        // Where a ring took a camera's key frame back, a reader other than the box-unit one stops at
        // the dependent frame with the controller's answer.
        if (!store.damaged)
            Require(store.wrapped
                        ? rc == RECOVERY_END_OF_RANGE || rc == RECOVERY_NO_FRAME || rc == VDB_ERR_END ||
                              rc == VDB_ERR_NONE
                        : (rc == RECOVERY_END_OF_RANGE || rc == RECOVERY_NO_FRAME) && frames == wanted);
        if (kind != 1001)
            continue;
        manager.SetRecoveryRange(from, to);
        steps = 0;
        for (;;) {
            CVFrame2* frame = nullptr;
            rc = manager.GetNextKFrame(&frame);
            if (rc != RECOVERY_FRAME) {
                Require(frame == nullptr);
                break;
            }
            Require(frame && (mask >> frame->GetIndex()->FrameID.GetCamera()) & 1);
            delete frame;
            Require(++steps <= store.frames.size());
        }
        if (!store.damaged)
            Require(store.wrapped || steps == wanted);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    static const bool zone = ::setenv("TZ", "UTC", 1) == 0;
    (void)zone;
    fuzz_support::FuzzFolder(); // the station root, whose drive C: holds the store
    Script script(data + 1, size - 1);
    Store store;
    if (!MakeStore(script, store))
        return 0;
    Damage(script, store);
    const uint8_t choice = data[0];
    const auto before = Snapshot();
    switch (choice % 4) {
    case 0:
        ReadControllers(store, choice);
        break;
    case 1:
        ReadBoxList(store, choice);
        return 0; // the list may be made again
    case 2:
        Recover(store, choice);
        break;
    default:
        ReadSiteInfo(store);
        break;
    }
    // Readers leave the files as they found them.
    Require(Snapshot() == before);
    return 0;
}
