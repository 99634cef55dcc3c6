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
    m_loaded.clear();
    m_lasts.Build({});
    m_firsts.Build({});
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
    // A writer adds only to the last boxes: read them again when their files moved.
    for (size_t i = m_boxes.size() >= 2 ? m_boxes.size() - 2 : 0; i < m_boxes.size(); ++i) {
        Box& b = *m_boxes[i];
        if (b.loaded && Grew(i))
            Unload(i);
    }
}

void BoxSet::TakeList(std::vector<Source> sources) {
    std::stable_sort(sources.begin(), sources.end(),
                     [](const Source& a, const Source& b) { return a.number < b.number; });
    // The boxes already read, by number: each new entry finds its old box in constant time.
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
            box->indexFile = LocalPath(box->source.path + ".bix");
            VdbFile index;
            IndexHeader header(kLayoutGen2);
            int copy = 0;
            if (index.Open(box->indexFile, VdbFile::Mode::Read) &&
                ReadIndexHeader(kLayoutGen2, index, header, copy)) {
                box->first = MakeTimeKey(kLayoutGen2, header.Word(kIxFirstHi), header.Word(kIxFirstLo));
                box->last = MakeTimeKey(kLayoutGen2, header.Word(kIxLastHi), header.Word(kIxLastLo));
                box->committed = header.Word(kIxCount);
            }
        }
        boxes.push_back(std::move(box));
    }
    m_boxes = std::move(boxes);
    m_loaded.clear();
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        m_boxes[i]->at = i;
        if (m_boxes[i]->loaded)
            m_loaded.push_back(m_boxes[i].get());
    }
    MapNumbers();
    std::vector<int64_t> lasts(m_boxes.size()), firsts(m_boxes.size());
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        const Box& b = *m_boxes[i];
        const bool open = b.loaded || i + 1 == m_boxes.size() || b.first == 0;
        lasts[i] = open ? INT64_MAX : b.last;
        firsts[i] = open ? INT64_MIN : b.first;
    }
    m_lasts.Build(lasts);
    m_firsts.Build(firsts);
}

void BoxSet::MapNumbers() {
    m_places.clear();
    m_places.reserve(m_boxes.size());
    for (size_t i = 0; i < m_boxes.size(); ++i)
        m_places.emplace(m_boxes[i]->source.number, i); // the first place of a number stays
}

void BoxSet::Update(size_t i) {
    // A seek passes a box by its header only when it is not in memory, not the last box (a
    // writer may be adding to it) and its header gave its times.
    const Box& b = *m_boxes[i];
    const bool open = b.loaded || i + 1 == m_boxes.size() || b.first == 0;
    m_lasts.Set(i, open ? INT64_MAX : b.last);
    m_firsts.Set(i, open ? INT64_MIN : b.first);
}

size_t BoxSet::NextToVisit(size_t from, TimeKey key, bool forward) const {
    const size_t found = forward ? m_lasts.FirstAtLeast(from, key) : m_firsts.LastAtMost(from, key);
    return found == SIZE_MAX ? m_boxes.size() : found;
}

void BoxSet::BoundTree::Build(const std::vector<int64_t>& values) {
    m_nCount = values.size();
    m_nodes.assign(m_nCount ? 4 * m_nCount : 0, 0);
    if (m_nCount)
        Build(1, 0, m_nCount - 1, values);
}

void BoxSet::BoundTree::Build(size_t node, size_t lo, size_t hi, const std::vector<int64_t>& values) {
    if (lo == hi) {
        m_nodes[node] = values[lo];
        return;
    }
    const size_t mid = lo + (hi - lo) / 2;
    Build(2 * node, lo, mid, values);
    Build(2 * node + 1, mid + 1, hi, values);
    m_nodes[node] = Join(m_nodes[2 * node], m_nodes[2 * node + 1]);
}

