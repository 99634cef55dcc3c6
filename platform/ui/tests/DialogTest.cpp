// Dialogs from templates: controls with ids and dialog-unit rectangles, data exchange, modal runs
// answered by the prompter, Enter and Escape, modeless dialogs.
#include "platform/ui/Dialog.h"
#include "platform/ui/Button.h"
#include "platform/ui/DataExchange.h"
#include "platform/ui/Edit.h"
#include "platform/ui/MessageBox.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QApplication>
#include <QWidget>

#include <cstdlib>

namespace {

// Creates small dialogs from constant templates and checks their layout, data transfer and
// closing. FormDlg ties the form template to member variables through DoDataExchange, which serves
// both directions: members to controls when the dialog starts, controls to members on
// UpdateData(TRUE) or OK. No user is needed for a modal run: a test first queues an answer in the
// fixture's prompter, then calls DoModal, and the callback given with the answer works on the
// running dialog. Results are read from the members and from what the prompter recorded.
constexpr int kName = 1001;
constexpr int kCount = 1002;
constexpr int kCheck = 1003;
constexpr int kRadio1 = 1004;
constexpr int kRadio2 = 1005;

// WS_GROUP on the first radio button starts the group, so kRadio2 must follow kRadio1 directly:
// DDX_Radio counts positions from the button that opens the group.
constexpr ui::DlgItem kItems[] = {
    {ui::Ctl::Edit, kName, 10, 10, 100, 12, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
    {ui::Ctl::Edit, kCount, 10, 30, 40, 12, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP},
    {ui::Ctl::Button, kCheck, 10, 50, 60, 10, "Check", WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP},
    {ui::Ctl::Button, kRadio1, 10, 62, 60, 10, "One", WS_VISIBLE | BS_AUTORADIOBUTTON | WS_GROUP},
    {ui::Ctl::Button, kRadio2, 10, 74, 60, 10, "Two", WS_VISIBLE | BS_AUTORADIOBUTTON},
    {ui::Ctl::Button, IDOK, 120, 80, 50, 14, "OK", WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP},
    {ui::Ctl::Button, IDCANCEL, 120, 96, 50, 14, "Cancel", WS_VISIBLE | WS_TABSTOP},
};
constexpr ui::DlgTemplate kTemplate{
    500, 0, 0, 180, 120, "Test", WS_POPUP | WS_CAPTION | DS_MODALFRAME, nullptr, 0, kItems};

// The starting values differ from what untouched controls would hold, so a test can tell that they
// were really transferred.
class FormDlg : public CDialog {
public:
    FormDlg() : CDialog(kTemplate) {}
    std::string name = "first";
    int count = 3;
    int check = 1;
    int radio = 1;
    int initCalls = 0;
    CEdit nameEdit;

protected:
    // The base handler runs the first data exchange, so without that call the controls would stay
    // empty and nameEdit unattached.
    BOOL OnInitDialog() override {
        ++initCalls;
        return CDialog::OnInitDialog();
    }
    // The order matters when saving: a refused value ends the exchange there, so name is already
    // updated by then while check and radio keep their old values.
    void DoDataExchange(CDataExchange* dx) override {
        DDX_Control(dx, kName, nameEdit);
        DDX_Text(dx, kName, name);
        DDX_Text(dx, kCount, count);
        // Both limits are allowed, and the check follows the DDX_Text of the same control so that
        // it judges the value just read.
        DDV_MinMaxInt(dx, count, 0, 10);
        DDX_Check(dx, kCheck, check);
        // Takes the id of the group's first button and exchanges a zero-based index: 0 is kRadio1,
        // 1 is kRadio2.
        DDX_Radio(dx, kRadio1, radio);
    }
};

using DialogTest = testing_ui::UiTest;

TEST_F(DialogTest, ControlsStandWhereTheTemplatePutsThem) {
    FormDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    CWnd* name = dlg.GetDlgItem(kName);
    ASSERT_NE(name, nullptr);
    CRect r;
    name->GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, while the template counts from the client area.
    // The width of 100 units gives 100 * 6 / 4 = 150 pixels, hence the right edge at 165; the
    // height of 12 units is 19.5 pixels, and the bottom edge comes out at 36.
    dlg.ScreenToClient(&r);
    // The default dialog font has base units 6 x 13: x = 10 * 6 / 4, y = 10 * 13 / 8.
    EXPECT_EQ(r, CRect(15, 16, 165, 36));
    CRect client;
    dlg.GetClientRect(&client);
    // The template's size is that of the client area, without caption and frame: 180 * 6 / 4 = 270
    // and 120 * 13 / 8 = 195.
    EXPECT_EQ(client.Width(), 270);
    EXPECT_EQ(client.Height(), 195);
    EXPECT_EQ(dlg.GetDlgItem(kRadio2)->GetDlgCtrlID(), kRadio2);
    EXPECT_EQ(dlg.GetDlgItemText(IDCANCEL), "Cancel");
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(dlg.nameEdit.GetDlgCtrlID(), kName) << "the member took the control over";
}

TEST_F(DialogTest, DataGoesToTheControlsAndBack) {
    FormDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_EQ(dlg.GetDlgItemText(kName), "first");
    EXPECT_EQ(dlg.GetDlgItemText(kCount), "3");
    EXPECT_EQ(dlg.IsDlgButtonChecked(kCheck), 1u);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kRadio2), 1u);
    dlg.SetDlgItemText(kName, "second");
    dlg.SetDlgItemText(kCount, "7");
    // An automatic check box toggles itself; it starts checked because check is 1, so one click
    // leaves 0.
    testing_ui::ClickControl(dlg, kCheck);
    testing_ui::ClickControl(dlg, kRadio1);
    EXPECT_EQ(dlg.IsDlgButtonChecked(kRadio2), 0u) << "radio buttons of a group exclude each other";
    // Until this call the members still hold the old values; edits and clicks change only the
    // controls.
    ASSERT_TRUE(dlg.UpdateData(TRUE));
    EXPECT_EQ(dlg.name, "second");
    EXPECT_EQ(dlg.count, 7);
    EXPECT_EQ(dlg.check, 0);
    EXPECT_EQ(dlg.radio, 0);
}

