#include "platform/ui/Prompter.h"

#include "platform/ui/BoxWords.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

#include <functional>
#include <mutex>
#include <vector>

namespace ui {
namespace {

// The message boxes, modal runs, common dialogs and popup menus in progress, innermost last, each
// with what ends it with its cancelling answer (UI thread only).
struct OpenModal {
    CWnd* window;
    // The window the loop runs for: the windows that the toolkit opens by itself are told from it.
    QPointer<QWidget> shown;
    std::function<void()> end;
};
std::vector<OpenModal> g_openModals;
// How many windows of the toolkit's own one end request closes at most before it looks again.
constexpr int kMostToolkitWindows = 64;

struct ButtonEntry {
    int id;
    QMessageBox::StandardButton button;
};

// The buttons of each message-box kind, in the order the kind shows them.
struct KindEntry {
    UINT kind;
    ButtonEntry buttons[3];
    int count;
};
constexpr KindEntry kKinds[] = {
    {MB_OK, {{IDOK, QMessageBox::Ok}}, 1},
    {MB_OKCANCEL, {{IDOK, QMessageBox::Ok}, {IDCANCEL, QMessageBox::Cancel}}, 2},
    {MB_ABORTRETRYIGNORE,
     {{IDABORT, QMessageBox::Abort}, {IDRETRY, QMessageBox::Retry}, {IDIGNORE, QMessageBox::Ignore}},
     3},
    {MB_YESNOCANCEL,
     {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}, {IDCANCEL, QMessageBox::Cancel}},
     3},
    {MB_YESNO, {{IDYES, QMessageBox::Yes}, {IDNO, QMessageBox::No}}, 2},
    {MB_RETRYCANCEL, {{IDRETRY, QMessageBox::Retry}, {IDCANCEL, QMessageBox::Cancel}}, 2},
};

// The window a message box stands over: its owner's, else the window the user works in, else the
// program's main window. A box without one could open under the program's windows.
QWidget* BoxOwner(HWND owner) {
    if (WindowData* d = HandleTable::Data(owner); d && d->widget)
        return d->widget->window();
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd)
        if (QWidget* main = app->m_pMainWnd->GetWidget(); main && main->isVisible())
            return main->window();
    return nullptr;
}

// Copies its box's words when Ctrl+C reaches the box (a button with the focus passes it on).
class BoxCopier : public QObject {
public:
    explicit BoxCopier(QMessageBox* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_box && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            std::vector<std::string> buttons;
            for (const QAbstractButton* button : m_box->buttons())
                buttons.push_back(button->text().toStdString());
            CopyBoxWords(m_box->windowTitle().toStdString(), m_box->text().toStdString(), buttons);
            return true;
        }
        return false;
    }

private:
    QMessageBox* m_box;
};

class QtPrompter : public Prompter {
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        const KindEntry* kind = &kKinds[0];
        for (const KindEntry& k : kKinds)
            if (k.kind == (type & MB_TYPEMASK))
                kind = &k;
        // On the heap: a box whose owner is destroyed while it is open (the program ending under
        // it) is deleted with its owner, and the guard sees that instead of freeing it twice.
        QPointer<QMessageBox> box = new QMessageBox(BoxOwner(owner));
        box->setWindowTitle(QString::fromStdString(caption));
        box->setText(QString::fromStdString(text));
        switch (type & MB_ICONMASK) {
        case MB_ICONHAND:
            box->setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box->setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box->setIcon(QMessageBox::Warning);
            break;
        case MB_ICONASTERISK:
            box->setIcon(QMessageBox::Information);
            break;
        default:
            break;
        }
        if (type & (MB_TOPMOST | MB_SYSTEMMODAL | MB_SETFOREGROUND))
            box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        const int defaultIndex = (type & MB_DEFBUTTON3) ? 2 : (type & MB_DEFBUTTON2) ? 1 : 0;
        for (int i = 0; i < kind->count; ++i) {
            QPushButton* b = box->addButton(kind->buttons[i].button);
            if (i == defaultIndex)
                box->setDefaultButton(b);
        }
        // Ctrl+C copies what the box says, as the system's message boxes always let a person do
        // (to paste it into a report); Qt's box does that only on Windows.
        box->installEventFilter(new BoxCopier(box));
        {
            OpenModalMark open(box.data(), [&box] {
                if (box)
                    box->reject();
            });
            box->exec();
        }
        const QAbstractButton* clicked = box ? box->clickedButton() : nullptr;
        for (int i = 0; clicked && i < kind->count; ++i)
            if (clicked == box->button(kind->buttons[i].button)) {
                delete box.data();
                return kind->buttons[i].id;
            }
        delete box.data();
        // Closed without a button: the cancelling answer of the kind, as Escape gives.
        return kind->count == 1 ? IDOK : (kind->kind == MB_YESNO ? IDNO : IDCANCEL);
    }

    int RunModal(ModalRun& run) override {
        OpenModalMark open(run.Window(), [&run] {
            if (!run.Ended())
                run.End(IDCANCEL);
        });
        return run.RunLoop();
    }
};

