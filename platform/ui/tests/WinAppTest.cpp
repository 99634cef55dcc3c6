// The application object: start-up, message loop and exit in their order, the exit code, and the
// main window that ends the loop when it goes.
#include "platform/ui/WinApp.h"
#include "platform/ui/FrameWnd.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Prompter.h"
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

} // namespace
