#include "platform/videodb/BoxSet.h"

#include "platform/videodb/BoxListStore.h"
#include "platform/videodb/VdbCodes.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>
#include <system_error>

namespace vdb {

namespace {

constexpr size_t kLoadedBoxes = 8;  // boxes whose frames stay in memory
constexpr size_t kStopEvery = 4096; // frames walked between two looks at the stop request
constexpr TimeKey kJitter = 1000;   // frames of one box are in time order within 10 s
constexpr uint32_t kBeyond = 512;   // frames loaded past the time a seek asked for
// A box of fewer committed records is read from its start: halving them would save little.
constexpr uint32_t kPartFrom = 1024;
// A part loaded for a seek starts this far before the time, so that the key frame the seek goes
// back to next is mostly in it too.
constexpr TimeKey kLookBack = 2000;
// Times that step back further than this make a part not worth placing.
constexpr uint32_t kMostStepBack = 360000;

int64_t StampOf(const std::filesystem::path& indexFile, const std::filesystem::path& dataFile) {
    int64_t a = 0, b = 0;
    PathStamp(indexFile, a);
    PathStamp(dataFile, b);
    return static_cast<int64_t>(static_cast<uint64_t>(a) * 31 + static_cast<uint64_t>(b));
}

bool EndsWithNoCase(const std::string& s, const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
            return false;
    return true;
}

} // namespace

void BoxSet::SetLister(Lister lister, ListVersion version) {
    m_lister = std::move(lister);
    m_version = std::move(version);
    m_bListed = false;
}

void BoxSet::Clear() {
    m_boxes.clear();
    m_places.clear();
    m_watched.clear();
    m_nLoaded = 0;
    m_bListed = false;
}

void BoxSet::Refresh() {
    if (!m_lister)
        return;
    // The version is read before the list, so a change made in between is taken next time.
    const uint64_t version = m_version ? m_version() : 0;
    if (!m_version || !m_bListed || version != m_nListVersion) {
        TakeList(m_lister());
        m_nListVersion = version;
        m_bListed = true;
    }
    // A writer adds only to the last boxes. They are watched from when they are among the last
    // two until their files are seen unchanged after they no longer are: a box the writer closed
    // since it was read has more frames and newer header times than were read.
    const size_t n = m_boxes.size();
    for (size_t i = n >= 2 ? n - 2 : 0; i < n; ++i) {
        if (!m_boxes[i]->watched) {
            m_boxes[i]->watched = true;
            m_watched.push_back(m_boxes[i].get());
        }
    }
    for (size_t k = 0; k < m_watched.size();) {
        Box& b = *m_watched[k];
        const bool changed = (b.loaded || b.headed) && Grew(b.at);
        if (changed)
            Forget(b.at);
        if (!changed && b.at + 2 < n) {
            b.watched = false;
            m_watched[k] = m_watched.back();
            m_watched.pop_back();
            continue;
        }
        ++k;
    }
}

void BoxSet::TakeList(std::vector<Source> sources) {
    std::stable_sort(sources.begin(), sources.end(),
                     [](const Source& a, const Source& b) { return a.number < b.number; });
    // The boxes already known, by number: each entry finds its old box in constant time. No box
    // is opened here; a search opens those it gets to.
    std::unordered_multimap<int32_t, size_t> old;
    old.reserve(m_boxes.size());
    for (size_t i = 0; i < m_boxes.size(); ++i)
        old.emplace(m_boxes[i]->source.number, i);
    std::vector<std::unique_ptr<Box>> boxes;
    boxes.reserve(sources.size());
    for (auto& s : sources) {
        std::unique_ptr<Box> box;
        for (auto [it, end] = old.equal_range(s.number); it != end; ++it) {
            auto& candidate = m_boxes[it->second];
            if (candidate && candidate->source.path == s.path) {
                box = std::move(candidate);
                old.erase(it);
                break;
            }
        }
        if (!box) {
            box = std::make_unique<Box>();
            box->source = std::move(s);
        }
        boxes.push_back(std::move(box));
    }
    m_boxes = std::move(boxes);
    m_watched.clear();
    m_nLoaded = 0;
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        Box& b = *m_boxes[i];
        b.at = i;
        if (b.watched)
            m_watched.push_back(&b);
        if (b.loaded)
            ++m_nLoaded;
    }
    MapNumbers();
}