QWidget* OwnerWidget(HWND owner) {
    WindowData* d = HandleTable::Data(owner);
    return d ? d->widget.data() : nullptr;
}

} // namespace

// A common dialog run modally over its owner. On the heap: a dialog whose owner is destroyed while
// it is open is deleted with its owner, and the guard sees that instead of freeing it twice. The
// end request closes it with its cancelling answer before the program's windows go.
template <typename Dialog> bool RunCommonDialog(const QPointer<Dialog>& dialog) {
    int answer = QDialog::Rejected;
    {
        OpenModalMark open(dialog.data(), [&dialog] {
            if (dialog)
                dialog->reject();
        });
        answer = dialog->exec();
    }
    return dialog && answer == QDialog::Accepted;
}

int Prompter::AskFile(FileRequest& request, std::string& path) {
    QPointer<QFileDialog> dialog =
        new QFileDialog(OwnerWidget(request.owner), QString::fromStdString(request.title),
                        QString::fromStdString(request.folder));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // The caller asks about replacing a file itself, with the system's own words.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog->setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                            : QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& [description, patterns] : request.filters)
        filters << QString::fromStdString(description + " (" + patterns + ")").replace(';', ' ');
    if (!filters.isEmpty()) {
        dialog->setNameFilters(filters);
        if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
            dialog->selectNameFilter(filters[request.filterIndex - 1]);
    }
    if (!request.fileName.empty())
        dialog->selectFile(QString::fromStdString(request.fileName));
    const bool chosen = RunCommonDialog(dialog) && !dialog->selectedFiles().isEmpty();
    if (chosen) {
        path = dialog->selectedFiles().front().toStdString();
        request.filterIndex = static_cast<int>(filters.indexOf(dialog->selectedNameFilter())) + 1;
    }
    delete dialog.data();
    return chosen ? IDOK : IDCANCEL;
}

int Prompter::AskPrint(HWND owner, DWORD, QPrinter& printer) {
    // Over the window the user works in when no owner is given, as a message box: a print dialog
    // of its own could open under the program's windows.
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, BoxOwner(owner));
    const bool chosen = RunCommonDialog(dialog);
    delete dialog.data();
    return chosen ? IDOK : IDCANCEL;
}

OpenModalMark::OpenModalMark(CWnd* window, std::function<void()> end) {
    g_openModals.push_back({window, window ? window->GetWidget() : nullptr, std::move(end)});
}

OpenModalMark::OpenModalMark(QWidget* shown, std::function<void()> end) {
    g_openModals.push_back({nullptr, shown, std::move(end)});
}

OpenModalMark::~OpenModalMark() {
    g_openModals.pop_back();
}

namespace {

std::mutex g_lock;
Prompter* g_installed = nullptr;
std::string g_title;
std::function<std::string()> g_titleSource;

} // namespace

Prompter& CurrentPrompter() {
    static QtPrompter qtPrompter;
    std::lock_guard g(g_lock);
    return g_installed ? *g_installed : qtPrompter;
}

