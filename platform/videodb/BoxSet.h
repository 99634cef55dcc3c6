// The boxes a read controller reads, in box order, each with its frames' times, cameras and
// types loaded when first needed (a few boxes at a time). A seek loads a box only as far as the
// time it looks for and a little beyond, the rest when a walk gets there: what a person waits
// for after a click on the time line is the part of the box around the time, not the whole box.
// Where the box's header tells how far its times step back at most, the seek finds the place by
// halving the committed records and loads from a little before the time only; a frame's place
// stays its record's number in the box, and a walk back past the part loaded loads the box
// from its start.
// Frames are read back with every check of BoxScan; a frame that fails them is passed over.
// A box's files are opened only when a search gets to the box: its header when the search may
// pass the box by its times, its frames when it needs them. The list of boxes is taken again only
// when the list's version moved, and the last boxes, which a writer may still be adding to, are
// looked at by their files' change stamps without opening them.
#pragma once

#include "platform/storerecords/StoreRecords.h"
#include "platform/videodb/BoxScan.h"
#include "platform/videodb/VdbFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vdb {

class BoxSet {
public:
    struct FrameRef {
        TimeKey key;
        uint32_t offset;
        uint32_t length;
        uint32_t crc;
        uint8_t camera;
        uint8_t type;
    };
    // A frame by its box's number, which stays when boxes come and go.
    struct Position {
        int32_t box = 0;
        size_t frame = 0;
    };
    // Which frames a move may stop at.
    struct Filter {
        uint32_t cameraMask = 0xFFFF;
        bool keyOnly = false;
        bool Matches(const FrameRef& f) const {
            return f.camera < 16 && (cameraMask & (1u << f.camera)) && (!keyOnly || f.type == 1);
        }
    };
    // A box to read: its path without extension and its number.
    struct Source {
        std::string path;
        int32_t number;
    };
    using Lister = std::function<std::vector<Source>()>;
    // A number that moves whenever the list the lister gives may have changed.
    using ListVersion = std::function<uint64_t()>;
    using StopTest = std::function<bool()>;

    // lister gives the boxes of the store each time the set is refreshed; with version, only
    // when the version moved since the list was last taken.
    void SetLister(Lister lister, ListVersion version = nullptr);
    void SetStopTest(StopTest stop) { m_stop = std::move(stop); }
    // Takes in new boxes and frames a writer added since the last refresh.
    void Refresh();
    void Clear();

    // First matching frame at or after key (forward) or last at or before it (backward).
    // 0, VDB_ERR_NONE, or VDB_ERR_READ_CANCEL.
    long SeekTime(TimeKey key, bool forward, const Filter& filter, Position& at);
    // The frame of exactly this time and camera. 0 or VDB_ERR_NONE.
    long SeekId(TimeKey key, int camera, bool forward, Position& at);
    // The frame of exactly this time and camera nearest to at in the direction of travel: the
    // frame at at itself, then the camera's frames after (before) it, at most reach of them. Once
    // the clock was set back over times already recorded, a time and camera name several frames;
    // the one a frame means (its key frame, or the frame itself) is the one of its own run, next
    // to it. 0, VDB_ERR_NONE (none within reach), or VDB_ERR_READ_CANCEL.
    long SeekIdNear(TimeKey key, int camera, bool forward, size_t reach, Position& at);
    // The next matching frame after (or before) at. 0, VDB_ERR_END, or VDB_ERR_READ_CANCEL.
    long Step(bool forward, const Filter& filter, Position& at);
    // Reads the frame at a position into a new frame-sized buffer (new BYTE[]). 0 or VDB_ERR_FRAME.
    long Read(const Position& at, uint8_t** bytes, long* length);
    const FrameRef* At(const Position& at);

    // Keys of the first and last frame, box and frame counts; false without frames.
    bool Range(TimeKey& first, TimeKey& last, long& boxes, long& frames);
    // True when a frame lies in [from, to).
    bool AnyIn(TimeKey from, TimeKey to);
    size_t BoxCount() const { return m_boxes.size(); }