void BoxSet::MapNumbers() {
    m_places.clear();
    m_places.reserve(m_boxes.size());
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_places.emplace(m_boxes[i]->source.number, i); // the first place of a number stays
}

int64_t BoxSet::StampNow(Box& b) {
    if (b.indexFile.empty())
        b.indexFile = LocalPath(b.source.path + ".bix");
    if (b.dataFile.empty())
        b.dataFile = LocalPath(b.source.path + ".box");
    return StampOf(b.indexFile, b.dataFile);
}

void BoxSet::Head(size_t i) {
    Box& b = *m_boxes[i];
    if (b.headed)
        return;
    b.headed = true;
    // A box a writer may be adding to is stamped before it is read, so that a change made while
    // it is read shows at the next refresh.
    if (b.watched && !b.loaded) {
        b.stamp = StampNow(b);
        b.stamped = true;
    }
    if (b.indexFile.empty())
        b.indexFile = LocalPath(b.source.path + ".bix");
    VdbFile index;
    IndexHeader header(kLayoutGen2);
    int copy = 0;
    if (index.Open(b.indexFile, VdbFile::Mode::Read) && ReadIndexHeader(kLayoutGen2, index, header, copy)) {
        b.first = MakeTimeKey(kLayoutGen2, header.Word(kIxFirstHi), header.Word(kIxFirstLo));
        b.last = MakeTimeKey(kLayoutGen2, header.Word(kIxLastHi), header.Word(kIxLastLo));
        b.committed = header.Word(kIxCount);
    }
}

void BoxSet::Forget(size_t i) {
    Unload(i);
    Box& b = *m_boxes[i];
    b.headed = false;
    b.stamped = false;
    b.first = b.last = 0;
    b.committed = 0;
}

void BoxSet::Unload(size_t i) {
    Box& b = *m_boxes[i];
    if (b.loaded && m_nLoaded > 0)
        --m_nLoaded;
    b.loaded = false;
    b.whole = false;
    b.base = 0;
    b.below = kFromStart;
    b.frames.clear();
    b.frames.shrink_to_fit();
    b.runMax.clear();
    b.runMax.shrink_to_fit();
    b.data.reset();
}

void BoxSet::PlacePart(const VdbFile& index, const IndexHeader& header, TimeKey near, size_t& from,
                       TimeKey& below) {
    from = 0;
    below = kFromStart;
    if (near == kFromStart)
        return;
    if (header.Word(kIxOrderMark) != kMagicOrder || header.Word(kIxStepBack) > kMostStepBack)
        return;
    const TimeKey stepBack = header.Word(kIxStepBack);
    const uint64_t room =
        index.Size() > kHeaderRegion ? (index.Size() - kHeaderRegion) / sizeof(tagVDB_INDEX_RECORD) : 0;
    const uint32_t committed =
        static_cast<uint32_t>(std::min<uint64_t>({header.Word(kIxCount), header.Word(kIxCapacity), room}));
    if (committed < kPartFrom)
        return;
    const auto number = static_cast<int32_t>(header.Word(kIxBoxNumber));
    // No frame steps back more than stepBack behind the latest before it: a record earlier than
    // the time sought less stepBack has only earlier ones before it. The halving finds lo with
    // record lo - 1 earlier than that (read on the way) whatever the order of the others.
    const TimeKey sought = near - stepBack - kLookBack;
    uint32_t lo = 0, hi = committed;
    TimeKey before = 0; // time of record lo - 1
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        tagVDB_INDEX_RECORD r;
        if (!ReadCommittedRecord(index, mid, number, r))
            return; // read from the start, where every check of the chain is made
        const TimeKey key = ReadFrameFacts(kLayoutGen2, r.byHeader).key;
        if (key >= sought) {
            hi = mid;
        } else {
            lo = mid + 1;
            before = key;
        }
    }
    // The part starts at record lo - 1 (a committed one even when every record is earlier): the
    // frames before it are no later than its time plus stepBack.
    if (lo < 2)
        return;
    from = lo - 1;
    below = before + stepBack + 1;
}

