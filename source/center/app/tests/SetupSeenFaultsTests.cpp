// The remote setup sheet's windows as a person saw them go wrong, each looked at in the picture of
// the window: a control that another draws over, a caption cut short, a closed combo field drawn
// as a tall box. A control is drawn whole when the window's picture at its rectangle is the same
// with every other control of its parent hidden.
#include "source/center/app/tests/LayoutRows.h"
#include "source/center/setup/windows/SetupPasswordNew.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QStyle>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The row of the layout check that opens the named window.
const testing_ui::WindowRow* FindRow(const std::string& name) {
    static const std::vector<testing_ui::WindowRow> rows = dizude_layout::SetupRows();
    for (const testing_ui::WindowRow& row : rows)
        if (name == row.name)
            return &row;
    return nullptr;
}

class SetupSeenFaults : public testing_ui::UiTest {
protected:
    // Opens the window of the named row and runs look on it while it is on the screen.
    void Look(const std::string& name, const std::function<void(CWnd&)>& look) {
        const testing_ui::WindowRow* row = FindRow(name);
        ASSERT_NE(row, nullptr) << name;
        bool looked = false;
        testing_ui::RowVisit visit{prompter, [&](CWnd& window) {
                                       looked = true;
                                       if (QWidget* w = window.GetWidget();
                                           w && w->isWindow() && !w->isVisible())
                                           w->show();
                                       testing_ui::ProcessEvents();
                                       look(window);
                                   }};
        row->open(visit);
        EXPECT_TRUE(looked) << name << " did not open";
    }
};

QWidget* Control(CWnd& window, int id) {
    CWnd* control = window.GetDlgItem(id);
    return control ? control->GetWidget() : nullptr;
}

QImage Picture(CWnd& window) {
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    testing_ui::ProcessEvents();
    return testing_ui::Grab(window);
}

// The pixels of the control's rectangle in the window's picture that change when the other
// visible controls of its parent are hidden (a group and the controls it holds whole stay):
// what the others draw over it.
int OverdrawnPixels(CWnd& window, int id) {
    QWidget* target = Control(window, id);
    if (!target || !target->isVisibleTo(window.GetWidget()))
        return -1;
    QWidget* parent = target->parentWidget();
    const QImage shown = Picture(window);
    std::vector<QWidget*> hidden;
    for (QObject* child : parent->children())
        if (auto* w = qobject_cast<QWidget*>(child);
            w && w != target && !w->isWindow() && w->isVisibleTo(parent) &&
            !target->geometry().contains(w->geometry()) && !w->geometry().contains(target->geometry())) {
            w->hide();
            hidden.push_back(w);
        }
    const QImage alone = Picture(window);
    for (QWidget* w : hidden)
        w->show();
    testing_ui::ProcessEvents();
    const QRect r =
        QRect(target->mapTo(window.GetWidget(), QPoint(0, 0)), target->size()).intersected(shown.rect());
    int differ = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (shown.pixel(x, y) != alone.pixel(x, y))
                ++differ;
    return differ;
}