    // Reads a folder's boxes: every "*.bix" with a sound header and a number of 0 or more.
    static std::vector<Source> ListFolder(const std::string& folder);

private:
    static constexpr TimeKey kFromStart = INT64_MIN;
    struct Box {
        Source source;
        size_t at = 0;       // its place in m_boxes
        bool headed = false; // first, last and committed read from the header
        TimeKey first = 0;   // from the header; refined when loaded
        TimeKey last = 0;    // from the header; refined when loaded whole
        uint32_t committed = 0;
        bool watched = false; // among the last boxes, where a writer may still be adding
        bool stamped = false; // stamp taken when its files were read
        bool loaded = false;
        bool whole = false;              // loaded to the box's end, not only its first frames
        size_t base = 0;                 // record number of frames[0]
        TimeKey below = kFromStart;      // every frame before base is earlier than this
        std::filesystem::path indexFile; // the local files, found once
        std::filesystem::path dataFile;
        std::vector<FrameRef> frames;
        std::vector<TimeKey> runMax; // running maximum of the keys from base: times are nearly ordered
        uint32_t dataCapacity = 0;
        uint32_t dataEnd = 0; // end of the last frame read
        int64_t stamp = 0;
        uint64_t lastUse = 0;
        std::unique_ptr<VdbFile> data;
    };

    // Takes in the boxes the lister gave, keeping those already read that it still names.
    void TakeList(std::vector<Source> sources);
    // Refreshes the number-to-place map after the list or a box's number changed.
    void MapNumbers();
    // Reads the box's header (its first and last time and committed count) when not read yet.
    void Head(size_t box);
    // The change stamp of the box's two files now, read without opening them.
    int64_t StampNow(Box& b);
    // Forgets what was read of a box whose files changed: it is read again when next needed.
    void Forget(size_t box);

    static constexpr TimeKey kWholeBox = INT64_MAX;
    // Loads the box's frames at least until one whose running maximum reaches until, and a few
    // after it (the whole box by default). near: the frames before the part loaded must all be
    // earlier than near (kFromStart: the part starts at the box's first frame). False when the
    // box has no frames.
    bool Load(size_t box, TimeKey until = kWholeBox, TimeKey near = kFromStart);
    // Where a load for a time near may start: a record number and a time every frame before it
    // is earlier than (0 and kFromStart when the box must be read from its start).
    static void PlacePart(const VdbFile& index, const IndexHeader& header, TimeKey near, size_t& from,
                          TimeKey& below);
    static size_t End(const Box& b) { return b.base + b.frames.size(); }
    static const FrameRef& FrameAt(const Box& b, size_t j) { return b.frames[j - b.base]; }
    // Loads the rest of a box loaded in part; false when there was no more to load.
    bool LoadRest(size_t box);
    // A box in use: loaded whole when it was not loaded at all.
    void Touch(size_t box);
    // True when the box has a frame j, loading the box from its start when j lies before its
    // part and the rest of the box when j lies beyond it.
    bool Has(size_t box, size_t j);
    // Index of the box of that number; the box count when there is none.
    size_t IndexOf(int32_t number) const;
    // True when the box's files changed since it was read, or a frame follows its last one.
    bool Grew(size_t box);
    void Unload(size_t box);
    bool Stopped() const { return m_stop && m_stop(); }

    Lister m_lister;
    ListVersion m_version;
    uint64_t m_nListVersion = 0;
    bool m_bListed = false;
    StopTest m_stop;
    std::vector<std::unique_ptr<Box>> m_boxes;
    std::unordered_map<int32_t, size_t> m_places; // box number -> its first place in m_boxes
    std::vector<Box*> m_watched;                  // the boxes whose files are looked at on refresh
    size_t m_nLoaded = 0;                         // boxes whose frames are in memory
    uint64_t m_nUse = 0;
};

} // namespace vdb