bool BoxSet::Load(size_t i, TimeKey until, TimeKey near) {
    Box& b = *m_boxes[i];
    b.lastUse = ++m_nUse;
    if (b.loaded && near >= b.below && (b.whole || (!b.runMax.empty() && b.runMax.back() >= until)))
        return !b.frames.empty();
    // Found on the first load only: finding a file through the drive map is not free, and most
    // boxes of a store are passed by their headers and never loaded.
    if (b.indexFile.empty())
        b.indexFile = LocalPath(b.source.path + ".bix");
    if (b.dataFile.empty())
        b.dataFile = LocalPath(b.source.path + ".box");
    // A box a writer may be adding to is stamped before it is read (see Head).
    if (b.watched) {
        b.stamp = StampOf(b.indexFile, b.dataFile);
        b.stamped = true;
    }
    auto index = std::make_unique<VdbFile>();
    auto data = std::make_unique<VdbFile>();
    const bool opened =
        index->Open(b.indexFile, VdbFile::Mode::Read) && data->Open(b.dataFile, VdbFile::Mode::Read);
    // The header is read once with the files the frames are read through: its times for a box
    // not read before, and where the part a seek needs begins.
    IndexHeader header(kLayoutGen2);
    int copy = 0;
    const bool headed = opened && ReadIndexHeader(kLayoutGen2, *index, header, copy);
    if (!b.headed) {
        b.headed = true;
        if (headed) {
            b.first = MakeTimeKey(kLayoutGen2, header.Word(kIxFirstHi), header.Word(kIxFirstLo));
            b.last = MakeTimeKey(kLayoutGen2, header.Word(kIxLastHi), header.Word(kIxLastLo));
            b.committed = header.Word(kIxCount);
        }
    }
    // More of a part goes on from the same start: its frames keep their places. Otherwise the
    // part is placed anew.
    size_t from = 0;
    TimeKey below = kFromStart;
    if (b.loaded && near >= b.below) {
        from = b.base;
        below = b.below;
    } else if (headed) {
        PlacePart(*index, header, near, from, below);
    }
    if (!b.loaded)
        ++m_nLoaded;
    b.loaded = true;
    b.whole = false;
    b.frames.clear();
    b.runMax.clear();
    b.data.reset();
    BoxScan scan;
    TimeKey top = 0;
    uint32_t past = 0; // frames taken since the running maximum reached until
    // Each record goes straight into the box's own table; the box's index is never copied whole.
    const auto take = [&b, &top, &past, &from, until](const BoxScan& s, const tagVDB_INDEX_RECORD& r) {
        if (b.frames.empty()) {
            const size_t room =
                std::min<size_t>(std::max(s.committedCount, b.committed) + 64, s.indexCapacity) - from;
            b.frames.reserve(std::min<size_t>(room, from > 0 ? kBeyond * 8 : room));
            b.runMax.reserve(b.frames.capacity());
        }
        const FrameFacts f = ReadFrameFacts(kLayoutGen2, r.byHeader);
        b.frames.push_back(FrameRef{f.key, r.dwOffset, r.dwLength, r.dwDataCrc,
                                    static_cast<uint8_t>(std::min(f.camera, 255)),
                                    static_cast<uint8_t>(f.frameType)});
        top = b.frames.size() == 1 ? f.key : std::max(top, f.key);
        b.runMax.push_back(top);
        return top < until || ++past < kBeyond;
    };
    long rc =
        opened ? ScanBox(kLayoutGen2, *index, *data, scan, take, static_cast<uint32_t>(from)) : VDB_ERR_IO;
    if (opened && rc != VDB_OK && from > 0) {
        // The record the part was to start at is not there as placed (the box changed since):
        // read from the start.
        from = 0;
        below = kFromStart;
        b.frames.clear();
        b.runMax.clear();
        past = 0;
        rc = ScanBox(kLayoutGen2, *index, *data, scan, take);
    }
    if (rc != VDB_OK) {
        b.frames.clear();
        b.runMax.clear();
        b.base = 0;
        b.below = kFromStart;
        b.whole = true;
        return false;
    }
    b.base = from;
    b.below = below;
    b.whole = !scan.stopped;
    if (b.source.number != scan.boxNumber) {
        b.source.number = scan.boxNumber;
        MapNumbers();
    }
    b.dataCapacity = scan.dataCapacity;
    if (!b.frames.empty() && from == 0) {
        b.first = b.frames.front().key;
        if (b.whole)
            b.last = top;
    }
    b.dataEnd = scan.dataEnd;
    b.data = std::move(data);
    // Keep only the boxes used last in memory.
    while (m_nLoaded > kLoadedBoxes) {
        size_t oldest = i;
        for (size_t k = 0; k < m_boxes.size(); ++k)
            if (k != i && m_boxes[k]->loaded &&
                (oldest == i || m_boxes[k]->lastUse < m_boxes[oldest]->lastUse))
                oldest = k;
        if (oldest == i)
            break;
        Unload(oldest);
    }
    return !b.frames.empty();
}

