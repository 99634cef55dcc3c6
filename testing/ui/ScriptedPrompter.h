// A prompter that answers message boxes and modal runs from a script, in order, and records what
// was asked. An ask without a scripted answer fails the test and is answered with Cancel.
#pragma once

#include "platform/ui/FileDialog.h"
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
    // Answers the next file dialog: IDOK with the path (as typed: the dialog adds its default
    // extension), or IDCANCEL.
    void AnswerFile(int result, std::string path = {});
    // Answers the next print dialog: IDOK prints into the PDF file (landscape when asked), or
    // IDCANCEL.
    void AnswerPrint(int result, std::string pdfPath = {}, bool landscape = false);
    // Asks still unanswered in the script.
    size_t Pending() const { return m_script.size(); }
    const std::vector<AskedBox>& Boxes() const { return m_boxes; }
    int ModalRuns() const { return m_modalRuns; }
    const std::vector<AskedMenu>& Menus() const { return m_menus; }
    const std::vector<ui::FileRequest>& Files() const { return m_files; }
    // The PD_ flags of each print dialog asked.
    const std::vector<DWORD>& Prints() const { return m_prints; }

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    int RunModal(ui::ModalRun& run) override;
    UINT TrackPopupMenu(ui::PopupMenuRun& run) override;
    int AskFile(ui::FileRequest& request, std::string& path) override;
    int AskPrint(HWND owner, DWORD flags, QPrinter& printer) override;

private:
    enum class Kind { Box, Modal, Menu, File, Print };
    struct Step {
        Kind kind;
        int answer;
        std::function<void(CWnd&)> action;
        std::string path = {};
        bool landscape = false;
    };
    // The next step when it is of the kind; otherwise fails the test (what was asked) and answers null.
    const Step* Next(Kind kind, const std::string& what);
    std::deque<Step> m_script;
    std::vector<AskedBox> m_boxes;
    std::vector<AskedMenu> m_menus;
    std::vector<ui::FileRequest> m_files;
    std::vector<DWORD> m_prints;
    int m_modalRuns = 0;
};

} // namespace testing_ui
