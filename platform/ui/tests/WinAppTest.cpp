// The application object: start-up, message loop and exit in their order, the exit code, and the
// main window that ends the loop when it goes.
#include "platform/ui/WinApp.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/PropertyPage.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/UiThread.h"
#include "testing/TempStation.h"
#include "testing/ui/UiTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

class RecordingApp : public CWinApp {
public:
    BOOL initResult = TRUE;
    int exitCode = 0;
    // What start-up does once it has made the main frame.
    enum class Then {
        CloseMainWindow,
        PostQuit,
        CloseOtherWindow,
        SigTerm,
        SigInt,
        SigTermDuringBox
    } then = Then::CloseMainWindow;
    std::vector<std::string> steps;
    int quitCodeAtExit = -1;
    bool useBaseExit = false;

    BOOL InitInstance() override {
        steps.push_back("InitInstance");
        if (!initResult)
            return FALSE;
        auto* frame = new CFrameWnd;
        if (!frame->Create(nullptr, "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100)))
            return FALSE;
        m_pMainWnd = frame;
        switch (then) {
        case Then::CloseMainWindow:
            frame->PostMessage(WM_CLOSE);
            break;
        case Then::PostQuit:
            PostQuitMessage(7);
            break;
        case Then::CloseOtherWindow: {
            // Another frame that closes first leaves the loop running until the main one goes.
            auto* other = new CFrameWnd;
            other->Create(nullptr, "Other", WS_POPUP | WS_VISIBLE, CRect(0, 0, 100, 100));
            other->PostMessage(WM_CLOSE);
            frame->PostMessage(WM_CLOSE);
            break;
        }
        case Then::SigTerm:
        case Then::SigInt: {
            // The system's end request, once the loop turns.
            const int signal = then == Then::SigTerm ? SIGTERM : SIGINT;
            ui::PostToUiThread([signal] { ::raise(signal); });
            break;
        }
        case Then::SigTermDuringBox: {
            // A question nobody answers: the end request closes it with its cancelling answer first.
            ui::PostToUiThread([] { ::raise(SIGTERM); });
            ui::Prompter* scripted = ui::SetPrompter(nullptr);
            const int answer = AfxMessageBox("Go on?", MB_YESNO);
            ui::SetPrompter(scripted);
            steps.push_back(answer == IDNO ? "box:IDNO" : "box:" + std::to_string(answer));
            break;
        }
        }
        return TRUE;
    }
    void OnEndRequest() override {
        steps.push_back("OnEndRequest");
        CWinApp::OnEndRequest();
    }
    int Run() override {
        steps.push_back("Run");
        return CWinApp::Run();
    }
    int ExitInstance() override {
        steps.push_back("ExitInstance");
        quitCodeAtExit = QuitCode();
        if (CWnd* main = m_pMainWnd)
            main->DestroyWindow();
        return useBaseExit ? CWinApp::ExitInstance() : exitCode;
    }
};

class WinAppTest : public testing_ui::UiTest {};

TEST_F(WinAppTest, StartRunAndExitInOrderWithTheExitCodeOfExitInstance) {
    const struct {
        BOOL init;
        RecordingApp::Then then;
        int exitCode;
        std::vector<std::string> steps;
    } cases[] = {
        {TRUE, RecordingApp::Then::CloseMainWindow, 42, {"InitInstance", "Run", "ExitInstance"}},
        {TRUE, RecordingApp::Then::CloseOtherWindow, 5, {"InitInstance", "Run", "ExitInstance"}},
        {TRUE, RecordingApp::Then::SigTerm, 6, {"InitInstance", "Run", "OnEndRequest", "ExitInstance"}},
        {TRUE, RecordingApp::Then::SigInt, 8, {"InitInstance", "Run", "OnEndRequest", "ExitInstance"}},
        {TRUE,
         RecordingApp::Then::SigTermDuringBox,
         9,
         {"InitInstance", "box:IDNO", "Run", "OnEndRequest", "ExitInstance"}},
        {FALSE, RecordingApp::Then::CloseMainWindow, 3, {"InitInstance", "ExitInstance"}},
    };
    for (const auto& c : cases) {
        RecordingApp app;
        app.initResult = c.init;
        app.then = c.then;
        app.exitCode = c.exitCode;
        EXPECT_EQ(AfxGetApp(), &app);
        EXPECT_EQ(AfxWinMain(0, nullptr), c.exitCode);
        EXPECT_EQ(app.steps, c.steps);
        if (c.init) {
            EXPECT_EQ(app.m_pMainWnd, nullptr) << "the main window is gone and forgotten";
            EXPECT_EQ(app.quitCodeAtExit, 0) << "a closed main window quits with 0";
        }
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

TEST_F(WinAppTest, ExitCodeIsTheQuitCodeUnlessExitInstanceSaysOtherwise) {
    RecordingApp app;
    app.then = RecordingApp::Then::PostQuit;
    app.useBaseExit = true;
    char name[] = "monitor";
    char flag[] = "/d";
    char* argv[] = {name, flag, nullptr};
    EXPECT_EQ(AfxWinMain(2, argv), 7);
    EXPECT_EQ(app.steps, (std::vector<std::string>{"InitInstance", "Run", "ExitInstance"}));
    EXPECT_EQ(app.m_lpCmdLine, "/d");
}

// Each kind of modal window a program opens over its main window, as its person would: the end
// request that comes while it is open closes it with its cancelling answer first, and the main
// window goes only after the modal loop has returned to its caller (a window destroyed under a
// running loop frees the open window twice). Qt's own prompter, as the program has it. Some kinds
// open a window of the toolkit's own inside them (the print dialog's file dialog, a file dialog's
// box): those close first.
enum class ModalKind { MessageBox, Dialog, PropertySheet, SaveFile, OpenFile, Print, PopupMenu };

constexpr int kModalDateId = 1001;
constexpr ui::DlgItem kModalItems[] = {
    {ui::Ctl::Button, IDOK, 10, 10, 50, 14, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ui::Ctl::Button, IDCANCEL, 70, 10, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
    {ui::Ctl::DateTime, kModalDateId, 10, 30, 80, 14, "", WS_VISIBLE | WS_TABSTOP | DTS_UPDOWN},
};
constexpr ui::DlgTemplate kModalDialog{
    511, 0, 0, 130, 50, "Modal", WS_POPUP | WS_CAPTION | DS_MODALFRAME, nullptr, 0, kModalItems};
constexpr ui::DlgTemplate kModalPage{512, 0, 0, 120, 60, "Page", WS_CHILD | DS_CONTROL, nullptr, 0, {}};

// What the person does in the window open on top, before the end request comes.
using PersonStep = std::function<void()>;

QWidget* TopModal() {
    QWidget* top = QApplication::activeModalWidget();
    EXPECT_NE(top, nullptr) << "no modal window is open for the person's step";
    return top;
}

template <typename Widget> Widget* Named(const char* name) {
    QWidget* top = TopModal();
    Widget* widget = top ? top->findChild<Widget*>(QString::fromLatin1(name)) : nullptr;
    EXPECT_NE(widget, nullptr) << "the window on top has no " << name;
    return widget;
}

// The print dialog's own buttons: "..." beside Output file, and Properties.
void PressPrintsBrowse() {
    if (auto* button = Named<QAbstractButton>("fileBrowser"))
        button->click();
}
void PressPrintsProperties() {
    if (auto* button = Named<QAbstractButton>("properties"))
        button->click();
}
// Prints to a file that exists: the print dialog asks whether to overwrite it.
PersonStep PrintToExisting(const std::string& path) {
    return [path] {
        auto* printers = Named<QComboBox>("printers");
        auto* name = Named<QLineEdit>("filename");
        QWidget* top = TopModal();
        auto* buttons = top ? top->findChild<QDialogButtonBox*>() : nullptr;
        ASSERT_TRUE(printers && name && buttons);
        printers->setCurrentIndex(printers->count() - 1);
        name->setText(QString::fromStdString(path));
        buttons->button(QDialogButtonBox::Ok)->click();
    };
}
// Opens a name that is not there: the file dialog says so in a box of its own.
void OpenMissingFile() {
    auto* dialog = qobject_cast<QFileDialog*>(TopModal());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QStringLiteral("no such file.txt"));
    // As the Open button does.
    static_cast<QDialog*>(dialog)->accept();
}
// Asks for the context menu of the dialog's date box.
void OpenDateMenu() {
    QWidget* top = TopModal();
    auto* date = top ? top->findChild<QDateTimeEdit*>() : nullptr;
    ASSERT_NE(date, nullptr);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(4, 4), date->mapToGlobal(QPoint(4, 4)));
    QCoreApplication::sendEvent(date, &event);
}

class ModalApp : public CWinApp {
public:
    ModalApp(ModalKind kind, std::vector<PersonStep> steps) : m_kind(kind), m_steps(std::move(steps)) {}
    // What the modal call answered, and whether the main window still existed when it returned.
    INT_PTR answer = -1;
    bool mainAliveAfterModal = false;
    bool ended = false;

    BOOL InitInstance() override {
        auto* frame = new CFrameWnd;
        if (!frame->Create(nullptr, "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200)))
            return FALSE;
        m_pMainWnd = frame;
        // Once the loop turns the person opens the window and takes their steps in it; the end
        // request comes while the last window is open.
        ui::PostToUiThread([this, frame] {
            ui::PostToUiThread([this] { TakeNextStep(); });
            const HWND main = frame->m_hWnd;
            answer = OpenModal(*frame);
            mainAliveAfterModal = ::IsWindow(main);
        });
        return TRUE;
    }
    void OnEndRequest() override {
        ended = true;
        CWinApp::OnEndRequest();
    }

private:
    // Each step runs once the loop turns in the window the one before opened; a step may open a
    // window of its own and run its loop.
    void TakeNextStep() {
        if (m_next == m_steps.size()) {
            ::raise(SIGTERM);
            return;
        }
        const PersonStep step = m_steps[m_next++];
        ui::PostToUiThread([this] { TakeNextStep(); });
        step();
    }

    INT_PTR OpenModal(CWnd& main) {
        switch (m_kind) {
        case ModalKind::MessageBox:
            return ::MessageBox(main.m_hWnd, "Go on?", "Question", MB_YESNO);
        case ModalKind::Dialog: {
            CDialog dialog(kModalDialog, &main);
            return dialog.DoModal();
        }
        case ModalKind::PropertySheet: {
            CPropertyPage page(kModalPage);
            CPropertySheet sheet("Setup", &main);
            sheet.AddPage(&page);
            return sheet.DoModal();
        }
        case ModalKind::SaveFile: {
            CFileDialog dialog(FALSE, "txt", nullptr, OFN_HIDEREADONLY, "txt file(*.txt)|*.txt||", &main);
            return dialog.DoModal();
        }
        case ModalKind::OpenFile: {
            CFileDialog dialog(TRUE, "txt", nullptr, OFN_FILEMUSTEXIST, "txt file(*.txt)|*.txt||", &main);
            return dialog.DoModal();
        }
        case ModalKind::Print: {
            CPrintDialog dialog(FALSE, PD_ALLPAGES, &main);
            return dialog.DoModal();
        }
        case ModalKind::PopupMenu: {
            CMenu menu;
            menu.CreatePopupMenu();
            menu.AppendMenu(MF_STRING, 100, "Item");
            return menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 10, 10, &main);
        }
        }
        return -1;
    }

    ModalKind m_kind;
    std::vector<PersonStep> m_steps;
    size_t m_next = 0;
};

// A person who, long after the end request, closes whatever it left open (as Escape would): a
// row whose window stays fails instead of holding the suite until it is killed.
class LateCloser {
public:
    LateCloser() {
        m_timer.setInterval(kFirstLookMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_timer.setInterval(kNextLookMs);
            for (int i = 0; i < kMostWindows; ++i) {
                QWidget* top = QApplication::activePopupWidget();
                if (!top)
                    top = QApplication::activeModalWidget();
                if (!top)
                    break;
                left.push_back(top->metaObject()->className());
                top->close();
                if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
                    dialog->reject();
                // A window whose loop has yet to return: looked at again next time.
                if (top == QApplication::activePopupWidget() || top == QApplication::activeModalWidget())
                    break;
            }
        });
        m_timer.start();
    }
    // The kinds of the windows the person had to close.
    std::vector<std::string> left;

private:
    // Generous for a sanitizer build on a loaded machine: the end request needs a few turns.
    static constexpr int kFirstLookMs = 30000;
    static constexpr int kNextLookMs = 1000;
    static constexpr int kMostWindows = 16;
    QTimer m_timer;
};

TEST_F(WinAppTest, TheEndRequestClosesAnOpenModalWindowFirstAndEndsWithZero) {
    // A file the print dialog is told to print into: it asks before overwriting it.
    const testing_support::TempStation station;
    const std::filesystem::path existing = station.WriteFile("printed.pdf", "printed before");
    const struct {
        const char* name;
        ModalKind kind;
        std::vector<PersonStep> steps;
        INT_PTR cancelled;
    } cases[] = {
        {"message box", ModalKind::MessageBox, {}, IDNO},
        {"dialog", ModalKind::Dialog, {}, IDCANCEL},
        {"property sheet", ModalKind::PropertySheet, {}, IDCANCEL},
        {"save file", ModalKind::SaveFile, {}, IDCANCEL},
        {"print", ModalKind::Print, {}, IDCANCEL},
        {"popup menu", ModalKind::PopupMenu, {}, 0},
        {"the print dialog's file dialog", ModalKind::Print, {PressPrintsBrowse}, IDCANCEL},
        {"the print dialog's properties", ModalKind::Print, {PressPrintsProperties}, IDCANCEL},
        {"the print dialog's overwrite question",
         ModalKind::Print,
         {PrintToExisting(existing.string())},
         IDCANCEL},
        {"a file dialog's own box", ModalKind::OpenFile, {OpenMissingFile}, IDCANCEL},
        {"a date box's menu in a dialog", ModalKind::Dialog, {OpenDateMenu}, IDCANCEL},
    };
    ui::Prompter* scripted = ui::SetPrompter(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LateCloser person;
        ModalApp app(c.kind, c.steps);
        EXPECT_EQ(AfxWinMain(0, nullptr), 0);
        EXPECT_EQ(person.left, std::vector<std::string>{}) << "the end request left these open";
        EXPECT_TRUE(app.ended);
        EXPECT_EQ(app.answer, c.cancelled);
        EXPECT_TRUE(app.mainAliveAfterModal) << "the main window went while the modal loop still ran";
        EXPECT_EQ(app.m_pMainWnd, nullptr) << "the main window is gone";
    }
    ui::SetPrompter(scripted);
}

} // namespace
