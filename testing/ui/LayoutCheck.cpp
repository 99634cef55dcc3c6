/*
 * Inspects live windows for layout faults and saves a picture of each. CheckWindow opens a row's
 * window, writes its picture through WriteGallery and turns each fault from CheckLayout into a
 * test failure. CheckLayout walks the tree of child windows, testing that controls lie inside
 * their parents, hold their captions and do not overlap their siblings. Faults are collected as
 * text instead of stopping at the first, so one run shows them all. ExpectEveryTemplateHasRow
 * works on source files instead of windows and compares the templates defined there with the rows
 * that name them.
 */
#include "testing/ui/LayoutCheck.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/Styles.h"
#include "platform/ui/Wnd.h"
#include "testing/ui/Input.h"
#include "testing/ui/UiTest.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace testing_ui {
namespace {

// Pixels a push button keeps between its frame and its caption on each side, and above and below.
constexpr int kButtonSideMargin = 3;
// Taken off twice, as is the side margin: a push button of 75x23 pixels leaves 69x19 for its
// caption.
constexpr int kButtonTopMargin = 2;
// A group box's caption stands this far in from each side of its frame.
constexpr int kGroupCaptionInset = 6;
// A closed combo field may be this many pixels taller than the style's one-line field.
constexpr int kComboSlack = 2;

// Windows are given their own thread's rules: only the UI thread looks at widgets.
struct Control {
    // The pointers are borrowed, so a list of controls is good only while no window is destroyed.
    // The check runs no event loop while it holds one.
    HWND hwnd = nullptr;
    ui::WindowData* data = nullptr;
    QWidget* widget = nullptr;
};

// Names a control in a fault message by its id, the start of its caption if it has one, and its
// place in its parent. Captions over 40 bytes are cut and marked with dots.
std::string Describe(const Control& c) {
    std::ostringstream out;
    out << "control " << c.data->id;
    std::string text;
    if (auto* label = qobject_cast<QLabel*>(c.widget))
        text = label->text().toStdString();
    else if (auto* button = qobject_cast<QAbstractButton*>(c.widget))
        text = button->text().toStdString();
    else if (auto* group = qobject_cast<QGroupBox*>(c.widget))
        text = group->title().toStdString();
    if (!text.empty())
        out << " \"" << text.substr(0, 40) << (text.size() > 40 ? "..." : "") << "\"";
    const QRect g = c.widget->geometry();
    out << " at (" << g.x() << "," << g.y() << " " << g.width() << "x" << g.height() << ")";
    return out.str();
}

// A control that only frames others: a group box, or a frame or line drawn by a static.
bool IsFrame(const Control& c) {
    if (qobject_cast<QGroupBox*>(c.widget))
        return true;
    if (auto* label = qobject_cast<QLabel*>(c.widget)) {
        const DWORD type = c.data->style & SS_TYPEMASK;
        const bool frameType =
            type == SS_ETCHEDFRAME || type == SS_BLACKFRAME || type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT;
        // The style alone is not enough: a framed static that also shows text or a picture has
        // content of its own, so whatever covers it is reported.
        return frameType && label->text().isEmpty() && label->pixmap().isNull();
    }
    return false;
}

// The order of the two ids does not matter: an entry for 5 and 9 also permits 9 and 5.
bool Allowed(std::span<const AllowedOverlap> allowed, int a, int b) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const AllowedOverlap& o) {
        return (o.first == a && o.second == b) || (o.first == b && o.second == a);
    });
}

// How much room the text needs in a box of the given width, wrapped at words when wrap is set.
// Each line takes the whole pixels of a line of the font.
QSize TextNeeds(const QFont& font, const QString& text, int width, bool wrap) {
    const QFontMetrics fm(font);
    if (!wrap) {
        int widest = 0;
        // Without wrapping, only line breaks in the text start new lines. The widest line sets the
        // width and the number of lines sets the height.
        const QStringList lines = text.split('\n');
        for (const QString& line : lines)
            widest = std::max(widest, fm.horizontalAdvance(line));
        return {widest, fm.height() * static_cast<int>(lines.size())};
    }
    // The tall rectangle leaves the height unlimited, so only the width forces breaks. Word wrap
    // does not split a word, so the returned width can exceed the given one when a single word is
    // too long; callers therefore test both dimensions. The width is kept at 1 or more because a
    // narrow control can leave none.
    const QRect r = fm.boundingRect(QRect(0, 0, std::max(1, width), 100000), Qt::TextWordWrap, text);
    const qreal spacing = std::max<qreal>(1, QFontMetricsF(font).lineSpacing());
    // The measured height is turned back into a line count, then into whole pixels per line. With
    // a spacing of 14.4 and a measured height of 43, the ratio 2.99 rounds to 3 lines; a font
    // height of 15 then gives 45 pixels.
    const int lines = std::max(1, static_cast<int>(std::lround(r.height() / spacing)));
    return {r.width(), lines * fm.height()};
}

