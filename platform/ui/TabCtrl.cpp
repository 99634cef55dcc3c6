/*
 * Runs a tab control on a QTabBar by answering the TCM_ messages. The CTabCtrl methods only pack
 * their arguments into such a message; the handler that AttachClass installs does the work on the
 * bar. Item data and image numbers are kept in a TabState shared by the widget, the handler and
 * the signal connection. Mouse and key input asks the parent first and then goes on to Qt, whose
 * currentChanged signal sends the report. Changes made through messages run with a flag set that
 * silences that report.
 */
#include "platform/ui/TabCtrl.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/DC.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/HandleTable.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Keys.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyleOptionTab>
#include <QTabBar>

#include <memory>

namespace {

// What QTabBar doesn't hold for a tab. params and imageIndexes run parallel to the tabs, so an
// insertion or removal must touch the bar and both vectors at the same index.
struct TabState {
    // True while a message handler changes the bar; currentChanged then sends no TCN_SELCHANGE.
    bool programChange = false;
    // Only borrowed: nothing here deletes the list, so it must outlive its use by the control.
    CImageList* images = nullptr;
    std::vector<LPARAM> params;
    std::vector<int> imageIndexes;
};

class TabBarWidget : public QTabBar {
public:
    explicit TabBarWidget(QWidget* parent) : QTabBar(parent) {}
    HWND hwnd = nullptr;
    std::shared_ptr<TabState> state;

protected:
    // Owner-drawn tabs: the frames are drawn here, the faces by the owner.
    void paintEvent(QPaintEvent* event) override {
        // The style is read at each paint, so switching TCS_OWNERDRAWFIXED takes effect with the
        // next repaint. Without that style, or without a parent to do the drawing, Qt paints the
        // tabs.
        ui::WindowData* d = ui::HandleTable::Data(hwnd);
        if (!d || !(d->style & TCS_OWNERDRAWFIXED) || !d->parent) {
            QTabBar::paintEvent(event);
            return;
        }
        QPainter painter(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            opt.text.clear();
            opt.icon = QIcon();
            style()->drawControl(QStyle::CE_TabBarTabShape, &opt, &painter, this);
        }
        // A second pass, after the frames are finished, so that no frame is painted over a face
        // the owner has already drawn.
        for (int i = 0; i < count(); ++i) {
            const QRect r = tabRect(i);
            // Saved and restored around each tab, so pens, clipping or transforms the owner sets
            // don't carry over to the next one.
            painter.save();
            CDC dc(&painter);
            // Lives on the stack and is passed by address, so the owner may use it only during the
            // message. The rectangle is built from left + width because a RECT's right edge is
            // exclusive, while QRect::right() lies one pixel inside.
            DRAWITEMSTRUCT dis{ODT_TAB,
                               static_cast<UINT>(d->id),
                               static_cast<UINT>(i),
                               ODA_DRAWENTIRE,
                               i == currentIndex() ? ODS_SELECTED : 0u,
                               hwnd,
                               &dc,
                               RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                               state && i < static_cast<int>(state->params.size())
                                   ? static_cast<uintptr_t>(state->params[static_cast<size_t>(i)])
                                   : 0};
            ::SendMessage(d->parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
            painter.restore();
        }
    }
};

// Puts the tab's picture on the bar, or clears the icon when there is no list or the list gives a
// null image. The index must already have its entry in imageIndexes.
void ShowImage(QTabBar* bar, TabState& state, int index) {
    const int image = state.imageIndexes[static_cast<size_t>(index)];
    const QImage picture = state.images ? state.images->Image(image) : QImage();
    bar->setTabIcon(index, picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
}

} // namespace

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "SysTabControl32", nullptr, style, rect, parent, id);
}

QWidget* CTabCtrl::CreateWidget(QWidget* parentWidget, DWORD, DWORD) {
    auto* bar = new TabBarWidget(parentWidget);
    // The control paints its whole strip: the face colour beside the tabs.
    bar->setAutoFillBackground(true);
    // Tabs keep the width of their contents instead of stretching to fill the bar.
    bar->setExpanding(false);
    bar->setDrawBase(true);
    bar->setUsesScrollButtons(true);
    return bar;
}

