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

// A popup menu the code opened: its menu, owner, screen point and TPM_ flags.
struct AskedMenu {
    HMENU menu;
    HWND owner;
    POINT point;
    UINT flags;
};

class ScriptedPrompter : public ui::Prompter {
public:
    // Answers the next message box with the button id.
    void AnswerMessageBox(int answer);
    // Answers the next modal run: the action gets the window (created and initialised) and may
    // work its controls; a run the action did not end ends with the result.
    void AnswerModal(int result, std::function<void(CWnd&)> action = {});
    // Chooses the command from the next popup menu (0: dismisses it). A command the menu lacks, or
    // has greyed, fails the test and dismisses the menu.
    void AnswerMenu(UINT command);
    // Asks still unanswered in the script.
    size_t Pending() const { return m_script.size(); }
    const std::vector<AskedBox>& Boxes() const { return m_boxes; }
    int ModalRuns() const { return m_modalRuns; }
    const std::vector<AskedMenu>& Menus() const { return m_menus; }

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    int RunModal(ui::ModalRun& run) override;
    UINT TrackPopupMenu(ui::PopupMenuRun& run) override;

private:
    enum class Kind { Box, Modal, Menu };
    struct Step {
        Kind kind;
        int answer;
        std::function<void(CWnd&)> action;
    };
    // The next step when it is of the kind; otherwise fails the test (what was asked) and answers null.
    const Step* Next(Kind kind, const std::string& what);
    std::deque<Step> m_script;
    std::vector<AskedBox> m_boxes;
    std::vector<AskedMenu> m_menus;
    int m_modalRuns = 0;
};

} // namespace testing_ui