void BoxSet::BoundTree::Set(size_t i, int64_t value) {
    if (i < m_nCount)
        Set(1, 0, m_nCount - 1, i, value);
}

void BoxSet::BoundTree::Set(size_t node, size_t lo, size_t hi, size_t i, int64_t value) {
    if (lo == hi) {
        m_nodes[node] = value;
        return;
    }
    const size_t mid = lo + (hi - lo) / 2;
    if (i <= mid)
        Set(2 * node, lo, mid, i, value);
    else
        Set(2 * node + 1, mid + 1, hi, i, value);
    m_nodes[node] = Join(m_nodes[2 * node], m_nodes[2 * node + 1]);
}

size_t BoxSet::BoundTree::FirstAtLeast(size_t from, int64_t key) const {
    return m_bMax && m_nCount ? First(1, 0, m_nCount - 1, from, key) : SIZE_MAX;
}

size_t BoxSet::BoundTree::FirstAtMost(size_t from, int64_t key) const {
    return !m_bMax && m_nCount ? First(1, 0, m_nCount - 1, from, key) : SIZE_MAX;
}

size_t BoxSet::BoundTree::LastAtMost(size_t to, int64_t key) const {
    return !m_bMax && m_nCount ? Last(1, 0, m_nCount - 1, to, key) : SIZE_MAX;
}

// A node whose maximum (minimum) misses the key holds no place that meets it: each search
// goes down one path and turns back at most once per level.
size_t BoxSet::BoundTree::First(size_t node, size_t lo, size_t hi, size_t from, int64_t key) const {
    if (hi < from || !Holds(m_nodes[node], key))
        return SIZE_MAX;
    if (lo == hi)
        return lo;
    const size_t mid = lo + (hi - lo) / 2;
    const size_t left = First(2 * node, lo, mid, from, key);
    return left != SIZE_MAX ? left : First(2 * node + 1, mid + 1, hi, from, key);
}

size_t BoxSet::BoundTree::Last(size_t node, size_t lo, size_t hi, size_t to, int64_t key) const {
    if (lo > to || !Holds(m_nodes[node], key))
        return SIZE_MAX;
    if (lo == hi)
        return lo;
    const size_t mid = lo + (hi - lo) / 2;
    const size_t right = Last(2 * node + 1, mid + 1, hi, to, key);
    return right != SIZE_MAX ? right : Last(2 * node, lo, mid, to, key);
}

void BoxSet::Unload(size_t i) {
    Box& b = *m_boxes[i];
    b.loaded = false;
    b.whole = false;
    b.frames.clear();
    b.frames.shrink_to_fit();
    b.runMax.clear();
    b.runMax.shrink_to_fit();
    b.data.reset();
    m_loaded.erase(std::remove(m_loaded.begin(), m_loaded.end(), &b), m_loaded.end());
    Update(i);
}