// Connects the widget made by CreateWidget with the window handle and installs the message
// handler. The lambdas capture the handle and the shared state rather than this, so they don't
// depend on the CTabCtrl object.
void CTabCtrl::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    auto* widget = static_cast<TabBarWidget*>(d->widget.data());
    widget->hwnd = hwnd;
    auto state = std::make_shared<TabState>();
    widget->state = state;
    // Becomes null when Qt destroys the widget; the handler then leaves messages unhandled instead
    // of touching a dead bar.
    QPointer<TabBarWidget> bar = widget;
    // Qt emits this after the current tab has changed, so a parent that asks for the selection in
    // TCN_SELCHANGE gets the new one.
    QObject::connect(widget, &QTabBar::currentChanged, [hwnd, state] {
        if (state->programChange)
            return;
        NMHDR hdr{};
        ui::NotifyParent(hwnd, &hdr, TCN_SELCHANGE);
    });
    d->classProc = [hwnd, bar, state](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        if (!bar)
            return false;
        // Cast back through a signed type, so an index of -1 arrives as -1 and fails the range
        // test.
        const int index = static_cast<int>(static_cast<intptr_t>(wParam));
        const int count = bar->count();
        const bool valid = index >= 0 && index < count;
        // Restores the former value rather than false, so a guarded change inside another one
        // doesn't switch reports back on too early.
        auto guarded = [&](auto&& fn) {
            const bool was = state->programChange;
            state->programChange = true;
            fn();
            state->programChange = was;
        };
        // A change by the user: the parent may refuse it.
        auto mayChange = [&] {
            NMHDR hdr{};
            return ui::NotifyParent(hwnd, &hdr, TCN_SELCHANGING) == 0;
        };
        switch (message) {
        case TCM_INSERTITEM: {
            const auto* tab = reinterpret_cast<const TCITEM*>(lParam);
            if (!tab || index < 0) {
                result = -1;
                return true;
            }
            // An index past the end appends: with 3 tabs, item 10 is inserted at 3, and 3 is the
            // answer.
            const int at = std::min(index, count);
            guarded([&] {
                bar->insertTab(at, (tab->mask & TCIF_TEXT) && tab->pszText ? ui::ToQString(tab->pszText)
                                                                           : QString());
            });
            // Later entries move up by one, as the tabs did. Fields the mask doesn't name get
            // defaults: 0 for the data, -1 for the image.
            state->params.insert(state->params.begin() + at, (tab->mask & TCIF_PARAM) ? tab->lParam : 0);
            state->imageIndexes.insert(state->imageIndexes.begin() + at,
                                       (tab->mask & TCIF_IMAGE) ? tab->iImage : -1);
            ShowImage(bar, *state, at);
            // count was read before the insertion, so zero means this is the first tab; it becomes
            // the current one without a report.
            if (count == 0)
                guarded([&] { bar->setCurrentIndex(0); });
            result = at;
            return true;
        }
        case TCM_DELETEITEM:
            if (!valid) {
                result = FALSE;
                return true;
            }
            // Removing the current tab makes Qt choose another one; the guard keeps that from
            // reaching the parent as a user's change.
            guarded([&] { bar->removeTab(index); });
            state->params.erase(state->params.begin() + index);
            state->imageIndexes.erase(state->imageIndexes.begin() + index);
            result = TRUE;
            return true;
        case TCM_DELETEALLITEMS:
            guarded([&] {
                while (bar->count() > 0)
                    bar->removeTab(0);
            });
            state->params.clear();
            state->imageIndexes.clear();
            result = TRUE;
            return true;
        case TCM_GETITEMCOUNT:
            result = count;
            return true;
        case TCM_GETITEM:
        case TCM_SETITEM: {
            // Both messages share the checks and the mask. TCM_SETITEM only reads the record,
            // which is why SetItem can pass a const one.
            auto* tab = reinterpret_cast<TCITEM*>(lParam);
            if (!valid || !tab) {
                result = FALSE;
                return true;
            }
            if (message == TCM_SETITEM) {
                if ((tab->mask & TCIF_TEXT) && tab->pszText)
                    bar->setTabText(index, ui::ToQString(tab->pszText));
                if (tab->mask & TCIF_PARAM)
                    state->params[static_cast<size_t>(index)] = tab->lParam;
                if (tab->mask & TCIF_IMAGE) {
                    state->imageIndexes[static_cast<size_t>(index)] = tab->iImage;
                    ShowImage(bar, *state, index);
                }
            } else {
                // The caller supplies the buffer, and cchTextMax tells CopyText its size.
                if ((tab->mask & TCIF_TEXT) && tab->pszText)
                    ui::CopyText(ui::ToStd(bar->tabText(index)), static_cast<WPARAM>(tab->cchTextMax),
                                 reinterpret_cast<LPARAM>(tab->pszText));
                if (tab->mask & TCIF_PARAM)
                    tab->lParam = state->params[static_cast<size_t>(index)];
                if (tab->mask & TCIF_IMAGE)
                    tab->iImage = state->imageIndexes[static_cast<size_t>(index)];
            }
            result = TRUE;
            return true;
        }
        case TCM_GETCURSEL:
            result = bar->currentIndex();
            return true;
        case TCM_SETCURSEL: {
            // The answer is the former selection: with tab 0 current, selecting 2 answers 0. An
            // invalid index answers -1 and leaves the selection alone.
            result = valid ? bar->currentIndex() : -1;
            if (valid)
                guarded([&] { bar->setCurrentIndex(index); });
            return true;
        }
        case TCM_GETITEMRECT: {
            if (!valid || !lParam) {
                result = FALSE;
                return true;
            }
            const QRect r = bar->tabRect(index);
            *reinterpret_cast<RECT*>(lParam) =
                RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            result = TRUE;
            return true;
        }
        case TCM_HITTEST: {
            auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
            const int tab = info ? bar->tabAt(QPoint(info->pt.x, info->pt.y)) : -1;
            if (info)
                info->flags = tab < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
            result = tab;
            return true;
        }
        case TCM_SETIMAGELIST:
        case TCM_GETIMAGELIST:
            // Read before the list is replaced, so setting answers the previous list and getting
            // the current one.
            result = reinterpret_cast<LRESULT>(state->images);
            if (message == TCM_SETIMAGELIST) {
                state->images = reinterpret_cast<CImageList*>(lParam);
                for (int i = 0; i < count; ++i)
                    ShowImage(bar, *state, i);
            }
            return true;
        case WM_LBUTTONDOWN: {
            const int tab = bar->tabAt(QPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)));
            // The parent is asked before Qt sees the press; if it refuses, the press is swallowed
            // and the tab stays. A press on the current tab or beside the tabs changes nothing and
            // isn't asked about.
            if (tab >= 0 && tab != bar->currentIndex() && !mayChange()) {
                result = 0;
                return true;
            }
            ui::EventBridge::PassCurrentToQt(hwnd);
            result = 0;
            return true;
        }
        case WM_KEYDOWN:
            // With a single tab an arrow key can't change the selection, so the question is left
            // out. Other keys go straight to Qt.
            if ((wParam == VK_LEFT || wParam == VK_RIGHT || wParam == VK_UP || wParam == VK_DOWN) &&
                count > 1 && !mayChange()) {
                result = 0;
                return true;
            }
            ui::EventBridge::PassCurrentToQt(hwnd);
            result = 0;
            return true;
        case WM_STYLECHANGED:
            bar->update();
            result = 0;
            return true;
        default:
            return false;
        }
    };
}

