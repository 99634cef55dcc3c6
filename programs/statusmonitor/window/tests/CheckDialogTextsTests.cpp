// The AutoCheck dialogs in the station's language: every caption, column and state they set comes
// from the monitor's string table, so a Korean station reads Korean where the templates have
// English.
#include "platform/strings/ResString.h"
#include "programs/statusmonitor/CheckRun.h"
#include "programs/statusmonitor/CorvinaStrings.h"
#include "programs/statusmonitor/window/CheckResultDlg.h"
#include "programs/statusmonitor/window/CheckRunDlg.h"
#include "programs/statusmonitor/window/CheckSiteSelectDlg.h"
#include "programs/statusmonitor/window/tests/MonitorFixture.h"
#include "testing/ScopedEnv.h"
#include "testing/ui/Input.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

using corvina_test::MonitorTest;

std::string Korean(uint32_t id) {
    return LoadResStringInLanguage(id, 1042);
}

std::string ColumnText(CListCtrl& list, int column) {
    char text[64] = {};
    LVCOLUMN col{};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    col.cchTextMax = sizeof text;
    return list.GetColumn(column, &col) ? std::string(text) : std::string();
}

// Each control shows the Korean text of its string, which differs from the English one.
void ExpectKorean(CWnd& dialog, const std::vector<std::pair<int, uint32_t>>& controls) {
    for (const auto& [control, id] : controls) {
        const std::string want = Korean(id);
        ASSERT_FALSE(want.empty()) << id;
        EXPECT_NE(want, LoadResStringInLanguage(id, kLanguageEnglish)) << id;
        CWnd* item = dialog.GetDlgItem(control);
        ASSERT_NE(item, nullptr) << control;
        EXPECT_EQ(item->GetWindowText(), want) << "control " << control << ", string " << id;
    }
}

class CheckDialogTextsTest : public MonitorTest {
protected:
    testing_support::ScopedEnv korean{"LC_ALL", "ko_KR.UTF-8"};
};

TEST_F(CheckDialogTextsTest, TheSelectionRunAndResultDialogsSpeakTheStationsLanguage) {
    using namespace corvina;
    // Selection: the check items and the buttons.
    prompter.AnswerModal(IDCANCEL, [&](CWnd& wnd) {
        ExpectKorean(wnd, {{1148, IDS_CHECK_ITEM},
                           {CCheckSiteSelectDlg::IDC_CAMERA, IDS_CHECK_CAMERA},
                           {CCheckSiteSelectDlg::IDC_CONTROL, IDS_CHECK_CONTROL},
                           {CCheckSiteSelectDlg::IDC_RECORD, IDS_RECORD},
                           {CCheckSiteSelectDlg::IDC_ADD, IDS_ADD},
                           {CCheckSiteSelectDlg::IDC_REMOVE_ALL, IDS_REMOVE_ALL},
                           {IDOK, IDS_BEGIN_CHECK},
                           {IDCANCEL, IDS_CANCEL}});
    });
    CCheckSiteSelectDlg select(nullptr);
    EXPECT_EQ(IDCANCEL, select.DoModal());

    // The run over a site where nothing listens: its labels, columns, the "None" of its edits
    // before the first site and the row's failure.
    std::vector<CSiteCheckItem> selection(1);
    selection[0].SiteItem = corvina_test::Item(1, "REF", "Shed", "127.0.0.3");
    selection[0].nCheckCamera = 1;
    selection[0].nResult = 1; // so that View opens the result dialog after the run
    std::string status;
    prompter.AnswerModal(IDOK, [&](CWnd& wnd) {
        auto& run = dynamic_cast<CCheckRunDlg&>(wnd);
        ExpectKorean(run, {{1107, IDS_SITE_INFO},
                           {1105, IDS_SITE_CODE},
                           {1106, IDS_SITE_NAME},
                           {1141, IDS_PROCESS_INFO},
                           {1142, IDS_CONNECT},
                           {1143, IDS_STATUS_CHECK},
                           {CCheckRunDlg::IDC_VIEW, IDS_VIEW_RESULT},
                           {CCheckRunDlg::IDC_STOP, IDS_CANCEL}});
        const std::pair<int, uint32_t> columns[] = {{0, IDS_COLUMN_SITE_CODE},
                                                    {1, IDS_COLUMN_SITE_NAME},
                                                    {2, IDS_COLUMN_CHECK_NAME},
                                                    {3, IDS_COLUMN_STATUS}};
        for (const auto& [column, id] : columns)
            EXPECT_EQ(ColumnText(run.RunList(), column), Korean(id)) << column;
        // The refused connection fails the row; the pause after it ends the run.
        const std::string fail = Korean(IDS_FAIL);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (run.RunList().GetItemText(0, CCheckRunDlg::kStatusColumn) != fail &&
               std::chrono::steady_clock::now() < deadline)
            testing_ui::ProcessEvents();
        status = run.RunList().GetItemText(0, CCheckRunDlg::kStatusColumn);
        EXPECT_EQ(run.GetDlgItem(CCheckRunDlg::IDC_CONNECT)->GetWindowText(), Korean(IDS_CONNECT_FAILED));
        testing_ui::AdvanceTime(CheckRun::kPauseMs);
        testing_ui::ProcessEvents();
        EXPECT_TRUE(run.Finished());
        EXPECT_EQ(run.GetDlgItem(CCheckRunDlg::IDC_SITE_CODE)->GetWindowText(), Korean(IDS_NONE));
        ASSERT_TRUE(testing_ui::ClickControl(run, IDOK));
    });
    CCheckRunDlg run(nullptr);
    run.m_pSelection = &selection;
    EXPECT_EQ(IDOK, run.DoModal());
    EXPECT_EQ(status, Korean(IDS_FAIL));

    // The result of a site.
    prompter.AnswerModal(IDOK, [&](CWnd& wnd) {
        EXPECT_EQ(wnd.GetWindowText(), Korean(IDS_RESULT_DIALOG));
        ExpectKorean(wnd, {{1108, IDS_SITE_CODE},
                           {1106, IDS_SITE_NAME},
                           {1144, IDS_CHECK_RESULT},
                           {1145, IDS_CHECK_TIME},
                           {1146, IDS_CHECK_CAMERA},
                           {1147, IDS_CHECK_CONTROL},
                           {1129, IDS_RECORD},
                           {IDOK, IDS_OK}});
    });
    CCheckResultDlg result(nullptr);
    result.m_pItem = &selection[0];
    EXPECT_EQ(IDOK, result.DoModal());
}

} // namespace
