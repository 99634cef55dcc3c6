#include "testing/ui/ScriptedPrompter.h"

#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

namespace testing_ui {

void ScriptedPrompter::AnswerMessageBox(int answer) {
    m_script.push_back({false, answer, {}});
}

void ScriptedPrompter::AnswerModal(int result, std::function<void(CWnd&)> action) {
    m_script.push_back({true, result, std::move(action)});
}

int ScriptedPrompter::MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    m_boxes.push_back({text, caption, type});
    if (m_script.empty() || m_script.front().modal) {
        ADD_FAILURE() << "unexpected message box: " << text;
        return IDCANCEL;
    }
    const int answer = m_script.front().answer;
    m_script.pop_front();
    return answer;
}

int ScriptedPrompter::RunModal(ui::ModalRun& run) {
    ++m_modalRuns;
    if (m_script.empty() || !m_script.front().modal) {
        ADD_FAILURE() << "unexpected modal run";
        run.End(IDCANCEL);
        return run.Result();
    }
    Step step = std::move(m_script.front());
    m_script.pop_front();
    if (step.action && run.Window())
        step.action(*run.Window());
    if (!run.Ended())
        run.End(step.answer);
    return run.Result();
}

} // namespace testing_ui