// Compares a caption's needs with the room its control gives, adding at most one caption fault per
// control. The kinds are tried in turn, label, group box, button, combo box, and each measures its
// room in its own way. Other kinds of widget pass without a test.
void CheckFit(const Control& c, std::string_view name, std::vector<std::string>& faults) {
    // A control whose object paints it (a skinned button) draws its caption where it chooses.
    if (c.data->paintedByObject)
        return;
    QWidget* w = c.widget;
    const QFontMetrics fm(w->font());
    const DWORD style = c.data->style;
    auto fault = [&](const QSize& needs, const QSize& room) {
        std::ostringstream out;
        out << name << ": " << Describe(c) << ": the caption needs " << needs.width() << "x" << needs.height()
            << " pixels, the control gives " << room.width() << "x" << room.height();
        faults.push_back(out.str());
    };
    if (auto* label = qobject_cast<QLabel*>(w)) {
        // A label that is empty or shows a picture has no text to measure.
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return;
        const QRect room = label->contentsRect();
        const QSize needs = TextNeeds(w->font(), label->text(), room.width(), label->wordWrap());
        if (needs.width() > room.width() || needs.height() > room.height())
            fault(needs, room.size());
        return;
    }
    if (auto* group = qobject_cast<QGroupBox*>(w)) {
        if (group->title().isEmpty())
            return;
        // The prefix marks are stripped first, since an ampersand that marks a shortcut takes no
        // room on the screen. A title 80 pixels wide needs 80 + 2 * 6 = 92.
        const QSize needs(fm.horizontalAdvance(ui::StripPrefix(group->title())) + 2 * kGroupCaptionInset,
                          fm.height());
        if (needs.width() > w->width() || needs.height() > w->height())
            fault(needs, w->size());
        return;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        const DWORD type = style & BS_TYPEMASK;
        // Owner-drawn buttons and buttons with an icon are left out, because their text does not
        // simply fill the button.
        if (button->text().isEmpty() || type == BS_OWNERDRAW || !button->icon().isNull())
            return;
        const QString text = ui::StripPrefix(button->text());
        const bool wrap = (style & BS_MULTILINE) != 0;
        // The room beside a check box's or radio button's indicator, or inside a push button's frame.
        QSize room = w->size();
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            const QStyle::PixelMetric box =
                qobject_cast<QCheckBox*>(w) ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth;
            // The indicator's size and its gap come from the current style. With 13 and 6 pixels,
            // a check box 100 pixels wide leaves 81 for its text.
            const int indicator = w->style()->pixelMetric(box, nullptr, w) +
                                  w->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, w);
            room.setWidth(room.width() - indicator);
        } else {
            room -= QSize(2 * kButtonSideMargin, 2 * kButtonTopMargin);
        }
        const QSize needs = TextNeeds(w->font(), text, room.width(), wrap);
        if (needs.width() > room.width() || needs.height() > room.height())
            fault(needs, room);
        return;
    }
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The low two bits of the style hold the combo's kind. A simple combo shows its list all
        // the time, so it has no closed field to measure.
        if ((style & 3) == CBS_SIMPLE)
            return;
        // The size hint gives the style's height for one line. If that is 21, a field of 23 passes
        // and one of 24 is a fault. This test does not return, so a combo can be reported for its
        // height and for its text.
        const int line = combo->sizeHint().height();
        if (combo->height() > line + kComboSlack) {
            std::ostringstream out;
            out << name << ": " << Describe(c) << ": the closed combo field is " << combo->height()
                << " pixels high, one line is " << line;
            faults.push_back(out.str());
        }
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        // The style is asked for the edit field alone, so the room leaves out the arrow button and
        // the frame. Only the current text is measured, not the other entries in the list.
        const QRect field =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        const QString text = combo->currentText();
        if (!text.isEmpty() && fm.horizontalAdvance(text) > field.width())
            fault(QSize(fm.horizontalAdvance(text), fm.height()), field.size());
    }
}