bool BoxSet::Load(size_t i, TimeKey until) {
    Box& b = *m_boxes[i];
    b.lastUse = ++m_nUse;
    if (b.loaded && (b.whole || (!b.runMax.empty() && b.runMax.back() >= until)))
        return !b.frames.empty();
    // Loaded anew from the box's start: the frames of a part load are the first frames of the
    // whole, in the same places, so positions taken in the part stay right.
    if (!b.loaded) {
        b.loaded = true;
        m_loaded.push_back(&b);
        Update(i);
    }
    b.whole = false;
    b.frames.clear();
    b.runMax.clear();
    b.data.reset();
    // Found on the first load only: finding a file through the drive map is not free, and most
    // boxes of a store are passed by their headers and never loaded.
    if (b.dataFile.empty())
        b.dataFile = LocalPath(b.source.path + ".box");
    b.stamp = StampOf(b.indexFile, b.dataFile);
    VdbFile index;
    auto data = std::make_unique<VdbFile>();
    BoxScan scan;
    TimeKey top = 0;
    uint32_t past = 0; // frames taken since the running maximum reached until
    // Each record goes straight into the box's own table; the box's index is never copied whole.
    const auto take = [&b, &top, &past, until](const BoxScan& s, const tagVDB_INDEX_RECORD& r) {
        if (b.frames.empty()) {
            const size_t room =
                std::min<size_t>(std::max(s.committedCount, b.committed) + 64, s.indexCapacity);
            b.frames.reserve(room);
            b.runMax.reserve(room);
        }
        const FrameFacts f = ReadFrameFacts(kLayoutGen2, r.byHeader);
        b.frames.push_back(FrameRef{f.key, r.dwOffset, r.dwLength, r.dwDataCrc,
                                    static_cast<uint8_t>(std::min(f.camera, 255)),
                                    static_cast<uint8_t>(f.frameType)});
        top = std::max(top, f.key);
        b.runMax.push_back(top);
        return top < until || ++past < kBeyond;
    };
    if (!index.Open(b.indexFile, VdbFile::Mode::Read) || !data->Open(b.dataFile, VdbFile::Mode::Read) ||
        ScanBox(kLayoutGen2, index, *data, scan, take) != VDB_OK) {
        b.frames.clear();
        b.runMax.clear();
        b.whole = true;
        return false;
    }
    b.whole = !scan.stopped;
    if (b.source.number != scan.boxNumber) {
        b.source.number = scan.boxNumber;
        MapNumbers();
    }
    b.dataCapacity = scan.dataCapacity;
    if (!b.frames.empty()) {
        b.first = b.frames.front().key;
        if (b.whole)
            b.last = top;
    }
    b.dataEnd = scan.dataEnd;
    b.data = std::move(data);
    // Keep only the boxes used last in memory.
    while (m_loaded.size() > kLoadedBoxes) {
        const Box* oldest = nullptr;
        for (const Box* box : m_loaded)
            if (box != &b && (!oldest || box->lastUse < oldest->lastUse))
                oldest = box;
        if (!oldest)
            break;
        Unload(oldest->at);
    }
    return !b.frames.empty();
}

bool BoxSet::LoadRest(size_t i) {
    Box& b = *m_boxes[i];
    if (!b.loaded || b.whole)
        return false;
    const size_t before = b.frames.size();
    Load(i);
    return b.frames.size() > before;
}

void BoxSet::Touch(size_t i) {
    if (!m_boxes[i]->loaded)
        Load(i);
    else
        m_boxes[i]->lastUse = ++m_nUse;
}

bool BoxSet::Has(size_t i, size_t j) {
    const Box& b = *m_boxes[i];
    if (j < b.frames.size())
        return true;
    return !b.whole && LoadRest(i) && j < b.frames.size();
}

bool BoxSet::Grew(size_t i) {
    Box& b = *m_boxes[i];
    if (StampOf(b.indexFile, b.dataFile) != b.stamp)
        return true;
    // A box loaded in part has frames after its last one loaded; the rest is read when needed.
    if (!b.whole)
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
    return Has(bi, at.frame) ? &m_boxes[bi]->frames[at.frame] : nullptr;
}