Prompter* SetPrompter(Prompter* prompter) {
    std::lock_guard g(g_lock);
    return std::exchange(g_installed, prompter);
}

void SetApplicationTitle(const std::string& title) {
    std::lock_guard g(g_lock);
    g_title = title;
    g_titleSource = nullptr;
}

void SetApplicationTitleSource(std::function<std::string()> source) {
    std::lock_guard g(g_lock);
    g_title.clear();
    g_titleSource = std::move(source);
}

std::string ApplicationTitle() {
    std::function<std::string()> source;
    {
        std::lock_guard g(g_lock);
        if (!g_title.empty())
            return g_title;
        source = g_titleSource;
    }
    // Read outside the lock: the source may ask the string table or the program's records.
    if (source)
        if (std::string title = source(); !title.empty())
            return title;
    return QCoreApplication::instance() ? QCoreApplication::applicationName().toStdString() : std::string();
}

void CopyBoxWords(const std::string& caption, const std::string& text,
                  const std::vector<std::string>& buttons) {
    const QString rule = QStringLiteral("---------------------------\n");
    QString names;
    for (const std::string& button : buttons)
        names += QString::fromStdString(button).remove(QLatin1Char('&')) + QStringLiteral("   ");
    QGuiApplication::clipboard()->setText(rule + QString::fromStdString(caption) + QLatin1Char('\n') + rule +
                                          QString::fromStdString(text) + QLatin1Char('\n') + rule + names +
                                          QLatin1Char('\n') + rule);
}

namespace {

// The topmost window with a loop that the toolkit opened by itself (the print dialog's file
// dialog, a file dialog's question, a spin box's menu): a popup stands over every other window, a
// modal window over those the person worked in before. Null when the topmost is a window of the
// program's own, marked or not: the loops of those end through their marks.
QWidget* TopToolkitWindow() {
    QWidget* top = QApplication::activePopupWidget();
    if (!top)
        top = QApplication::activeModalWidget();
    if (!top || HandleTable::FromWidget(top))
        return nullptr;
    for (const OpenModal& open : g_openModals)
        if (open.shown && open.shown->window() == top)
            return nullptr;
    return top;
}

// Closes a window as Escape does: a box with its cancelling button (the caller goes on with the
// answer it would have had), a dialog rejected, a menu with nothing chosen.
void CloseAsEscape(QWidget* window) {
    QPointer<QWidget> open = window;
    open->close();
    // A box with no cancelling button refuses to close: it is ended with no button at all.
    if (auto* dialog = qobject_cast<QDialog*>(open.data()); dialog && dialog->isVisible())
        dialog->reject();
    if (open && open->isVisible())
        open->hide();
}

} // namespace

bool EndModalRunsAbove(CWnd* window) {
    size_t first = 0;
    for (size_t i = 0; i < g_openModals.size(); ++i)
        if (window && g_openModals[i].window == window)
            first = i + 1;
    // The toolkit's own windows above the program's first, topmost first, as a person would close
    // them: the program's loop under one returns only once the toolkit's loop has. Those under a
    // window of the program's are closed when it has gone, on the caller's next look.
    bool toolkitOpen = false;
    for (int i = 0; i < kMostToolkitWindows; ++i) {
        QWidget* top = TopToolkitWindow();
        if (!top)
            break;
        toolkitOpen = true;
        CloseAsEscape(top);
        if (TopToolkitWindow() == top)
            break;
    }
    // Innermost first, as a person would close them.
    for (size_t i = g_openModals.size(); i > first; --i)
        g_openModals[i - 1].end();
    return g_openModals.size() > first || toolkitOpen;
}

} // namespace ui

int MessageBox(HWND owner, std::string_view text, const char* caption, UINT type) {
    const std::string t(text);
    const std::string c = caption ? std::string(caption) : ui::ApplicationTitle();
    return ui::OnUiThread([&] { return ui::CurrentPrompter().MessageBox(owner, t, c, type); });
}

int AfxMessageBox(std::string_view text, UINT type, UINT) {
    return MessageBox(nullptr, text, nullptr, type);
}