bool BoxSet::LoadRest(size_t i) {
    Box& b = *m_boxes[i];
    if (!b.loaded || b.whole)
        return false;
    const size_t before = End(b);
    Load(i, kWholeBox, b.below);
    return End(b) > before;
}

void BoxSet::Touch(size_t i) {
    if (!m_boxes[i]->loaded)
        Load(i);
    else
        m_boxes[i]->lastUse = ++m_nUse;
}

bool BoxSet::Has(size_t i, size_t j) {
    const Box& b = *m_boxes[i];
    if (j < b.base)
        Load(i, kWholeBox, kFromStart);
    if (j >= b.base && j < End(b))
        return true;
    return !b.whole && LoadRest(i) && j < End(b);
}

bool BoxSet::Grew(size_t i) {
    Box& b = *m_boxes[i];
    if (!b.stamped || StampNow(b) != b.stamp)
        return true;
    // A box loaded in part has frames after its last one loaded; the rest is read when needed.
    if (!b.loaded || !b.whole)
        return false;
    // File times move in coarse steps: a frame written within the same step shows by its prefix.
    tagVDB_FRAME_PREFIX prefix;
    return b.data && b.data->ReadAt(b.dataEnd, &prefix, sizeof(prefix)) && prefix.dwMagic == kMagicFrame &&
           prefix.lBoxNumber == b.source.number;
}

size_t BoxSet::IndexOf(int32_t number) const {
    const auto it = m_places.find(number);
    return it == m_places.end() ? m_boxes.size() : it->second;
}

const BoxSet::FrameRef* BoxSet::At(const Position& at) {
    const size_t bi = IndexOf(at.box);
    if (bi >= m_boxes.size())
        return nullptr;
    Touch(bi);
    return Has(bi, at.frame) ? &FrameAt(*m_boxes[bi], at.frame) : nullptr;
}

long BoxSet::SeekTime(TimeKey key, bool forward, const Filter& filter, Position& at) {
    size_t walked = 0;
    const size_t n = m_boxes.size();
    for (size_t k = 0; k < n; ++k) {
        const size_t bi = forward ? k : n - 1 - k;
        Box& b = *m_boxes[bi];
        // Closed boxes that end before (begin after) the time are passed by their headers.
        if (!b.loaded && bi + 1 < n)
            Head(bi);
        if (!b.loaded && bi + 1 < n && b.first != 0 && (forward ? b.last < key : b.first > key))
            continue;
        // Forward, the box is needed up to the time; backward, up to the first frame after it.
        // The part loaded begins after every frame before it, which are all earlier than key.
        if (!Load(bi, forward ? key : key + 1, key))
            continue;
        if (forward) {
            const size_t from =
                b.base + static_cast<size_t>(std::lower_bound(b.runMax.begin(), b.runMax.end(), key) -
                                             b.runMax.begin());
            for (size_t j = from; Has(bi, j); ++j) {
                if (++walked % kStopEvery == 0 && Stopped())
                    return VDB_ERR_READ_CANCEL;
                if (FrameAt(b, j).key >= key && filter.Matches(FrameAt(b, j))) {
                    at = Position{b.source.number, j};
                    return VDB_OK;
                }
            }
        } else {
            const size_t to =
                b.base + static_cast<size_t>(std::upper_bound(b.runMax.begin(), b.runMax.end(), key) -
                                             b.runMax.begin());
            // Before the part, the box is loaded from its start.
            for (size_t j = to; j > 0 && Has(bi, j - 1); --j) {
                if (++walked % kStopEvery == 0 && Stopped())
                    return VDB_ERR_READ_CANCEL;
                if (FrameAt(b, j - 1).key <= key && filter.Matches(FrameAt(b, j - 1))) {
                    at = Position{b.source.number, j - 1};
                    return VDB_OK;
                }
            }
        }
    }
    return VDB_ERR_NONE;
}

