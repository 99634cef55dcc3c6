/*
 * Shows a local page in a Qt text browser with a Close button, wrapped as a window. Create picks
 * the size and keeps the button text, and CreateWidget builds the panel that uses it. Navigate and
 * the two getters look the browser up through the handle table on each call, on the UI thread, and
 * give a failure or empty result when there is none. The Close button and Escape only hide the
 * window, so the page stays loaded.
 */
#include "platform/ui/HtmlViewWnd.h"

#include "platform/ui/HandleTable.h"
#include "platform/ui/Styles.h"
#include "platform/ui/UiThread.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <system_error>

namespace {

// Searches by type below the window's widget, so the panel should hold just one QTextBrowser. Null
// when the handle is not registered or has no widget.
QTextBrowser* Browser(const CWnd& wnd) {
    const ui::WindowData* d = ui::HandleTable::Data(wnd.m_hWnd);
    return d && d->widget ? d->widget->findChild<QTextBrowser*>() : nullptr;
}

// The page above a row with the Close button. Escape, wherever the focus is inside, leaves it as
// it leaves the program's dialogs.
class GuidePanel : public QWidget {
public:
    GuidePanel(QWidget* parent, CWnd& owner) : QWidget(parent), m_owner(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        // Qt passes a key the focused child does not take up to its parent, which brings Escape
        // here. With a modifier held, it gets the default handling.
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            m_owner.ShowWindow(SW_HIDE);
            event->accept();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // Not owned: the window object must outlive the panel.
    CWnd& m_owner;
};

} // namespace

BOOL CHtmlViewWnd::Create(const std::string& title, const std::string& closeText) {
    // Stored before CreateEx, as CreateWidget takes only the parent and styles and reads the text
    // from here.
    m_closeText = closeText;
    // A reading window: wide enough for a paragraph, as tall as the screen allows.
    int width = 760, height = 900;
    // Without an application object or a screen, the default size stands.
    if (const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr) {
        const QRect area = screen->availableGeometry();
        // On a free area of 1280 by 720 this gives 760 by 680, and the rectangle below becomes
        // (40, 20, 800, 700). The lower bound of 200 there keeps a tiny area from giving a useless
        // or negative size.
        width = std::min(width, area.width() - 40);
        height = std::min(height, area.height() - 40);
    }
    const CRect rect(40, 20, 40 + std::max(width, 200), 20 + std::max(height, 200));
    return CreateEx(0, nullptr, title.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, rect,
                    nullptr, 0);
}

QWidget* CHtmlViewWnd::CreateWidget(QWidget* parentWidget, DWORD, DWORD) {
    auto* panel = new GuidePanel(parentWidget, *this);
    auto* browser = new QTextBrowser(panel);
    browser->setReadOnly(true);
    // Links to the page's own folder open here; anything else (a web address) is not followed, as
    // this window is no web browser.
    browser->setOpenLinks(false);
    browser->setOpenExternalLinks(false);
    // With link opening off the browser only reports the click, so the page is loaded here. The
    // link is first resolved against the current page: a bare file name becomes a file in that
    // page's folder, while a web address stays one and is dropped.
    QObject::connect(browser, &QTextBrowser::anchorClicked, browser, [browser](const QUrl& link) {
        const QUrl target = browser->source().resolved(link);
        if (target.isLocalFile() || target.isRelative())
            browser->setSource(target);
    });
    auto* close = new QPushButton(QString::fromStdString(m_closeText), panel);
    QObject::connect(close, &QPushButton::clicked, panel, [this] { ShowWindow(SW_HIDE); });
    auto* buttons = new QHBoxLayout;
    // The stretch takes the spare width and pushes the button to the right.
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 6, 6);
    layout->addWidget(browser, 1);
    layout->addLayout(buttons);
    // The page has the keys first: arrows and page keys read it.
    panel->setFocusProxy(browser);
    return panel;
}

BOOL CHtmlViewWnd::Navigate(const std::filesystem::path& file) {
    // Qt widgets may be used only on the UI thread, so the whole lookup and load run there and the
    // result is handed back.
    return ui::OnUiThread([&]() -> BOOL {
        QTextBrowser* browser = Browser(*this);
        std::error_code ec;
        // The error_code form makes a missing file or a failed query a plain FALSE instead of an
        // exception.
        if (!browser || !std::filesystem::is_regular_file(file, ec))
            return FALSE;
        const QFileInfo info(QString::fromStdString(file.string()));
        if (!info.isReadable())
            return FALSE;
        // An absolute address gives the page's relative links a full path to resolve against.
        browser->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
        return TRUE;
    });
}

// Follows link clicks as well as Navigate, since both set the browser's source. Empty before the
// first page.
std::filesystem::path CHtmlViewWnd::GetLocation() const {
    return ui::OnUiThread([&]() -> std::filesystem::path {
        const QTextBrowser* browser = Browser(*this);
        if (!browser || browser->source().isEmpty())
            return {};
        return browser->source().toLocalFile().toStdString();
    });
}

std::string CHtmlViewWnd::GetPlainText() const {
    return ui::OnUiThread([&]() -> std::string {
        const QTextBrowser* browser = Browser(*this);
        return browser ? browser->toPlainText().toStdString() : std::string();
    });
}
