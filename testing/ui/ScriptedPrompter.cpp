/*
 * Plays back one queue of answers shared by every kind of ask, so a test must script boxes, modal
 * runs, menus, files and prints in the exact order the code will raise them. Each ask is recorded
 * first, answered or not, then Next looks at the front step, and the asking method takes its
 * answer and pops it.
 */
#include "testing/ui/ScriptedPrompter.h"

#include "platform/ui/Wnd.h"

#include <QPageLayout>
#include <QPrinter>

#include <gtest/gtest.h>

namespace testing_ui {

void ScriptedPrompter::AnswerMessageBox(int answer) {
    m_script.push_back({Kind::Box, answer, {}});
}

void ScriptedPrompter::AnswerModal(int result, std::function<void(CWnd&)> action) {
    m_script.push_back({Kind::Modal, result, std::move(action)});
}

void ScriptedPrompter::AnswerMenu(UINT command) {
    m_script.push_back({Kind::Menu, static_cast<int>(command), {}});
}

void ScriptedPrompter::AnswerFile(int result, std::string path) {
    m_script.push_back({Kind::File, result, {}, std::move(path)});
}

void ScriptedPrompter::AnswerPrint(int result, std::string pdfPath, bool landscape) {
    m_script.push_back({Kind::Print, result, {}, std::move(pdfPath), landscape});
}

// Only peeks: a step of another kind stays at the front. With Box then Menu scripted, a file ask
// fails and gets IDCANCEL, and the Box step still answers the next message box.
const ScriptedPrompter::Step* ScriptedPrompter::Next(Kind kind, const std::string& what) {
    if (m_script.empty() || m_script.front().kind != kind) {
        ADD_FAILURE() << "unexpected " << what;
        return nullptr;
    }
    return &m_script.front();
}

int ScriptedPrompter::MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    m_boxes.push_back({text, caption, type});
    const Step* step = Next(Kind::Box, "message box: " + text);
    if (!step)
        return IDCANCEL;
    // Copied before the pop, which destroys the step that the pointer refers to.
    const int answer = step->answer;
    m_script.pop_front();
    return answer;
}

int ScriptedPrompter::RunModal(ui::ModalRun& run) {
    ++m_modalRuns;
    if (!Next(Kind::Modal, "modal run")) {
        run.End(IDCANCEL);
        return run.Result();
    }
    // Taken off the queue before the action runs, because the action may itself raise asks, and
    // those must find the steps scripted after this one.
    Step step = std::move(m_script.front());
    m_script.pop_front();
    if (step.action && run.Window())
        step.action(*run.Window());
    // An action that ended the run itself keeps its own result.
    if (!run.Ended())
        run.End(step.answer);
    return run.Result();
}

UINT ScriptedPrompter::TrackPopupMenu(ui::PopupMenuRun& run) {
    m_menus.push_back({run.Menu(), run.Owner(), run.Point(), run.Flags()});
    const Step* step = Next(Kind::Menu, "popup menu");
    if (!step)
        return 0;
    const UINT command = static_cast<UINT>(step->answer);
    m_script.pop_front();
    EXPECT_TRUE(run.Choose(command)) << "the menu has no enabled item " << command;
    return run.Chosen();
}

int ScriptedPrompter::AskFile(ui::FileRequest& request, std::string& path) {
    m_files.push_back(request);
    const Step* step = Next(Kind::File, "file dialog: " + request.title);
    if (!step)
        return IDCANCEL;
    const int answer = step->answer;
    // Set whatever the answer is, so a scripted cancel without a path empties the caller's string.
    path = step->path;
    m_script.pop_front();
    return answer;
}

int ScriptedPrompter::AskPrint(HWND, DWORD flags, QPrinter& printer) {
    m_prints.push_back(flags);
    const Step* step = Next(Kind::Print, "print dialog");
    if (!step)
        return IDCANCEL;
    const int answer = step->answer;
    // Any other answer leaves the caller's printer untouched.
    if (answer == IDOK) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(step->path));
        printer.setPageOrientation(step->landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    m_script.pop_front();
    return answer;
}

} // namespace testing_ui
