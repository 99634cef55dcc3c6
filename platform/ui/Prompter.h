// The one place where the windows ask the user: every message box and every modal run (dialogs,
// property sheets, pickers) goes through the prompter of the process. The program uses Qt's;
// tests install one that answers from a script.
#pragma once

#include "platform/ui/Menu.h"
#include "platform/ui/WinDefs.h"

#include <functional>
#include <string>

class CWnd;
class QPrinter;
class QWidget;

namespace ui {

struct FileRequest;

// A modal run waiting for its answer: its window is created and initialised when the prompter
// gets it.
class ModalRun {
public:
    virtual ~ModalRun() = default;
    virtual CWnd* Window() = 0;
    // Runs the modal loop until the run ends; answers its result.
    virtual int RunLoop() = 0;
    virtual void End(int result) = 0;
    virtual bool Ended() const = 0;
    virtual int Result() const = 0;
};

// A popup menu waiting for its choice (TrackPopupMenu): the menu, its owner, where it opens (screen
// point and TPM_ alignment flags).
class PopupMenuRun {
public:
    virtual ~PopupMenuRun() = default;
    virtual HMENU Menu() const = 0;
    virtual HWND Owner() const = 0;
    virtual POINT Point() const = 0;
    virtual UINT Flags() const = 0;
    // Opens the menu and runs its loop until an item is chosen or the menu is dismissed.
    virtual void Run() = 0;
    // Chooses the command as a click on its item would (0: dismisses the menu); false, and nothing
    // chosen, when the menu has no enabled item of that id.
    virtual bool Choose(UINT id) = 0;
    // The command chosen; 0 when the menu was dismissed.
    virtual UINT Chosen() const = 0;
};

class Prompter {
public:
    virtual ~Prompter() = default;
    // Answers the id of the button chosen (IDOK, IDYES...).
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    // Answers the run's result.
    virtual int RunModal(ModalRun& run) = 0;
    // Lets the user choose from a popup menu; answers the command chosen (0: none).
    virtual UINT TrackPopupMenu(PopupMenuRun& run) {
        run.Run();
        return run.Chosen();
    }
    // A file open or save dialog: IDOK with the chosen path (and the filter index updated), else
    // IDCANCEL. Qt's file dialog by default.
    virtual int AskFile(FileRequest& request, std::string& path);
    // The print dialog on the printer's settings (PD_ flags): IDOK when the printer is chosen, else
    // IDCANCEL. Qt's print dialog by default.
    virtual int AskPrint(HWND owner, DWORD flags, QPrinter& printer);
};

// The prompter in force: the installed one, else the one over Qt's message boxes and loops.
Prompter& CurrentPrompter();
// Installs a prompter (null: back to Qt's); answers the one it replaces (null for Qt's).
Prompter* SetPrompter(Prompter* prompter);

// Ends the message boxes, modal runs, common dialogs (file, print) and popup menus that were opened
// above the modal run of window (all of them when window runs none), innermost first, each with
// its cancelling answer, as when the program is asked to end. The windows with loops of their own
// that the toolkit opens by itself inside them (the file dialog and the questions of the print
// dialog, a file dialog's own boxes, a spin box's menu) go first, as Escape closes them. True
// while any is still open: their loops return once the caller has returned to the event loop.
bool EndModalRunsAbove(CWnd* window);

// Marks a modal loop as open for its lifetime (UI thread only), so that EndModalRunsAbove can end
// it with end (the cancelling answer) before anything destroys the windows under it.
class OpenModalMark {
public:
    // The modal run of window.
    OpenModalMark(CWnd* window, std::function<void()> end);
    // A message box, common dialog or popup menu that the prompter shows as shown.
    OpenModalMark(QWidget* shown, std::function<void()> end);
    ~OpenModalMark();
    OpenModalMark(const OpenModalMark&) = delete;
    OpenModalMark& operator=(const OpenModalMark&) = delete;
};

// The caption of message boxes that name no caption of their own: a fixed title, or one read each
// time a box opens (a program whose title follows its look).
void SetApplicationTitle(const std::string& title);
void SetApplicationTitleSource(std::function<std::string()> source);
std::string ApplicationTitle();

} // namespace ui
