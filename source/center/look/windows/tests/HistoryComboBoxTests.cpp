// The history combo box lists each line at Return, once per key press however long the key is
// held, and hands every typed character and each Return (as character 13) to its target window,
// as long as that window exists.
#include "source/center/look/windows/HistoryComboBox.h"

#include "platform/ui/Keys.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr UINT kComboId = 1001;

// The terminal page's stand-in: records the characters it receives.
class Target : public CWnd {
public:
    std::vector<UINT> chars;

protected:
    void OnChar(UINT ch, UINT, UINT) override { chars.push_back(ch); }
};

class HistoryComboBoxTest : public testing_ui::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ASSERT_TRUE(page.Create(nullptr, nullptr, WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
        ASSERT_TRUE(
            combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 10, 210, 200), &page, kComboId));
        target = std::make_unique<Target>();
        ASSERT_TRUE(target->Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        combo.SetTargetWnd(target->GetSafeHwnd());
        combo.SetFocus();
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (int i = 0; i < combo.GetCount(); ++i) {
            std::string text;
            combo.GetLBText(i, text);
            lines.push_back(text);
        }
        return lines;
    }
    QWidget* Keys() { return qobject_cast<QComboBox*>(combo.GetWidget())->lineEdit(); }
    // Return held down: the first press, then presses that repeat, then the release.
    void HoldReturn(int repeats) {
        QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(Keys(), &first);
        for (int i = 0; i < repeats; ++i) {
            QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r", true);
            QCoreApplication::sendEvent(Keys(), &again);
        }
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
        QCoreApplication::sendEvent(Keys(), &release);
    }

    CWnd page;
    CHistoryComboBox combo;
    std::unique_ptr<Target> target;
};

TEST_F(HistoryComboBoxTest, EachReturnPutsTheLineOnTopOfTheList) {
    testing_ui::TypeText(combo, "ATZ");
    testing_ui::PressKey(combo, Qt::Key_Return);
    testing_ui::PressKey(combo, Qt::Key_Return);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ATZ", "ATZ"}));

    combo.SetWindowText("");
    testing_ui::TypeText(combo, "ATD5");
    testing_ui::PressKey(combo, Qt::Key_Return);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"ATD5", "ATZ", "ATZ"}));
    // Return is the box's own: the edit keeps its text.
    EXPECT_EQ(combo.GetWindowText(), "ATD5");
}

TEST_F(HistoryComboBoxTest, AHeldReturnListsTheLineOnce) {
    testing_ui::TypeText(combo, "AT");
    HoldReturn(3);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"AT"}));
    // The target hears every Return that came, repeats included.
    const std::vector<UINT> heard{'A', 'T', 13, 13, 13, 13};
    EXPECT_EQ(target->chars, heard);
}

TEST_F(HistoryComboBoxTest, TypedCharactersReachBothTheBoxAndTheTarget) {
    testing_ui::TypeText(combo, "at+1");
    testing_ui::PressKey(combo, Qt::Key_Return);
    EXPECT_EQ(combo.GetWindowText(), "at+1");
    const std::vector<UINT> heard{'a', 't', '+', '1', 13};
    EXPECT_EQ(target->chars, heard);
}

TEST_F(HistoryComboBoxTest, WithoutATargetOrWithATargetGoneTheBoxStillWorks) {
    struct Case {
        const char* name;
        bool destroyTarget; // else no target was ever set
    };
    for (const Case c : {Case{"target gone", true}, Case{"no target", false}}) {
        SCOPED_TRACE(c.name);
        combo.ResetContent();
        combo.SetWindowText("");
        target = std::make_unique<Target>();
        ASSERT_TRUE(target->Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
        const HWND handle = target->GetSafeHwnd();
        combo.SetTargetWnd(c.destroyTarget ? handle : nullptr);
        if (c.destroyTarget)
            target->DestroyWindow();
        ASSERT_EQ(::IsWindow(handle), c.destroyTarget ? FALSE : TRUE);

        testing_ui::TypeText(combo, "ok");
        testing_ui::PressKey(combo, Qt::Key_Return);
        EXPECT_EQ(Lines(), (std::vector<std::string>{"ok"}));
        EXPECT_EQ(combo.GetWindowText(), "ok");
        EXPECT_TRUE(target->chars.empty());
    }
}

TEST_F(HistoryComboBoxTest, TheTargetMayCloseThePageOnReturn) {
    // The page and its box go in the target's answer to Return: nothing of the box is used after.
    class Closer : public CWnd {
    public:
        std::unique_ptr<CHistoryComboBox> box;

    protected:
        void OnChar(UINT ch, UINT, UINT) override {
            if (ch == 13)
                box.reset();
        }
    };
    Closer closer;
    ASSERT_TRUE(closer.Create(nullptr, nullptr, WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    closer.box = std::make_unique<CHistoryComboBox>();
    ASSERT_TRUE(
        closer.box->Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, CRect(10, 40, 210, 200), &page, 1002));
    closer.box->SetTargetWnd(closer.GetSafeHwnd());
    const HWND box = closer.box->GetSafeHwnd();
    testing_ui::TypeText(*closer.box, "BYE");
    testing_ui::PressKey(*closer.box, Qt::Key_Return);
    EXPECT_EQ(closer.box, nullptr);
    EXPECT_FALSE(::IsWindow(box));
}

} // namespace
