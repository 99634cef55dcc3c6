// The main window's local backup of played data: the played store must answer its recorded range
// before anything starts (else the operator is told and nothing runs), and the backup thread gets
// the compressor flag of the string table's language.
#include "source/center/tools/backup/windows/MainBackup.h"

#include "libs/engine/BackupData.h"
#include "libs/playengine/VThreadPlay.h"
#include "platform/strings/ResString.h"
#include "platform/ui/Wnd.h"
#include "platform/videodb/VdbCodes.h"
#include "source/center/common/LanguageName.h"
#include "source/center/playback/PlaybackPart.h"
#include "source/center/playback/ThreadPlayLocal.h"
#include "source/center/session/tests/ScopedSiteContexts.h"
#include "source/center/tools/backup/SiteBackupThread.h"
#include "testing/IdlePlayThread.h"
#include "testing/TempStation.h"
#include "testing/mainwindow/RecordingPartWindow.h"
#include "testing/ui/UiTest.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

// A played store that answers the recorded range with the result the test gives.
class RangePlayThread : public testing_support::RecordingPlayThread {
public:
    // The play data is built by hand. data{} zeroes everything first, so only the folder and
    // dwLast carry values, and the info is set before the thread is handed to the playback part.
    explicit RangePlayThread(long range) : m_range(range) {
        tagPLAYDATAINFO data{};
        // bySource holds raw bytes that are viewed as a tagPLAYSOURCEINFO. The copy below has no
        // bound, so a longer folder literal must still fit szFolder with its terminator.
        auto* source = reinterpret_cast<tagPLAYSOURCEINFO*>(data.bySource);
        std::strcpy(source->szFolder, "C:\\vdb\\played");
        data.dwLast = 1004;
        SetCurrentPlayDataInfo(data);
    }
    // Both times stay as the caller passed them and the counts are zeroed, so only the returned
    // code tells one case from another. Either count pointer may be null.
    long GetTimeZone(CVTime&, CVTime&, long* boxes, long* frames) override {
        ++rangeAsks;
        if (boxes)
            *boxes = 0;
        if (frames)
            *frames = 0;
        return m_range;
    }
    // Counts the range questions. The test expects exactly one for a single StartLocal, whether
    // the backup starts or is refused.
    int rangeAsks = 0;

private:
    long m_range;
};

class BackupWindow : public testing_mainwindow::RecordingPartWindow<CMainBackup::Window> {
public:
    explicit BackupWindow(CWnd& owner) : m_owner(owner) {}
    CWnd* Owner() override { return &m_owner; }
    // The handler is dropped, so what the backup registers here is not called through this window.
    void MapMessage(UINT, std::function<LRESULT(WPARAM, LPARAM)>) override {}
    // The call runs on another thread and is finished on return, so results it writes by reference
    // can be read straight after.
    void RunPumping(const std::function<void()>& call) override { testing_ui::RunOffUiThread(call); }
    bool IsCameraAllowed(int) override { return true; }
    std::string ImageFolder() override { return "Image"; }

private:
    CWnd& m_owner;
};

class MainBackupTest : public testing_ui::UiTest {
protected:
    // The site contexts are emptied so that each test starts from the same state, and a real
    // window is created to serve as owner.
    void SetUp() override {
        UiTest::SetUp();
        contexts.Empty();
        ASSERT_TRUE(owner.Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 200, 100), nullptr, 0));
    }
    void TearDown() override {
        // The cases overwrite this global, so it is put back for the tests that follow.
        g_strLanguage = m_savedLanguage;
        // TearDown also runs when the assertion in SetUp fails, and then there may be no window to
        // destroy.
        if (owner.m_hWnd)
            owner.DestroyWindow();
        UiTest::TearDown();
    }

    testing_support::TempStation station;
    session_test::ScopedSiteContexts contexts;
    CWnd owner;

private:
    // Taken when the fixture is constructed, before a case can change the language.
    std::string m_savedLanguage = g_strLanguage;
};

TEST_F(MainBackupTest, ALocalBackupStartsOnlyOverARecordedRangeWithTheLanguagesCompressorFlag) {
    // With range 0 the backup starts, and the flag is 1 for English and Korean, 0 for Chinese and
    // Taiwanese. The last two rows return an error code; their flag is a filler that is not
    // checked.
    const struct {
        const char* language;
        long range; // what the played store answers for its recorded range
        bool started;
        long flag;
    } cases[] = {
        {"English", 0, true, 1},
        {"Korean", 0, true, 1},
        {"Chinese", 0, true, 0},
        {"Taiwanese", 0, true, 0},
        {"English", VDB_ERR_NONE, false, 0},
        {"Chinese", VDB_ERR_NOT_OPEN, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.range));
        g_strLanguage = c.language;
        CPlaybackPart playback([](const std::function<void()>& fn) { testing_ui::RunOffUiThread(fn); });
        auto owned = std::make_unique<RangePlayThread>(c.range);
        // Take receives the ownership, so this plain pointer is kept for reading rangeAsks and is
        // not used after playback.End().
        RangePlayThread* thread = owned.get();
        playback.Take(std::move(owned));
        BackupWindow window(owner);
        CMainWindowNotices notices;
        CMainBackup backup(window, playback, notices);
        // The prompter keeps its boxes across the cases, so each round compares with the count at
        // its own start.
        const size_t boxesBefore = prompter.Boxes().size();
        // The answer has to be queued first, because the message box opens and closes inside
        // StartLocal.
        if (!c.started)
            prompter.AnswerMessageBox(IDOK);

        BACKUP_SCHEDULE3 schedule{};
        backup.StartLocal(schedule, CBackupDialogLink::kAvi);
        EXPECT_EQ(thread->rangeAsks, 1);
        EXPECT_EQ(backup.IsLocalRunning(), c.started);
        if (c.started) {
            EXPECT_EQ(backup.Thread().GetInitFlag(), c.flag);
            EXPECT_EQ(prompter.Boxes().size(), boxesBefore) << "a started backup says nothing here";
        } else {
            ASSERT_EQ(prompter.Boxes().size(), boxesBefore + 1);
            EXPECT_EQ(prompter.Boxes().back().text, LoadResString(CMainBackup::IDS_NOTHING_TO_BACK_UP));
        }
        // Runs for refused cases too, where no local backup is running. The backup was built over
        // the playback part, so it is stopped and ended before that part ends.
        backup.StopLocal();
        backup.End();
        playback.End();
    }
}

} // namespace
