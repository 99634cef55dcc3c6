/*
 * Checks CNetQueue, a ring of sixteen byte-block entries that can be saved to and loaded from a
 * file, and the thread start rules of CWorkerThread. The queue tests fill it with recognisable
 * 180-byte records, so a lost, repeated or reordered entry shows up in the comparison. Damaged
 * files are written byte by byte to pin down both the result code and how many entries survive.
 * The worker test counts thread runs in an atomic that outlives the worker.
 */
#include "source/center/session/NetQueue.h"
#include "source/center/session/WorkerThread.h"
#include "testing/TempStation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// An automatic-connection record: 180 bytes.
std::vector<uint8_t> Record(int n) {
    // Byte i of record n is (i + 7n) modulo 256, so the records used here differ from one another
    // at every position. Record(1) starts with 7, Record(2) with 14.
    std::vector<uint8_t> r(180);
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = static_cast<uint8_t>(i + size_t(n) * 7);
    return r;
}

// A queue file is this header, the entry count and then one size shared by all entries, followed
// by the entries back to back.
std::string Header(int32_t count, int32_t size) {
    std::string h(8, '\0');
    std::memcpy(h.data(), &count, 4);
    std::memcpy(h.data() + 4, &size, 4);
    return h;
}

class SendQueue : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return (station.Root() / name).string(); }
    void Write(const char* name, const std::string& bytes) const {
        std::ofstream(station.Root() / name, std::ios::binary | std::ios::trunc) << bytes;
    }

    testing_support::TempStation station;
};

TEST_F(SendQueue, HoldsSixteenEntriesOldestFirst) {
    CNetQueue q;
    std::vector<uint8_t> entry;
    EXPECT_EQ(q.Get(entry), -1);
    EXPECT_EQ(q.PeekSize(), -1);
    // The event is shared by all queues, so an Add elsewhere may have left it set.
    CNetQueue::AddEvent().Reset();
    for (int i = 0; i < CNetQueue::kSlotCount; ++i)
        ASSERT_EQ(q.Add(Record(i).data(), 180), 0);
    EXPECT_TRUE(CNetQueue::AddEvent().IsSet());
    // A full queue refuses the seventeenth entry and overwrites nothing.
    EXPECT_EQ(q.Add(Record(16).data(), 180), -2);
    EXPECT_EQ(q.GetCount(), 16);
    EXPECT_EQ(q.PeekSize(), 180);
    // The queue is full at the start of each pass: Get frees one slot and Add fills it again.
    // Twenty passes go beyond the sixteen slots, so from i = 16 on the entries read are those
    // added in this loop.
    for (int i = 0; i < 20; ++i) { // round the ring
        ASSERT_EQ(q.Get(entry), 0);
        EXPECT_EQ(entry, Record(i));
        ASSERT_EQ(q.Add(Record(16 + i).data(), 180), 0);
    }
    q.RemoveAll();
    EXPECT_EQ(q.GetCount(), 0);
    EXPECT_EQ(q.Get(entry), -1);
}

TEST_F(SendQueue, FileRoundTrip) {
    CNetQueue q;
    for (int i = 0; i < 3; ++i)
        q.Add(Record(i).data(), 180);
    ASSERT_EQ(q.SaveToFile(Path("AutomatedConnectList.Dat")), 0);
    EXPECT_EQ(q.GetCount(), 3); // saving keeps the entries
    EXPECT_EQ(fs::file_size(station.Root() / "AutomatedConnectList.Dat"), 8u + 3 * 180);

    CNetQueue loaded;
    // Loading replaces the contents: this record must be gone afterwards, not sit ahead of the
    // three loaded ones.
    loaded.Add(Record(9).data(), 180);
    ASSERT_EQ(loaded.LoadFromFile(Path("AutomatedConnectList.Dat")), 0);
    ASSERT_EQ(loaded.GetCount(), 3);
    std::vector<uint8_t> entry;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(loaded.Get(entry), 0);
        EXPECT_EQ(entry, Record(i));
    }

    CNetQueue empty;
    ASSERT_EQ(empty.SaveToFile(Path("empty.dat")), 0);
    EXPECT_EQ(testing_support::TempStation::ReadFile(station.Root() / "empty.dat"), std::string(8, '\0'));
    // Loading a file with no entries succeeds and still empties the queue.
    loaded.Add(Record(1).data(), 180);
    EXPECT_EQ(loaded.LoadFromFile(Path("empty.dat")), 0);
    EXPECT_EQ(loaded.GetCount(), 0);
}

TEST_F(SendQueue, DamagedFiles) {
    struct Case {
        const char* what;
        std::string bytes;
        int result;
        int entries;
    };
    const std::vector<uint8_t> r = Record(0);
    const std::string entry(r.begin(), r.end());
    // Result -2 means an incomplete header, -3 an entry that could not be read whole; entries read
    // before that one stay queued. Too many entries is not an error: loading stops at 16 with
    // result 0. Entries of size 0 use up no file bytes, so only the full queue ends that load.
    const Case cases[] = {
        {"header short", std::string(7, '\0'), -2, 0},
        {"three promised, two held", Header(3, 180) + entry + entry, -3, 2},
        {"last entry cut", Header(2, 180) + entry + entry.substr(0, 100), -3, 1},
        {"an entry size no file holds", Header(1, 0x7FFFFFFF) + entry, -3, 0},
        {"a negative entry size", Header(1, -4) + entry, -3, 0},
        {"a negative count", Header(-1, 180) + entry, 0, 0},
        {"more than the queue holds", Header(20, 1) + std::string(20, 'a'), 0, 16},
        {"empty entries without end", Header(0x7FFFFFFF, 0), 0, 16},
    };
    for (const Case& c : cases) {
        Write("damaged.dat", c.bytes);
        CNetQueue q;
        EXPECT_EQ(q.LoadFromFile(Path("damaged.dat")), c.result) << c.what;
        EXPECT_EQ(q.GetCount(), c.entries) << c.what;
    }
    CNetQueue q;
    EXPECT_EQ(q.LoadFromFile(Path("missing.dat")), -1);
    EXPECT_EQ(q.SaveToFile(Path("missing/folder.dat")), -1);
}

class CountingWorker : public CWorkerThread {
public:
    explicit CountingWorker(std::atomic<int>& runs) : m_runs(runs) {}
    // Waits here and not just in the base class: running threads call the overrides and use inits,
    // which are gone once this destructor has finished.
    ~CountingWorker() override { Wait(); }
    void OnThreadInit() override { ++inits; }
    void ThreadProc(CWorkerThread* object) override {
        // Counts a run only if the thread was handed the object given to Start and OnThreadInit
        // came first.
        if (object == this && inits.load() > 0)
            ++m_runs;
    }
    std::atomic<int> inits{0};

private:
    std::atomic<int>& m_runs;
};

TEST(WorkerThread, EachStartRunsAThread) {
    std::atomic<int> runs{0};
    {
        CountingWorker worker(runs);
        EXPECT_EQ(worker.Start(&worker, 0), 0);
        EXPECT_EQ(worker.Start(&worker, 0), -1);   // started before: the second runs all the same
        EXPECT_EQ(worker.Start(&worker, 128), -2); // not a thread priority
        EXPECT_EQ(worker.Start(nullptr, 0), -2);
        EXPECT_EQ(worker.Wait(), 0);
    } // every thread started has ended
    // Two runs: the start that returned -1 counts, while the two that returned -2 launched no
    // thread.
    EXPECT_EQ(runs.load(), 2);
}

} // namespace
