// The download window over a site it is given: it asks the site for the file its name names, ends
// with IDOK only when the site delivered it, lets the site go once the fetch has returned, and
// ends with IDCANCEL when the site closes or when it has no site at all.
#include "source/center/common/windows/DownloadProgressDlg.h"

#include "platform/base/Event.h"
#include "testing/ui/UiTest.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWorkerWaitMs = 5000;

// A site that answers every fetch as told and records what it was asked.
struct SiteRecord {
    int begun = 0;
    std::atomic<int> done{0};
    std::vector<std::string> asked; // "db:<name>:<parameter>" or "pkg:<name>"
    bool connected = true;
    bool answer = true;
    std::function<void()> closed;
    plat::Event* hold = nullptr; // when set, a fetch waits for it
    plat::Event asking{true};    // set when a fetch has begun
};

class ScriptedSite : public CDownloadSite {
public:
    explicit ScriptedSite(SiteRecord& record) : m_record(record) {}
    void Begin(std::function<void()> closed) override {
        ++m_record.begun;
        m_record.closed = std::move(closed);
    }
    bool FetchDatabase(const std::string& name, int parameter) override {
        m_record.asked.push_back("db:" + name + ":" + std::to_string(parameter));
        m_record.asking.Set();
        if (m_record.hold)
            m_record.hold->Wait(kWorkerWaitMs);
        return m_record.answer;
    }
    bool FetchPackage(const std::string& name) override {
        m_record.asked.push_back("pkg:" + name);
        return m_record.answer;
    }
    void Done() override { ++m_record.done; }
    bool IsConnected() const override { return m_record.connected; }

private:
    SiteRecord& m_record;
};

class RecordingOwner : public CDownloadNotifyOwner {
public:
    void NotifyDownloadState(int value) override { values.push_back(value); }
    std::vector<int> values;
};

class DownloadSiteTest : public testing_ui::UiTest {
protected:
    // Runs the window for the file over the site (none when record is null): the run lets the
    // worker finish, then gives the window its next tick.
    int RunFetch(const std::string& name, SiteRecord* record) {
        CDownloadProgressDlg dlg(&owner, record ? std::make_unique<ScriptedSite>(*record) : nullptr);
        dlg.m_strFileName = name;
        dlg.m_nParameter = 3;
        prompter.AnswerModal(IDABORT, [&](CWnd& w) {
            auto& running = static_cast<CDownloadProgressDlg&>(w);
            testing_ui::RunOffUiThread([&] { running.GetWorkerEndEvent().Wait(kWorkerWaitMs); });
            testing_ui::AdvanceTime(CDownloadProgressDlg::kDotPeriodMs);
        });
        const int result = static_cast<int>(dlg.DoModal());
        EXPECT_TRUE(dlg.GetWorkerEndEvent().IsSet()) << name << ": the worker has ended";
        return result;
    }

    RecordingOwner owner;
};

TEST_F(DownloadSiteTest, TheSiteIsAskedForTheNamedFileAndLetGoOnce) {
    struct Case {
        const char* name;
        bool answer;
        int result;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"ABCD123X.mdb", true, IDOK, {"db:ABCD123X.mdb:3"}},
        {"Pos.dat", true, IDOK, {"pkg:Pos.dat"}},
        {"Missing.mdb", false, IDCANCEL, {"db:Missing.mdb:3"}},
        {"Gone.dat", false, IDCANCEL, {"pkg:Gone.dat"}},
        {"notes.txt", true, IDCANCEL, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SiteRecord record;
        record.answer = c.answer;
        owner.values.clear();
        EXPECT_EQ(RunFetch(c.name, &record), c.result);
        EXPECT_EQ(record.asked, c.asked);
        EXPECT_EQ(record.begun, 1);
        EXPECT_EQ(record.done.load(), 1) << "the fetch lets its site go once";
        EXPECT_EQ(owner.values, (std::vector<int>{0, 1}));
    }
}

TEST_F(DownloadSiteTest, WithoutASiteOrWithALostOneTheFetchFails) {
    EXPECT_EQ(RunFetch("ABCD123X.mdb", nullptr), IDCANCEL);
    EXPECT_EQ(owner.values, (std::vector<int>{0, 1}));

    // The site answered, but its connection is gone before the window looks.
    SiteRecord lost;
    lost.connected = false;
    lost.answer = false;
    owner.values.clear();
    EXPECT_EQ(RunFetch("ABCD123X.mdb", &lost), IDCANCEL);
    EXPECT_EQ(lost.done.load(), 1);
    EXPECT_EQ(owner.values, (std::vector<int>{0, 1}));
}

TEST_F(DownloadSiteTest, TheSitesCloseEndsTheWindowAndTheFetchIsAwaited) {
    SiteRecord record;
    plat::Event hold(true);
    record.hold = &hold;
    record.answer = false;
    {
        CDownloadProgressDlg dlg(&owner, std::make_unique<ScriptedSite>(record));
        dlg.m_strFileName = "ABCD123X.mdb";
        dlg.m_nParameter = 3;
        prompter.AnswerModal(IDABORT, [&](CWnd&) {
            ASSERT_TRUE(testing_ui::OffUiThread(
                [&] { return record.asking.Wait(kWorkerWaitMs) == plat::kWaitObject0; }));
            // The site closes while the fetch waits for it: the window ends at once.
            ASSERT_TRUE(record.closed);
            record.closed();
            EXPECT_EQ(record.done.load(), 0) << "the fetch still runs";
            hold.Set();
        });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(owner.values, (std::vector<int>{0, 1}));
    }
    EXPECT_EQ(record.done.load(), 1) << "the window went only once its fetch had returned";
}

} // namespace