// The width, in the control's own picture, from the first to the last column of its caption's
// dark pixels right of from.
int InkWidth(QWidget* control, int from) {
    const QImage picture = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int first = -1, last = -1;
    for (int x = from; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (qGray(picture.pixel(x, y)) < 96) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// A caption is whole when its ink spans the text's advance, less the letters' side bearings.
void ExpectWholeCaption(CWnd& window, int id, int from, const char* what) {
    QWidget* control = Control(window, id);
    ASSERT_NE(control, nullptr) << what;
    const QString text = QString::fromStdString(window.GetDlgItemText(id));
    const int advance = QFontMetrics(control->font()).horizontalAdvance(text);
    EXPECT_GE(InkWidth(control, from), advance - 3) << what << " \"" << text.toStdString() << "\"";
}

struct Drawn {
    const char* window;
    std::vector<int> ids;
    const char* what;
};

TEST_F(SetupSeenFaults, NoControlIsDrawnOverTheControlsBesideIt) {
    const Drawn cases[] = {
        // The users page: the rights list stands right of the user's fields and buttons.
        {"CSetupPasswordNew",
         {CSetupPasswordNew::IDC_USER_NAME,
          CSetupPasswordNew::IDC_PASSWORD,
          CSetupPasswordNew::IDC_CONFIRM,
          CSetupPasswordNew::IDC_ADD_USER,
          CSetupPasswordNew::IDC_DELETE,
          CSetupPasswordNew::IDC_CANCEL_EDIT,
          CSetupPasswordNew::IDC_APPLY,
          CSetupPasswordNew::IDC_SEND,
          CSetupPasswordNew::IDC_CLOSE,
          1373,
          4763,
          1371,
          4775,
          4762,
          4767,
          4768,
          4769,
          1347,
          1349,
          1369},
         "user's fields and buttons, and the rights beside them"},
        // The System page: the clock group placed at opening and the hardware facts apart.
        {"CDizudeSystem", {1588, 1583}, "clock group and Hardware Setup group"},
        // The Hardware page: the output rows' lists end inside their group, above the button row.
        {"CDizudeHWSetup2", {1602, 1013, 3000, 1045, 1046}, "separator, Send, Close and headers"},
        {"CDizudeHWSetup", {1602, 1013, 3000, 1045, 1046}, "separator, Send, Close and headers"},
        // The Virtual Ruler page: the picture beside its labels, not over them.
        {"CHeightSetup", {1822, 1823, 1824, 5380, 5388}, "ruler labels and groups"},
        // The Motion page: the camera dwell label beside its list.
        {"CDizudeMotionSetup", {2324}, "Set Camera Dwell Time"},
        // The Zone page: the camera buttons inside their group.
        {"CAstraPreset", {4886, 1877, 1878}, "camera group and associated camera labels"},
        // The Communication page: the emergency group holds the camera row the layout table places.
        {"CDizudeModemSetup", {1520, 1526}, "emergency group and its camera label"},
    };
    for (const Drawn& c : cases) {
        Look(c.window, [&](CWnd& window) {
            for (int id : c.ids)
                EXPECT_EQ(OverdrawnPixels(window, id), 0) << c.window << ": " << c.what << ", control " << id;
        });
    }
}

TEST_F(SetupSeenFaults, ClosedComboFieldsOfTheHardwarePageAreOneLineInTheirGroup) {
    Look("CDizudeHWSetup2", [&](CWnd& window) {
        QWidget* group = Control(window, 1052);
        QWidget* separator = Control(window, 1602);
        ASSERT_NE(group, nullptr);
        ASSERT_NE(separator, nullptr);
        for (int r = 0; r < 8; ++r)
            for (int first : {2367, 2375, 2383, 2391}) {
                auto* combo = qobject_cast<QComboBox*>(Control(window, first + r));
                ASSERT_NE(combo, nullptr) << first + r;
                const QImage field = combo->grab().toImage();
                EXPECT_LE(field.height(), combo->sizeHint().height() + 2) << "combo " << first + r;
                EXPECT_TRUE(group->geometry().contains(combo->geometry())) << "combo " << first + r;
                EXPECT_LT(combo->geometry().bottom(), separator->geometry().top()) << "combo " << first + r;
            }
    });
}

TEST_F(SetupSeenFaults, CaptionsShowWhole) {
    Look("CDizudeSystem", [&](CWnd& window) {
        for (int d = 0; d < 7; ++d) {
            QWidget* box = Control(window, 1825 + d);
            ASSERT_NE(box, nullptr);
            const int indicator = box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                                  box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
            ExpectWholeCaption(window, 1825 + d, indicator, "weekday");
        }
    });
    Look("CDizudeMotionSetup", [&](CWnd& window) { ExpectWholeCaption(window, 2324, 0, "dwell label"); });
    Look("CAstraPreset", [&](CWnd& window) { ExpectWholeCaption(window, 1878, 0, "preset label"); });
}

} // namespace
