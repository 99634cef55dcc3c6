/*
 * Runs a list box on a QListWidget behind the message interface of a Windows one. CreateWidget
 * turns the style bits into widget settings and must come before AttachClass, which connects the
 * widget's signals to LBN_ notifications and installs the procedure answering the LB_ messages.
 * The public methods only pack their arguments into a message; the procedure does the work on the
 * widget. A flag shared by the procedure and the selection signal keeps the program's own changes
 * from being reported as the user's.
 */
#include "platform/ui/ListBox.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/CtlColor.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/HandleTable.h"

#include <QListWidget>
#include <QPointer>

#include <memory>

namespace {

// Item data is stored in the item itself under this role, so it moves and goes with its row.
constexpr int kDataRole = Qt::UserRole + 1;

// Visits each row once, beginning after startAfter and wrapping round to finish on startAfter
// itself: with 5 rows and startAfter 3 the order is 4, 0, 1, 2, 3. A startAfter out of range
// begins at row 0. Without exact, an item only has to begin with the text.
int FindRow(QListWidget* list, int startAfter, const QString& text, bool exact) {
    const int count = list->count();
    if (count == 0)
        return LB_ERR;
    const int start = (startAfter < 0 || startAfter >= count) ? 0 : startAfter + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (start + n) % count;
        const QString item = list->item(i)->text();
        if (exact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return LB_ERR;
}

// Moves a rectangle from viewport coordinates, in which visualItemRect answers, to the client
// coordinates that ClientOrigin defines.
QRect ToClient(QListWidget* list, const QRect& r) {
    return r.translated(list->viewport()->pos() - ui::EventBridge::ClientOrigin(list));
}

} // namespace

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "LISTBOX", nullptr, style, rect, parent, id);
}

QWidget* CListBox::CreateWidget(QWidget* parentWidget, DWORD style, DWORD exStyle) {
    auto* list = new QListWidget(parentWidget);
    // LBS_EXTENDEDSEL wins when both styles are set. The mode also decides how LB_GETCURSEL finds
    // its answer.
    list->setSelectionMode((style & LBS_EXTENDEDSEL)   ? QAbstractItemView::ExtendedSelection
                           : (style & LBS_MULTIPLESEL) ? QAbstractItemView::MultiSelection
                                                       : QAbstractItemView::SingleSelection);
    // Qt's own sorting would move rows placed by LB_INSERTSTRING; with LBS_SORT, LB_ADDSTRING
    // picks the place instead.
    list->setSortingEnabled(false);
    if (!(style & WS_BORDER) && !(exStyle & WS_EX_CLIENTEDGE))
        list->setFrameShape(QFrame::NoFrame);
    return list;
}