using namespace ui::calls;

// The const_cast is needed because TCITEM's text pointer is also used for reading back; the
// insertion only reads it. The image stays -1.
LONG CTabCtrl::InsertItem(int item, const char* text) {
    TCITEM tab{TCIF_TEXT, 0, 0, const_cast<char*>(text), 0, -1, 0};
    return InsertItem(item, &tab);
}
LONG CTabCtrl::InsertItem(int item, const char* text, int image) {
    TCITEM tab{TCIF_TEXT | TCIF_IMAGE, 0, 0, const_cast<char*>(text), 0, image, 0};
    return InsertItem(item, &tab);
}
LONG CTabCtrl::InsertItem(int item, const TCITEM* tab) {
    return Send<LONG>(this, TCM_INSERTITEM, Index(item), reinterpret_cast<LPARAM>(tab));
}
BOOL CTabCtrl::DeleteItem(int item) {
    return Send<BOOL>(this, TCM_DELETEITEM, Index(item));
}
BOOL CTabCtrl::DeleteAllItems() {
    return Send<BOOL>(this, TCM_DELETEALLITEMS);
}
int CTabCtrl::GetItemCount() const {
    return Send<int>(this, TCM_GETITEMCOUNT);
}
BOOL CTabCtrl::GetItem(int item, TCITEM* tab) const {
    return Send<BOOL>(this, TCM_GETITEM, Index(item), reinterpret_cast<LPARAM>(tab));
}
BOOL CTabCtrl::SetItem(int item, const TCITEM* tab) {
    return Send<BOOL>(this, TCM_SETITEM, Index(item), reinterpret_cast<LPARAM>(tab));
}
int CTabCtrl::GetCurSel() const {
    return Send<int>(this, TCM_GETCURSEL);
}
int CTabCtrl::SetCurSel(int item) {
    return Send<int>(this, TCM_SETCURSEL, Index(item));
}
BOOL CTabCtrl::GetItemRect(int item, LPRECT rect) const {
    return Send<BOOL>(this, TCM_GETITEMRECT, Index(item), reinterpret_cast<LPARAM>(rect));
}
int CTabCtrl::HitTest(TCHITTESTINFO* info) const {
    return Send<int>(this, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(info));
}
CImageList* CTabCtrl::GetImageList() const {
    return reinterpret_cast<CImageList*>(const_cast<CTabCtrl*>(this)->SendMessage(TCM_GETIMAGELIST));
}
CImageList* CTabCtrl::SetImageList(CImageList* list) {
    return reinterpret_cast<CImageList*>(SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list)));
}
// Draws nothing by default: an owner-drawn control shows bare tab frames until a derived class
// overrides this.
void CTabCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

// The parent hands WM_DRAWITEM back here, so the control draws its own faces; other messages keep
// the base handling.
BOOL CTabCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}