long BoxSet::SeekTime(TimeKey key, bool forward, const Filter& filter, Position& at) {
    size_t walked = 0;
    const size_t n = m_boxes.size();
    // Boxes are visited in order, each found in logarithmic time past those its header passes.
    const auto next = [&](size_t bi) {
        if (forward)
            return NextToVisit(bi + 1, key, true);
        return bi == 0 ? n : NextToVisit(bi - 1, key, false);
    };
    const size_t start = n == 0 ? n : NextToVisit(forward ? 0 : n - 1, key, forward);
    for (size_t bi = start; bi < n; bi = next(bi)) {
        Box& b = *m_boxes[bi];
        // Closed boxes that end before (begin after) the time are passed by their headers.
        if (!b.loaded && bi + 1 < n && b.first != 0 && (forward ? b.last < key : b.first > key))
            continue;
        // Forward, the box is needed up to the time; backward, up to the first frame after it.
        if (!Load(bi, forward ? key : key + 1))
            continue;
        if (forward) {
            const size_t from = static_cast<size_t>(std::lower_bound(b.runMax.begin(), b.runMax.end(), key) -
                                                    b.runMax.begin());
            for (size_t j = from; Has(bi, j); ++j) {
                if (++walked % kStopEvery == 0 && Stopped())
                    return VDB_ERR_READ_CANCEL;
                if (b.frames[j].key >= key && filter.Matches(b.frames[j])) {
                    at = Position{b.source.number, j};
                    return VDB_OK;
                }
            }
        } else {
            const size_t to = static_cast<size_t>(std::upper_bound(b.runMax.begin(), b.runMax.end(), key) -
                                                  b.runMax.begin());
            for (size_t j = to; j > 0; --j) {
                if (++walked % kStopEvery == 0 && Stopped())
                    return VDB_ERR_READ_CANCEL;
                if (b.frames[j - 1].key <= key && filter.Matches(b.frames[j - 1])) {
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
    const size_t n = m_boxes.size();
    for (size_t bi = 0; bi < n; ++bi) {
        // The next box whose header does not pass it by either bound, found in logarithmic time.
        const size_t ends = m_lasts.FirstAtLeast(bi, key);
        const size_t begins = ends == SIZE_MAX ? SIZE_MAX : m_firsts.FirstAtMost(ends, key + kJitter);
        if (begins == SIZE_MAX)
            break;
        if (begins != ends) {
            bi = begins - 1;
            continue;
        }
        bi = ends;
        Box& b = *m_boxes[bi];
        // Boxes are passed by their headers: a closed box by its first and last frame, the last
        // box (a writer may still add to it, after its header's last frame) only by its first.
        const bool last = bi + 1 == m_boxes.size();
        if (!b.loaded && b.first != 0 && ((!last && b.last < key) || b.first > key + kJitter))
            continue;
        if (!Load(bi, key + kJitter + 1))
            continue;
        const size_t from =
            static_cast<size_t>(std::lower_bound(b.runMax.begin(), b.runMax.end(), key) - b.runMax.begin());
        for (size_t j = from; Has(bi, j) && b.frames[j].key <= key + kJitter; ++j) {
            if (b.frames[j].key == key && b.frames[j].camera == camera) {
                at = Position{b.source.number, j};
                found = true;
                if (forward)
                    return VDB_OK;
            }
        }
    }
    return found ? VDB_OK : VDB_ERR_NONE;
}

long BoxSet::Step(bool forward, const Filter& filter, Position& at) {
    size_t walked = 0;
    // The first frame of a box in the direction of travel.
    auto entry = [&](size_t box) -> long long {
        if (forward)
            return 0;
        Load(box);
        return static_cast<long long>(m_boxes[box]->frames.size()) - 1;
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
        for (; j >= 0 &&
               (forward ? Has(bi, static_cast<size_t>(j)) : j < static_cast<long long>(b.frames.size()));
             j += forward ? 1 : -1) {
            if (++walked % kStopEvery == 0 && Stopped())
                return VDB_ERR_READ_CANCEL;
            if (filter.Matches(b.frames[static_cast<size_t>(j)])) {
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
        if (index.Open(item.path(), VdbFile::Mode::Read) && ReadIndexHeader(kLayoutGen2, index, header, copy))
            number = static_cast<int32_t>(header.Word(kIxBoxNumber));
        else if (data.Open(LocalPath(path + ".box"), VdbFile::Mode::Read) &&
                 ReadDataHeader(kVersionGen2, data, dataHeader, copy))
            number = static_cast<int32_t>(dataHeader.words[kDwBoxNumber]);
        if (number >= 0)
            out.push_back(Source{path, number});
    }
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.number < b.number; });
    return out;
}

} // namespace vdb