long BoxSet::SeekId(TimeKey key, int camera, bool forward, Position& at) {
    bool found = false;
    for (size_t bi = 0; bi < m_boxes.size(); ++bi) {
        Box& b = *m_boxes[bi];
        // Boxes are passed by their headers: a closed box by its first and last frame, the last
        // box (a writer may still add to it, after its header's last frame) only by its first.
        const bool last = bi + 1 == m_boxes.size();
        if (!b.loaded)
            Head(bi);
        if (!b.loaded && b.first != 0 && ((!last && b.last < key) || b.first > key + kJitter))
            continue;
        if (!Load(bi, key + kJitter + 1, key))
            continue;
        const size_t from =
            b.base +
            static_cast<size_t>(std::lower_bound(b.runMax.begin(), b.runMax.end(), key) - b.runMax.begin());
        for (size_t j = from; Has(bi, j) && FrameAt(b, j).key <= key + kJitter; ++j) {
            if (FrameAt(b, j).key == key && FrameAt(b, j).camera == camera) {
                at = Position{b.source.number, j};
                found = true;
                if (forward)
                    return VDB_OK;
            }
        }
    }
    return found ? VDB_OK : VDB_ERR_NONE;
}

long BoxSet::SeekIdNear(TimeKey key, int camera, bool forward, size_t reach, Position& at) {
    if (camera < 0 || camera >= 16)
        return VDB_ERR_NONE;
    Filter filter;
    filter.cameraMask = 1u << camera;
    Position p = at;
    for (size_t walked = 0;; ++walked) {
        const FrameRef* f = At(p);
        if (!f)
            return VDB_ERR_NONE;
        if (f->key == key && f->camera == camera) {
            at = p;
            return VDB_OK;
        }
        if (walked >= reach)
            return VDB_ERR_NONE;
        const long rc = Step(forward, filter, p);
        if (rc != VDB_OK)
            return rc == VDB_ERR_READ_CANCEL ? rc : VDB_ERR_NONE;
    }
}

long BoxSet::Step(bool forward, const Filter& filter, Position& at) {
    size_t walked = 0;
    // The first frame of a box in the direction of travel.
    auto entry = [&](size_t box) -> long long {
        if (forward)
            return 0;
        Load(box);
        return static_cast<long long>(End(*m_boxes[box])) - 1;
    };
    size_t bi = IndexOf(at.box);
    long long j = static_cast<long long>(at.frame) + (forward ? 1 : -1);
    if (bi >= m_boxes.size()) {
        // The box is gone (a ring reused it): go on from the boxes around its number.
        bi = 0;
        while (bi < m_boxes.size() && m_boxes[bi]->source.number < at.box)
            ++bi;
        if (!forward) {
            if (bi == 0)
                return VDB_ERR_END;
            --bi;
        }
        if (bi >= m_boxes.size())
            return VDB_ERR_END;
        j = entry(bi);
    }
    // The frame after (before) the current one, then box after box.
    while (true) {
        Touch(bi);
        const Box& b = *m_boxes[bi];
        // Backward, every frame below j is loaded; forward, the rest of a part is loaded on the way.
        for (; j >= 0 && (forward || j < static_cast<long long>(End(b))) && Has(bi, static_cast<size_t>(j));
             j += forward ? 1 : -1) {
            if (++walked % kStopEvery == 0 && Stopped())
                return VDB_ERR_READ_CANCEL;
            if (filter.Matches(FrameAt(b, static_cast<size_t>(j)))) {
                at = Position{b.source.number, static_cast<size_t>(j)};
                return VDB_OK;
            }
        }
        if (forward ? bi + 1 >= m_boxes.size() : bi == 0)
            return VDB_ERR_END;
        bi = forward ? bi + 1 : bi - 1;
        j = entry(bi);
    }
}

