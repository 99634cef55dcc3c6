// The boxes a read controller reads, in box order, each with its frames' times, cameras and
// types loaded when first needed (a few boxes at a time). A seek loads a box only as far as the
// time it looks for and a little beyond, the rest when a walk gets there: what a person waits
// for after a click on the time line is the part of the box before the time, not the whole box.
// Frames are read back with every check of BoxScan; a frame that fails them is passed over.
#pragma once

#include "platform/storerecords/StoreRecords.h"
#include "platform/videodb/BoxScan.h"
#include "platform/videodb/VdbFile.h"

#include <algorithm>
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
    // when the version moved since the last refresh.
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
    struct Box {
        Source source;
        size_t at = 0;     // its place in m_boxes
        TimeKey first = 0; // from the header; refined when loaded
        TimeKey last = 0;  // from the header; refined when loaded whole
        uint32_t committed = 0;
        bool loaded = false;
        bool whole = false;              // loaded to the box's end, not only its first frames
        std::filesystem::path indexFile; // the local files, found once
        std::filesystem::path dataFile;
        std::vector<FrameRef> frames;
        std::vector<TimeKey> runMax; // running maximum of the keys: times are nearly ordered
        uint32_t dataCapacity = 0;
        uint32_t dataEnd = 0; // end of the last frame read
        int64_t stamp = 0;
        uint64_t lastUse = 0;
        std::unique_ptr<VdbFile> data;
    };

    static constexpr TimeKey kWholeBox = INT64_MAX;
    // Loads the box's frames at least until one whose running maximum reaches until, and a few
    // after it (the whole box by default). False when the box has no frames.
    bool Load(size_t box, TimeKey until = kWholeBox);
    // Loads the rest of a box loaded in part; false when there was no more to load.
    bool LoadRest(size_t box);
    // A box in use: loaded whole when it was not loaded at all.
    void Touch(size_t box);
    // True when the box has a frame j, loading the rest of the box when j lies beyond its part.
    bool Has(size_t box, size_t j);
    // Index of the box of that number; the box count when there is none.
    size_t IndexOf(int32_t number) const;
    // True when the box's files changed since it was read, or a frame follows its last one.
    bool Grew(size_t box);
    void Unload(size_t box);
    bool Stopped() const { return m_stop && m_stop(); }
    // Takes in a new list of boxes, keeping the boxes already read that it still names.
    void TakeList(std::vector<Source> sources);
    // The box's bounds in the trees a search passes boxes over with, after it changed.
    void Update(size_t box);
    // The next box from from on (or back from it) that a seek by time cannot pass by its
    // header; the box count when there is none.
    size_t NextToVisit(size_t from, TimeKey key, bool forward) const;
    // Refreshes the number-to-place map after a box's number changed.
    void MapNumbers();

    // A tree over the boxes answering "the first box at or after i whose value is at least key"
    // (or the last at or before i at most key) in logarithmic time.
    class BoundTree {
    public:
        // A tree of maxima (FirstAtLeast) or of minima (FirstAtMost, LastAtMost).
        explicit BoundTree(bool max) : m_bMax(max) {}
        void Build(const std::vector<int64_t>& values);
        void Set(size_t i, int64_t value);
        // The first place at or after from (the last at or before it) whose value is at least
        // (at most) key; SIZE_MAX when there is none.
        size_t FirstAtLeast(size_t from, int64_t key) const;
        size_t FirstAtMost(size_t from, int64_t key) const;
        size_t LastAtMost(size_t to, int64_t key) const;

    private:
        void Build(size_t node, size_t lo, size_t hi, const std::vector<int64_t>& values);
        void Set(size_t node, size_t lo, size_t hi, size_t i, int64_t value);
        int64_t Join(int64_t a, int64_t b) const { return m_bMax ? std::max(a, b) : std::min(a, b); }
        bool Holds(int64_t value, int64_t key) const { return m_bMax ? value >= key : value <= key; }
        size_t First(size_t node, size_t lo, size_t hi, size_t from, int64_t key) const;
        size_t Last(size_t node, size_t lo, size_t hi, size_t to, int64_t key) const;

        bool m_bMax;
        size_t m_nCount = 0;
        std::vector<int64_t> m_nodes; // the maximum (minimum) of each node's range, from node 1
    };

    Lister m_lister;
    ListVersion m_version;
    uint64_t m_nListVersion = 0;
    bool m_bListed = false;
    StopTest m_stop;
    std::vector<std::unique_ptr<Box>> m_boxes;
    std::unordered_map<int32_t, size_t> m_places; // box number -> first place in m_boxes
    std::vector<Box*> m_loaded;                   // the boxes whose frames are in memory
    BoundTree m_lasts{true};                      // last key of each box a seek may pass
    BoundTree m_firsts{false};                    // first key of each box a seek may pass
    uint64_t m_nUse = 0;
};

} // namespace vdb