// Lists the direct child windows of a handle that a user could see. Entries are dropped when they
// have no data or widget, do not own their widget, lack the child style or are windows of their
// own.
std::vector<Control> VisibleChildren(HWND parent, QWidget* top) {
    std::vector<Control> out;
    for (HWND h : ui::HandleTable::Children(parent)) {
        ui::WindowData* d = ui::HandleTable::Data(h);
        if (!d || !d->widget || !d->ownsWidget || !(d->style & WS_CHILD) || d->widget->isWindow())
            continue;
        // Visibility is asked relative to the top widget, so a control counts even while the
        // window itself has not been shown.
        if (!d->widget->isVisibleTo(top))
            continue;
        // A control parked out of sight (no size, or wholly outside its parent) is not seen.
        const QRect g = d->widget->geometry();
        if (g.isEmpty() || (d->widget->parentWidget() && !d->widget->parentWidget()->rect().intersects(g)))
            continue;
        out.push_back({h, d, d->widget.data()});
    }
    return out;
}

// Checks one level of the window tree and then calls itself for each child. The allowed pairs are
// matched by id alone, so a pair holds at every level of the window.
void CheckChildren(HWND parent, QWidget* top, std::string_view name, std::span<const AllowedOverlap> allowed,
                   std::vector<std::string>& faults, int depth) {
    // Limits the recursion, so a very deep tree is followed through depth 16 and no further.
    if (depth > 16)
        return;
    const std::vector<Control> children = VisibleChildren(parent, top);
    for (size_t i = 0; i < children.size(); ++i) {
        const Control& c = children[i];
        const QRect g = c.widget->geometry();
        // The whole rectangle must lie inside: in a parent 200 pixels wide, a control at x 190
        // with width 20 is a fault.
        if (QWidget* pw = c.widget->parentWidget(); pw && !pw->rect().contains(g)) {
            std::ostringstream out;
            out << name << ": " << Describe(c) << " is not inside its parent (" << pw->width() << "x"
                << pw->height() << ")";
            faults.push_back(out.str());
        }
        CheckFit(c, name, faults);
        // Starting at i + 1 visits each pair once, so an overlap is reported a single time.
        for (size_t j = i + 1; j < children.size(); ++j) {
            const Control& o = children[j];
            // Geometry is relative to the parent widget, so rectangles under different parents
            // cannot be compared.
            if (o.widget->parentWidget() != c.widget->parentWidget())
                continue;
            // Controls that merely touch are fine: one at x 0 with width 50 covers pixels 0 to 49
            // and shares none with its neighbor at 50. Controls at (0,0 50x20) and (40,10 50x20)
            // overlap in 10x10 pixels.
            const QRect both = g.intersected(o.widget->geometry());
            if (both.isEmpty())
                continue;
            // A frame may surround other controls, but only wholly. A control that sticks out
            // across the frame's edge is reported as an overlap.
            const bool framed = (IsFrame(c) && g.contains(o.widget->geometry())) ||
                                (IsFrame(o) && o.widget->geometry().contains(g));
            if (framed || Allowed(allowed, c.data->id, o.data->id))
                continue;
            std::ostringstream out;
            out << name << ": " << Describe(c) << " and " << Describe(o) << " overlap in " << both.width()
                << "x" << both.height() << " pixels";
            faults.push_back(out.str());
        }
        CheckChildren(c.hwnd, top, name, allowed, faults, depth + 1);
    }
}

// The gallery of the offscreen run is the build's; a run on a real display names its own.
std::string GalleryRoot() {
    // An empty variable counts as unset, so it falls through to the build's folder, or to one
    // under the working directory.
    if (const char* dir = std::getenv("DZ_GALLERY_DIR"); dir && *dir)
        return dir;
#ifdef DZ_GALLERY_DIR
    return DZ_GALLERY_DIR;
#else
    return "gallery";
#endif
}

std::string SourceRoot() {
#ifdef DZ_SOURCE_DIR
    return DZ_SOURCE_DIR;
#else
    return ".";
#endif
}

} // namespace

// Returns the faults as text and leaves it to the caller to fail a test, so an empty list means
// that none was found. A window without a widget gives one fault and ends the check, as there is
// nothing to measure.
std::vector<std::string> CheckLayout(CWnd& window, std::string_view name,
                                     std::span<const AllowedOverlap> allowed) {
    std::vector<std::string> faults;
    QWidget* top = window.GetWidget();
    if (!top) {
        faults.push_back(std::string(name) + ": the window has no widget");
        return faults;
    }
    // A top-level window lies on the screen (the offscreen platform's screen is a stand-in).
    if (top->isWindow() && QGuiApplication::platformName() != "offscreen") {
        // The frame geometry includes the title bar and borders, so these must be on the screen
        // too.
        if (QScreen* screen = top->screen(); screen && !screen->geometry().contains(top->frameGeometry())) {
            const QRect f = top->frameGeometry(), s = screen->geometry();
            std::ostringstream out;
            out << name << ": the window (" << f.x() << "," << f.y() << " " << f.width() << "x" << f.height()
                << ") is not inside the screen (" << s.width() << "x" << s.height() << ")";
            faults.push_back(out.str());
        }
    }
    CheckChildren(window.GetSafeHwnd(), top, name, allowed, faults, 0);
    return faults;
}