long BoxSet::Read(const Position& at, uint8_t** bytes, long* length) {
    const FrameRef* f = At(at);
    if (!f || !bytes || !length)
        return VDB_ERR_FRAME;
    const Box& b = *m_boxes[IndexOf(at.box)];
    if (!b.data)
        return VDB_ERR_FRAME;
    tagVDB_INDEX_RECORD record{};
    record.dwOffset = f->offset;
    record.dwLength = f->length;
    record.lBoxNumber = b.source.number;
    record.dwDataCrc = f->crc;
    std::vector<uint8_t> frame;
    if (ReadBoxFrame(kLayoutGen2, *b.data, record, b.source.number, b.dataCapacity, frame) != VDB_OK)
        return VDB_ERR_FRAME;
    auto* buffer = new (std::nothrow) uint8_t[frame.size()];
    if (!buffer)
        return VDB_ERR_FRAME;
    std::memcpy(buffer, frame.data(), frame.size());
    *bytes = buffer;
    *length = static_cast<long>(frame.size());
    return VDB_OK;
}

bool BoxSet::Range(TimeKey& first, TimeKey& last, long& boxes, long& frames) {
    boxes = frames = 0;
    bool any = false;
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        Box& b = *m_boxes[i];
        // Closed boxes answer from their headers; the first box with frames and the last box
        // (a writer may still be adding to it) are read.
        if (any && !b.loaded && i + 1 < m_boxes.size())
            Head(i);
        const bool fromHeader = any && !b.loaded && b.first != 0 && b.committed > 0 && i + 1 < m_boxes.size();
        if (!fromHeader && !Load(i))
            continue;
        if (!any)
            first = b.first;
        last = any ? std::max(last, b.last) : b.last;
        any = true;
        ++boxes;
        frames += static_cast<long>(fromHeader ? b.committed : b.frames.size());
    }
    return any;
}

bool BoxSet::AnyIn(TimeKey from, TimeKey to) {
    Position at;
    const Filter all;
    if (SeekTime(from, true, all, at) != VDB_OK)
        return false;
    const FrameRef* f = At(at);
    return f && f->key < to;
}

std::vector<BoxSet::Source> BoxSet::ListFolder(const std::string& folder) {
    std::vector<Source> out;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(LocalPath(folder), ec)) {
        const std::string name = item.path().filename().string();
        if (!EndsWithNoCase(name, ".bix") || !item.is_regular_file(ec))
            continue;
        const std::string stem = name.substr(0, name.size() - 4);
        if (!IsSafeBoxName(stem.c_str(), stem.size() + 1))
            continue;
        const std::string path = JoinPath(folder, stem);
        VdbFile index, data;
        IndexHeader header(kLayoutGen2);
        DataHeader dataHeader;
        int copy = 0;
        int32_t number = -1;
        data.Open(LocalPath(path + ".box"), VdbFile::Mode::Read);
        if (index.Open(item.path(), VdbFile::Mode::Read) &&
            ReadCurrentIndexHeader(kLayoutGen2, index, data, header, copy))
            number = static_cast<int32_t>(header.Word(kIxBoxNumber));
        else if (data.IsOpen() && ReadDataHeader(kVersionGen2, data, dataHeader, copy))
            number = static_cast<int32_t>(dataHeader.words[kDwBoxNumber]);
        if (number >= 0)
            out.push_back(Source{path, number});
    }
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.number < b.number; });
    return out;
}

} // namespace vdb
