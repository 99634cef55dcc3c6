// A prompter that answers message boxes and modal runs from a script, in order, and records what
// was asked. An ask without a scripted answer fails the test and is answered with Cancel.
#pragma once

#include "platform/ui/Prompter.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace testing_ui {

struct AskedBox {
    std::string text;
    std::string caption;
    UINT type;
};

class ScriptedPrompter : public ui::Prompter {
public:
    // Answers the next message box with the button id.
    void AnswerMessageBox(int answer);
    // Answers the next modal run: the action gets the window (created and initialised) and may
    // work its controls; a run the action did not end ends with the result.
    void AnswerModal(int result, std::function<void(CWnd&)> action = {});
    // Asks still unanswered in the script.
    size_t Pending() const { return m_script.size(); }
    const std::vector<AskedBox>& Boxes() const { return m_boxes; }
    int ModalRuns() const { return m_modalRuns; }

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    int RunModal(ui::ModalRun& run) override;

private:
    struct Step {
        bool modal;
        int answer;
        std::function<void(CWnd&)> action;
    };
    std::deque<Step> m_script;
    std::vector<AskedBox> m_boxes;
    int m_modalRuns = 0;
};

} // namespace testing_ui