void CListBox::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    ui::WatchCtlColor(hwnd, d->widget.data(), CTLCOLOR_LISTBOX);
    QPointer<QListWidget> list = qobject_cast<QListWidget*>(d->widget.data());
    ui::EventBridge::AttachInput(hwnd, list->viewport());
    // True while a message changes the widget. It is shared because the signal handler and the
    // procedure both keep it after this function returns.
    auto programChange = std::make_shared<bool>(false);
    QObject::connect(list.data(), &QListWidget::itemSelectionChanged, [hwnd, programChange] {
        ui::WindowData* wd = ui::HandleTable::Data(hwnd);
        if (!*programChange && wd && (wd->style & LBS_NOTIFY))
            ui::NotifyCommand(hwnd, LBN_SELCHANGE);
    });
    QObject::connect(list.data(), &QListWidget::itemDoubleClicked, [hwnd] {
        ui::WindowData* wd = ui::HandleTable::Data(hwnd);
        if (wd && (wd->style & LBS_NOTIFY))
            ui::NotifyCommand(hwnd, LBN_DBLCLK);
    });
    d->classProc = [list, programChange, hwnd](UINT message, WPARAM wParam, LPARAM lParam,
                                               LRESULT& result) -> bool {
        if (!list)
            return false;
        const int count = list->count();
        const int index = static_cast<int>(static_cast<intptr_t>(wParam));
        const bool valid = index >= 0 && index < count;
        // Runs a change without LBN_SELCHANGE. Qt emits the selection signal during the change, so
        // the flag must be up before fn runs; restoring the former value keeps an outer guarded
        // change silent after a nested one ends.
        auto guarded = [&](auto&& fn) {
            const bool was = *programChange;
            *programChange = true;
            fn();
            *programChange = was;
        };
        auto text = [&] { return ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""); };
        switch (message) {
        case LB_ADDSTRING:
        case LB_INSERTSTRING: {
            // A negative insert row appends and one past the end is cut to count: with 3 rows, 10
            // becomes 3. LB_INSERTSTRING pays no heed to LBS_SORT.
            int at = count;
            if (message == LB_INSERTSTRING && index >= 0)
                at = std::min(index, count);
            else if (message == LB_ADDSTRING && (ui::HandleTable::Data(hwnd)->style & LBS_SORT))
                for (at = 0; at < count && list->item(at)->text().compare(text(), Qt::CaseInsensitive) <= 0;
                     ++at) {
                }
            auto* item = new QListWidgetItem(text());
            item->setData(kDataRole, QVariant::fromValue<qulonglong>(0));
            guarded([&] { list->insertItem(at, item); });
            result = at;
            return true;
        }
        case LB_DELETESTRING:
            if (!valid) {
                result = LB_ERR;
                return true;
            }
            // takeItem hands the item over to the caller, hence the delete. The answer is counted
            // afresh because count dates from before the removal.
            guarded([&] { delete list->takeItem(index); });
            result = list->count();
            return true;
        case LB_RESETCONTENT:
            guarded([&] { list->clear(); });
            result = 0;
            return true;
        case LB_GETCOUNT:
            result = count;
            return true;
        case LB_GETCURSEL: {
            const auto selected = list->selectedItems();
            // In single selection a row can stay current after its selection is cleared, so the
            // selected items decide: after SetCurSel(-1) the answer is LB_ERR. The other modes
            // answer the current row, selected or not.
            result = list->selectionMode() == QAbstractItemView::SingleSelection
                         ? (selected.isEmpty() ? LB_ERR : list->row(selected.first()))
                         : list->currentRow();
            return true;
        }
        case LB_SETCURSEL:
            // Clearing first lets an invalid row such as -1 remove the selection, although the
            // answer is then LB_ERR.
            guarded([&] {
                list->clearSelection();
                if (valid)
                    list->setCurrentRow(index);
            });
            result = valid ? index : LB_ERR;
            return true;
        case LB_GETSEL:
            result = valid ? (list->item(index)->isSelected() ? 1 : 0) : LB_ERR;
            return true;
        case LB_SETSEL: {
            // The row comes in lParam here, since wParam says whether to select or clear. A target
            // of -1 means every row.
            const int target = static_cast<int>(lParam);
            guarded([&] {
                for (int i = 0; i < count; ++i)
                    if (target == -1 || target == i)
                        list->item(i)->setSelected(wParam != 0);
            });
            result = (target == -1 || (target >= 0 && target < count)) ? 0 : LB_ERR;
            return true;
        }
        case LB_GETSELCOUNT:
            result = list->selectedItems().size();
            return true;
        case LB_GETTEXT:
            // lParam must be the address of a std::string, not of a character buffer, because the
            // text is assigned to it.
            if (!valid || !lParam) {
                result = LB_ERR;
                return true;
            }
            *reinterpret_cast<std::string*>(lParam) = ui::ToStd(list->item(index)->text());
            result = static_cast<LRESULT>(reinterpret_cast<std::string*>(lParam)->size());
            return true;
        case LB_GETTEXTLEN:
            result = valid ? static_cast<LRESULT>(ui::ToStd(list->item(index)->text()).size()) : LB_ERR;
            return true;
        case LB_GETITEMDATA:
            result = valid ? static_cast<LRESULT>(list->item(index)->data(kDataRole).toULongLong()) : LB_ERR;
            return true;
        case LB_SETITEMDATA:
            if (valid)
                list->item(index)->setData(kDataRole,
                                           QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)));
            result = valid ? 0 : LB_ERR;
            return true;
        case LB_FINDSTRING:
        case LB_FINDSTRINGEXACT:
            result = FindRow(list, index, text(), message == LB_FINDSTRINGEXACT);
            return true;
        case LB_GETTOPINDEX: {
            // Probes one pixel inside the viewport's corner; an empty list has no item there and
            // answers 0.
            QListWidgetItem* top = list->itemAt(1, 1);
            result = top ? list->row(top) : 0;
            return true;
        }
        case LB_SETTOPINDEX:
            if (valid)
                list->scrollToItem(list->item(index), QAbstractItemView::PositionAtTop);
            result = valid ? 0 : LB_ERR;
            return true;
        case LB_GETITEMHEIGHT:
            // Row 0 stands for all rows, whatever index was asked for.
            result = count > 0 ? list->visualItemRect(list->item(0)).height() : list->fontMetrics().height();
            return true;
        case LB_GETITEMRECT:
            if (!valid || !lParam) {
                result = LB_ERR;
                return true;
            } else {
                // RECT's right and bottom lie one past the last pixel, while QRect::right() is
                // that pixel, hence left plus width: 2 and 100 give 102, not 101.
                const QRect r = ToClient(list, list->visualItemRect(list->item(index)));
                *reinterpret_cast<RECT*>(lParam) =
                    RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
                result = 1;
                return true;
            }
        default:
            return false;
        }
    };
}