TEST_F(DialogTest, RefusedValueTellsTheUserAndKeepsTheDialog) {
    FormDlg dlg;
    prompter.AnswerModal(IDOK, [&](CWnd& w) {
        w.SetDlgItemText(kCount, "12");
        // The answer has to be queued before the click, because the message box opens and closes
        // within it.
        prompter.AnswerMessageBox(IDOK);
        testing_ui::ClickControl(w, IDOK); // refused: the dialog stays
        EXPECT_TRUE(::IsWindow(w.m_hWnd));
        // This fails while the text is converted, before the range check, so the second message
        // names no limits.
        w.SetDlgItemText(kCount, "x");
        prompter.AnswerMessageBox(IDOK);
        testing_ui::ClickControl(w, IDOK);
        w.SetDlgItemText(kCount, "9");
        testing_ui::ClickControl(w, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Stops the test here on a wrong count, since the next lines index the list.
    ASSERT_EQ(prompter.Boxes().size(), 2u);
    EXPECT_EQ(prompter.Boxes()[0].text, "Please enter an integer between 0 and 10.");
    EXPECT_EQ(prompter.Boxes()[1].text, "Please enter an integer.");
    EXPECT_EQ(dlg.count, 9);
    EXPECT_EQ(dlg.m_hWnd, nullptr) << "a modal dialog's window goes when the run ends";
}

TEST_F(DialogTest, ModalRunAnsweredByThePrompter) {
    FormDlg dlg;
    prompter.AnswerModal(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(prompter.ModalRuns(), 1);
    EXPECT_EQ(dlg.initCalls, 1);
    EXPECT_EQ(dlg.name, "first");
}

TEST_F(DialogTest, EnterIsOkAndEscapeIsCancel) {
    for (const auto& [key, expected] :
         {std::pair{Qt::Key_Return, IDOK}, std::pair{Qt::Key_Escape, IDCANCEL}}) {
        FormDlg dlg;
        // The answer -5 is neither expected result, so the check passes only if the key itself
        // ended the run. The capture key = key makes an ordinary variable, because before C++20 a
        // lambda cannot capture a structured binding.
        prompter.AnswerModal(-5, [&, key = key](CWnd& w) {
            // Puts the caret behind the existing text, so the typed letter is appended instead of
            // replacing a selection.
            testing_ui::PressKey(*w.GetDlgItem(kName), Qt::Key_End);
            testing_ui::TypeText(*w.GetDlgItem(kName), "x");
            testing_ui::PressKey(*w.GetDlgItem(kName), key);
        });
        EXPECT_EQ(dlg.DoModal(), expected);
        // Only OK copies the controls back; after Escape the member keeps its value although the
        // edit control was changed.
        EXPECT_EQ(dlg.name, key == Qt::Key_Return ? "firstx" : "first");
    }
}

// A modal dialog opened without a parent from inside another modal window (a button of a sheet)
// opens centred over that window, not on the middle of the screen beside it.
TEST_F(DialogTest, ModalWithoutParentOpensOverTheModalWindowInUse) {
    static constexpr ui::DlgTemplate kOuter{502,     0, 0, 300, 200, "Sheet", WS_POPUP | WS_CAPTION,
                                            nullptr, 0, {}};
    CDialog outer(kOuter);
    ASSERT_TRUE(outer.Create(nullptr));
    outer.SetWindowPos(nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    QWidget* outerWidget = outer.GetWidget();
    // Qt applies the modality when a window is shown, so it must be set before show().
    outerWidget->setWindowModality(Qt::ApplicationModal);
    outerWidget->show();
    ASSERT_EQ(QApplication::activeModalWidget(), outerWidget);
    CRect outerRect;
    outer.GetWindowRect(&outerRect);

    FormDlg inner;
    CRect innerRect;
    CWnd* owner = nullptr;
    prompter.AnswerModal(IDCANCEL, [&](CWnd& w) {
        // Read inside the callback, because the inner window no longer exists once DoModal has
        // returned.
        w.GetWindowRect(&innerRect);
        owner = w.GetParent();
    });
    EXPECT_EQ(inner.DoModal(), IDCANCEL);
    EXPECT_EQ(owner, &outer);
    // One pixel of tolerance covers the rounding when odd sizes are halved.
    EXPECT_LE(std::abs(innerRect.CenterPoint().x - outerRect.CenterPoint().x), 1)
        << "inner " << innerRect.left << "," << innerRect.top << " outer " << outerRect.left << ","
        << outerRect.top;
    EXPECT_LE(std::abs(innerRect.CenterPoint().y - outerRect.CenterPoint().y), 1);
    // Ends the modality, so that no modal window is left active.
    outerWidget->hide();
}

TEST_F(DialogTest, MessageBoxesGoThroughThePrompter) {
    prompter.AnswerMessageBox(IDNO);
    EXPECT_EQ(::MessageBox(nullptr, "Delete?", "Title", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(prompter.Boxes().size(), 1u);
    EXPECT_EQ(prompter.Boxes()[0].caption, "Title");
    EXPECT_EQ(prompter.Boxes()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
}

TEST_F(DialogTest, ModelessDialogShowsAndEndDialogHidesIt) {
    static constexpr ui::DlgTemplate kVisible{501,     0, 0, 100, 50, nullptr, WS_POPUP | WS_VISIBLE,
                                              nullptr, 0, {}};
    CDialog dlg(kVisible);
    ASSERT_TRUE(dlg.Create(nullptr));
    EXPECT_TRUE(dlg.GetStyle() & WS_VISIBLE);
    // Outside a modal run EndDialog only hides the window; the handle stays valid until the window
    // is destroyed.
    dlg.EndDialog(IDOK);
    EXPECT_FALSE(dlg.GetStyle() & WS_VISIBLE);
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    EXPECT_EQ(prompter.ModalRuns(), 0);
}

} // namespace
