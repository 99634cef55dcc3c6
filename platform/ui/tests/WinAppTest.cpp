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
#include "testing/ui/UiTest.h"

#include <csignal>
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
// running loop frees the open window twice). Qt's own prompter, as the program has it.
enum class ModalKind { MessageBox, Dialog, PropertySheet, SaveFile, Print, PopupMenu };

constexpr ui::DlgItem kModalItems[] = {
    {ui::Ctl::Button, IDOK, 10, 10, 50, 14, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ui::Ctl::Button, IDCANCEL, 70, 10, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kModalDialog{
    511, 0, 0, 130, 40, "Modal", WS_POPUP | WS_CAPTION | DS_MODALFRAME, nullptr, 0, kModalItems};
constexpr ui::DlgTemplate kModalPage{512, 0, 0, 120, 60, "Page", WS_CHILD | DS_CONTROL, nullptr, 0, {}};

class ModalApp : public CWinApp {
public:
    ModalKind kind = ModalKind::MessageBox;
    // What the modal call answered, and whether the main window still existed when it returned.
    INT_PTR answer = -1;
    bool mainAliveAfterModal = false;
    bool ended = false;

    BOOL InitInstance() override {
        auto* frame = new CFrameWnd;
        if (!frame->Create(nullptr, "Main", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200)))
            return FALSE;
        m_pMainWnd = frame;
        // Once the loop turns the person opens the window; the end request comes while it is open.
        ui::PostToUiThread([this, frame] {
            ui::PostToUiThread([] { ::raise(SIGTERM); });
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
    INT_PTR OpenModal(CWnd& main) {
        switch (kind) {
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
};

TEST_F(WinAppTest, TheEndRequestClosesAnOpenModalWindowFirstAndEndsWithZero) {
    const struct {
        const char* name;
        ModalKind kind;
        INT_PTR cancelled;
    } cases[] = {
        {"message box", ModalKind::MessageBox, IDNO},
        {"dialog", ModalKind::Dialog, IDCANCEL},
        {"property sheet", ModalKind::PropertySheet, IDCANCEL},
        {"save file", ModalKind::SaveFile, IDCANCEL},
        {"print", ModalKind::Print, IDCANCEL},
        {"popup menu", ModalKind::PopupMenu, 0},
    };
    ui::Prompter* scripted = ui::SetPrompter(nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModalApp app;
        app.kind = c.kind;
        EXPECT_EQ(AfxWinMain(0, nullptr), 0);
        EXPECT_TRUE(app.ended);
        EXPECT_EQ(app.answer, c.cancelled);
        EXPECT_TRUE(app.mainAliveAfterModal) << "the main window went while the modal loop still ran";
        EXPECT_EQ(app.m_pMainWnd, nullptr) << "the main window is gone";
    }
    ui::SetPrompter(scripted);
}

} // namespace