using namespace ui::calls;

// Answers the row the text was given, which under LBS_SORT need not be the last.
int CListBox::AddString(const char* text) {
    return Send<int>(this, LB_ADDSTRING, 0, Text(text));
}
int CListBox::InsertString(int index, const char* text) {
    return Send<int>(this, LB_INSERTSTRING, Index(index), Text(text));
}
int CListBox::DeleteString(UINT index) {
    return Send<int>(this, LB_DELETESTRING, index);
}
void CListBox::ResetContent() {
    SendMessage(LB_RESETCONTENT);
}
int CListBox::GetCount() const {
    return Send<int>(this, LB_GETCOUNT);
}
int CListBox::GetCurSel() const {
    return Send<int>(this, LB_GETCURSEL);
}
int CListBox::SetCurSel(int index) {
    return Send<int>(this, LB_SETCURSEL, Index(index));
}
int CListBox::GetSel(int index) const {
    return Send<int>(this, LB_GETSEL, Index(index));
}
int CListBox::SetSel(int index, BOOL select) {
    return Send<int>(this, LB_SETSEL, select, index);
}
int CListBox::GetSelCount() const {
    return Send<int>(this, LB_GETSELCOUNT);
}
// The procedure fills the string before the call returns; on LB_ERR it is left as it was.
int CListBox::GetText(int index, std::string& text) const {
    return Send<int>(this, LB_GETTEXT, Index(index), reinterpret_cast<LPARAM>(&text));
}
int CListBox::GetTextLen(int index) const {
    return Send<int>(this, LB_GETTEXTLEN, Index(index));
}
// An invalid row yields LB_ERR converted to unsigned, not 0.
uintptr_t CListBox::GetItemData(int index) const {
    return Send<uintptr_t>(this, LB_GETITEMDATA, Index(index));
}
int CListBox::SetItemData(int index, uintptr_t data) {
    return Send<int>(this, LB_SETITEMDATA, Index(index), static_cast<LPARAM>(data));
}
int CListBox::FindString(int startAfter, const char* text) const {
    return Send<int>(this, LB_FINDSTRING, Index(startAfter), Text(text));
}
int CListBox::FindStringExact(int startAfter, const char* text) const {
    return Send<int>(this, LB_FINDSTRINGEXACT, Index(startAfter), Text(text));
}
int CListBox::GetTopIndex() const {
    return Send<int>(this, LB_GETTOPINDEX);
}
int CListBox::SetTopIndex(int index) {
    return Send<int>(this, LB_SETTOPINDEX, Index(index));
}
int CListBox::GetItemHeight(int index) const {
    return Send<int>(this, LB_GETITEMHEIGHT, Index(index));
}
int CListBox::GetItemRect(int index, LPRECT rect) const {
    return Send<int>(this, LB_GETITEMRECT, Index(index), reinterpret_cast<LPARAM>(rect));
}