std::string WriteGallery(CWnd& window, std::string_view program, std::string_view name) {
    const std::filesystem::path dir = std::filesystem::path(GalleryRoot()) / std::string(program);
    std::error_code ec;
    // An error here is not examined, because saving into a folder that could not be made fails
    // below and gives the empty path that stands for failure.
    std::filesystem::create_directories(dir, ec);
    const std::filesystem::path file = dir / (std::string(name) + ".png");
    const QImage picture = Grab(window);
    if (picture.isNull() || !picture.save(QString::fromStdString(file.string()), "PNG"))
        return {};
    return file.string();
}

void CheckWindow(std::string_view program, const WindowRow& row, ScriptedPrompter& prompter) {
    // Set from inside the callback. A row whose window never opens would produce no faults and
    // pass, so the flag is tested after open returns.
    bool looked = false;
    RowVisit visit{prompter, [&](CWnd& window) {
                       looked = true;
                       // A window is looked at as it stands on the screen.
                       if (QWidget* w = window.GetWidget(); w && w->isWindow() && !w->isVisible())
                           w->show();
                       // Lets pending show, layout and paint events run, so the picture and the
                       // measurements see the finished window.
                       ProcessEvents();
                       // The picture first: every control has painted once when the check looks.
                       EXPECT_FALSE(WriteGallery(window, program, row.name).empty())
                           << row.name << ": no picture for the gallery";
                       for (const std::string& fault : CheckLayout(window, row.name, row.allowed))
                           ADD_FAILURE() << fault;
                   }};
    row.open(visit);
    EXPECT_TRUE(looked) << row.name << ": the window did not open";
}

// Turns row names into the letters, digits and underscores that GoogleTest accepts in names of
// parameterized tests: "Setup (2)" becomes "Setup__2_". Names that differ only in punctuation
// become equal, and GoogleTest wants them unique, so rows need names that differ in more than
// that.
std::vector<std::string> RowNames(std::span<const WindowRow> rows) {
    std::vector<std::string> names;
    for (const WindowRow& row : rows) {
        std::string n;
        for (const char* p = row.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        names.push_back(n);
    }
    return names;
}

// Counts template definitions per source file and requires at least as many rows naming that file.
// A file with 3 templates and 2 rows fails; 4 rows pass, since one template may be shown in
// several states.
void ExpectEveryTemplateHasRow(std::span<const char* const> folders, std::span<const WindowRow> rows) {
    // A template is defined as "DlgTemplate <name>{" or "DlgTemplate <name> =" (a reference to one,
    // "DlgTemplate&", is not a definition).
    static const std::regex definition(R"(DlgTemplate\s+[A-Za-z_]\w*\s*(\{|=))");
    std::map<std::string, int> defined;
    const std::filesystem::path root(SourceRoot());
    for (const char* folder : folders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            const std::filesystem::path& p = entry.path();
            if (!entry.is_regular_file() || p.extension() != ".cpp")
                continue;
            // The path is relative to the source root and uses forward slashes on every platform,
            // so a row's source must be written the same way to match.
            const std::string rel = std::filesystem::relative(p, root).generic_string();
            if (rel.find("/tests/") != std::string::npos)
                continue;
            std::ifstream in(p);
            std::stringstream text;
            text << in.rdbuf();
            const std::string s = text.str();
            const auto n =
                std::distance(std::sregex_iterator(s.begin(), s.end(), definition), std::sregex_iterator());
            // Assigned, not added, so a file reached through two overlapping folders is still
            // counted once.
            if (n > 0)
                defined[rel] = static_cast<int>(n);
        }
    }
    std::map<std::string, int> named;
    for (const WindowRow& row : rows)
        ++named[row.source];
    // Looking up a file that no row names adds it to named with 0, which makes the comparison fail
    // as intended. The loop below then meets that entry too, and the file exists because it was
    // just read.
    for (const auto& [file, count] : defined)
        EXPECT_LE(count, named[file]) << file << " defines " << count << " window templates and "
                                      << named[file] << " rows of the layout check name it";
    // Sheets and frames have no template; their rows name the file of their class.
    for (const auto& [file, count] : named)
        EXPECT_TRUE(std::filesystem::exists(root / file)) << file << " is named by a row but is not there";
}

} // namespace testing_ui
