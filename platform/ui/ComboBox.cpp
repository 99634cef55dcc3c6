/*
 * Turns combo box messages into calls on a Qt combo box. The list and selection methods at the end
 * only pack their arguments into a CB_ message; the handler that AttachClass installs does the
 * work, so a sent message and a method call give the same result. CreateWidget has to run first,
 * because AttachClass casts its widget to ComboWidget. Handler, selection signal and item delegate
 * share one ComboState. Owner drawing travels from the delegate or OnPaint to the parent as
 * WM_DRAWITEM, and OnChildNotify turns it into DrawItem.
 */
#include "platform/ui/ComboBox.h"

#include "platform/ui/ControlSupport.h"
#include "platform/ui/DC.h"
#include "platform/ui/EventBridge.h"
#include "platform/ui/HandleTable.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Item data sits under a role of its own, apart from the item's text; a further role for items
// must use another number.
constexpr int kDataRole = Qt::UserRole + 1;

bool IsOwnerDrawn(DWORD style) {
    return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

// Shared state of one combo box: whether the program (not the user) is changing the selection,
// and the item height that owner drawing asked for.
struct ComboState {
    // While this is true the selection signal sends no CBN_SELCHANGE.
    bool programChange = false;
    // 0 means not known yet. CB_SETITEMHEIGHT sets it, or the parent's first WM_MEASUREITEM answer
    // for a fixed-height box.
    int itemHeight = 0;
    // 0 means not set; CB_GETITEMHEIGHT then works the field's height out from the widget.
    int fieldHeight = 0;
};

// The smallest list a dropped box shows, in items.
constexpr int kMinDroppedItems = 1;

class ComboWidget : public QComboBox {
public:
    ComboWidget(QWidget* parent) : QComboBox(parent) {}
    HWND hwnd = nullptr;
    // The height of the box with its list dropped (its window rectangle's height); 0 for a simple
    // box, whose list is always shown.
    int droppedHeight = 0;

    // The closed field is as high as the class library makes it for the box's font: the character
    // cell (ascent and descent in whole pixels) with the field's frame and margins, thirteen eighths
    // of the cell, the height a template gives a row of boxes. The list drops to the given height.
    int FieldHeight() const {
        const QFontMetricsF fm(font());
        // Each part is rounded up separately: an ascent of 11.2 and a descent of 3.1 give 12 + 4 =
        // 16, not 15.
        const int cell = static_cast<int>(std::ceil(fm.ascent()) + std::ceil(fm.descent()));
        // A cell of 16 gives max(20, 26) = 26. The cell + 4 side wins only for tiny fonts: a cell
        // of 6 gives max(10, 9) = 10.
        return std::max(cell + 4, cell * 13 / 8);
    }
    void FitList() {
        // An empty list has no row to measure, so the font's height plus 2 stands in. The outer
        // max keeps the divisor below from being zero.
        const int rowHeight = std::max(1, view()->sizeHintForRow(0) > 0 ? view()->sizeHintForRow(0)
                                                                        : fontMetrics().height() + 2);
        // Only whole rows count: a dropped height of 130 with a field of 26 and rows of 20 gives
        // 104 / 20 = 5 items. A height smaller than the field still shows one.
        setMaxVisibleItems(std::max(kMinDroppedItems, (droppedHeight - FieldHeight()) / rowHeight));
    }
    void showPopup() override {
        // Sent before the list opens, so that a handler can still fill it; Qt opens no popup for a
        // box without items.
        ui::NotifyCommand(hwnd, CBN_DROPDOWN);
        QComboBox::showPopup();
    }
    void hidePopup() override {
        // The list is closed before the program hears of it, so a CBN_CLOSEUP handler finds it
        // hidden.
        QComboBox::hidePopup();
        ui::NotifyCommand(hwnd, CBN_CLOSEUP);
    }

protected:
    // A new font makes a new line height: the closed field follows it.
    void changeEvent(QEvent* event) override {
        QComboBox::changeEvent(event);
        // droppedHeight stays 0 for a simple box and until the first fit, so neither is resized
        // here.
        if (event->type() == QEvent::FontChange && droppedHeight > 0 && height() != FieldHeight()) {
            resize(width(), FieldHeight());
            FitList();
        }
    }
};

// Draws and measures the items of an owner-drawn combo box through its parent's WM_DRAWITEM and
// WM_MEASUREITEM, which hand the work back to the control.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    // Holds the window's handle rather than its data and looks the data up on each call, so a
    // window that is gone is noticed.
    OwnerDrawDelegate(HWND combo, std::shared_ptr<ComboState> state, QObject* parent)
        : QStyledItemDelegate(parent), m_combo(combo), m_state(std::move(state)) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        ui::WindowData* d = ui::HandleTable::Data(m_combo);
        // The style is read at every paint; without owner drawing, window data or a parent, Qt
        // draws the item itself.
        if (!d || !d->parent || !IsOwnerDrawn(d->style)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The parent draws with the view's own painter. Save and restore keep its pen, font or
        // clip changes from reaching the next item.
        painter->save();
        CDC dc(painter);
        UINT state = 0;
        if (option.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (option.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        // The RECT below is built from left + width because QRect::right() is one less: 100 pixels
        // from 0 end at 99 there, while a RECT needs 100.
        const QRect r = option.rect;
        DRAWITEMSTRUCT dis{ODT_COMBOBOX,
                           static_cast<UINT>(d->id),
                           static_cast<UINT>(index.row()),
                           ODA_DRAWENTIRE,
                           state,
                           m_combo,
                           &dc,
                           RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()},
                           static_cast<uintptr_t>(index.data(kDataRole).toULongLong())};
        ::SendMessage(d->parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        ui::WindowData* d = ui::HandleTable::Data(m_combo);
        if (!d || !d->parent || !IsOwnerDrawn(d->style))
            return size;
        const bool variable = d->style & CBS_OWNERDRAWVARIABLE;
        // With fixed heights the parent is asked once and the stored height serves all rows; with
        // variable heights it is asked for each row.
        if (!variable && m_state->itemHeight > 0)
            return QSize(size.width(), m_state->itemHeight);
        // Qt's own size goes in as the starting value, so a parent that leaves the structure alone
        // gets the normal row height.
        MEASUREITEMSTRUCT mis{ODT_COMBOBOX,
                              static_cast<UINT>(d->id),
                              static_cast<UINT>(variable ? index.row() : 0),
                              static_cast<UINT>(size.width()),
                              static_cast<UINT>(size.height()),
                              static_cast<uintptr_t>(index.data(kDataRole).toULongLong())};
        ::SendMessage(d->parent, WM_MEASUREITEM, mis.CtlID, reinterpret_cast<LPARAM>(&mis));
        // An answer of 0 does not count as stored, so the parent is asked again at the next
        // measurement.
        if (!variable)
            m_state->itemHeight = static_cast<int>(mis.itemHeight);
        return QSize(size.width(), static_cast<int>(mis.itemHeight));
    }

private:
    HWND m_combo;
    std::shared_ptr<ComboState> m_state;
};

// Finds an item by whole text or by prefix, ignoring case, and returns its index or CB_ERR. The
// search wraps round, so the item at startAfter is looked at last.
int FindItem(QComboBox* combo, int startAfter, const QString& text, bool exact) {
    const int count = combo->count();
    if (count == 0)
        return CB_ERR;
    // With 5 items and startAfter 2 the order is 3, 4, 0, 1, 2. For startAfter 4 the start is 5,
    // which the remainder below turns into 0. An index out of range starts at the first item.
    const int start = (startAfter < 0 || startAfter >= count) ? 0 : startAfter + 1;
    for (int n = 0; n < count; ++n) {
        const int i = (start + n) % count;
        const QString item = combo->itemText(i);
        if (exact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive))
            return i;
    }
    return CB_ERR;
}

} // namespace

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, "COMBOBOX", nullptr, style, rect, parent, id);
}

QWidget* CComboBox::CreateWidget(QWidget* parentWidget, DWORD style, DWORD) {
    auto* combo = new ComboWidget(parentWidget);
    // The two low style bits are a number, not flags: CBS_DROPDOWNLIST is 3 and contains both
    // CBS_SIMPLE and CBS_DROPDOWN, so the kinds must be compared, not tested bit by bit.
    combo->setEditable((style & 3) == CBS_DROPDOWN || (style & 3) == CBS_SIMPLE);
    // Otherwise Qt would add the typed text as a new item when Return is pressed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Holds until FitList works out a number from the dropped height.
    combo->setMaxVisibleItems(30);
    return combo;
}

void CComboBox::AttachClass() {
    ui::WindowData* d = Data();
    const HWND hwnd = m_hWnd;
    // The cast is unchecked: a derived class that overrides CreateWidget must still return a
    // ComboWidget.
    auto* cw = static_cast<ComboWidget*>(d->widget.data());
    cw->hwnd = hwnd;
    if ((d->style & 3) != CBS_SIMPLE) {
        QPointer<ComboWidget> fitted = cw;
        // Takes the given height as that of the box with its list dropped and answers the closed
        // field's height instead. The QPointer covers a call after the widget has been destroyed.
        d->fitHeight = [fitted](int given) {
            if (!fitted)
                return given;
            // At least 1, because changeEvent reads 0 as a box that must not be refitted.
            fitted->droppedHeight = std::max(given, 1);
            fitted->FitList();
            return fitted->FieldHeight();
        };
    }
    d->setFocusCode = CBN_SETFOCUS;
    d->killFocusCode = CBN_KILLFOCUS;
    auto state = std::make_shared<ComboState>();
    QPointer<QComboBox> combo = cw;
    // setItemDelegate does not take ownership; the combo box deletes the delegate because it is
    // its parent.
    combo->setItemDelegate(new OwnerDrawDelegate(hwnd, state, combo));
    // Captures only values, the handle and the shared state, so the connection depends on no
    // object but the sender.
    QObject::connect(combo.data(), &QComboBox::currentIndexChanged, [hwnd, state] {
        if (!state->programChange)
            ui::NotifyCommand(hwnd, CBN_SELCHANGE);
    });
    if (QLineEdit* edit = combo->lineEdit()) {
        // textEdited fires for the user's typing only, so setEditText in the handler below raises
        // no CBN_EDITCHANGE.
        QObject::connect(edit, &QLineEdit::textEdited, [hwnd] { ui::NotifyCommand(hwnd, CBN_EDITCHANGE); });
        // The edit is part of the box: its keys are the box's key and character messages, offered
        // to the pre-translation of the box and the windows above it.
        ui::EventBridge::AttachInput(hwnd, edit);
    }

    // The drop-down list: a window without an object of its own until someone subclasses it.
    QAbstractItemView* view = combo->view();
    ui::WindowData* list = ui::HandleTable::Register(nullptr, view, hwnd, 0, WS_POPUP, 0);
    // The view belongs to the QComboBox, which deletes it.
    list->ownsWidget = false;
    ui::EventBridge::Attach(list, view);
    // Mouse events of an item view arrive at its viewport, not at the view itself.
    ui::EventBridge::AttachInput(list->hwnd, view->viewport());
    const HWND listHwnd = list->hwnd;
    QPointer<QAbstractItemView> pview = view;
    list->classProc = [pview, combo](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) -> bool {
        if (!pview || !combo)
            return false;
        auto* model = pview->model();
        switch (message) {
        case LB_GETCOUNT:
            result = combo->count();
            return true;
        case LB_GETTOPINDEX: {
            // The item one pixel inside the top left corner is the first visible one; an empty
            // list answers 0.
            const QModelIndex top = pview->indexAt(QPoint(1, 1));
            result = top.isValid() ? top.row() : 0;
            return true;
        }
        case LB_GETITEMHEIGHT:
            result = combo->count() > 0 ? pview->visualRect(model->index(0, 0)).height() : 0;
            // A row that has no laid-out rectangle yet gives no height, so the size hint is used.
            if (result <= 0)
                result = pview->sizeHintForRow(0);
            return true;
        case LB_GETITEMRECT: {
            const int row = static_cast<int>(wParam);
            if (row < 0 || row >= combo->count() || !lParam) {
                result = LB_ERR;
                return true;
            }
            const QRect r = pview->visualRect(model->index(row, 0));
            *reinterpret_cast<RECT*>(lParam) =
                RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
            result = 1;
            return true;
        }
        case LB_GETCURSEL: {
            const QModelIndex cur = pview->currentIndex();
            result = cur.isValid() ? cur.row() : LB_ERR;
            return true;
        }
        default:
            return false;
        }
    };

    // Does the work behind the CComboBox methods. Returning true means the message was handled and
    // result is set, also when result is an error code; false leaves the message to others.
    d->classProc = [hwnd, combo, state, listHwnd](UINT message, WPARAM wParam, LPARAM lParam,
                                                  LRESULT& result) -> bool {
        if (!combo)
            return false;
        auto guarded = [&](auto&& fn) {
            // The old value is put back, not false, so a nested call does not end the outer one's
            // silence.
            const bool was = state->programChange;
            state->programChange = true;
            fn();
            state->programChange = was;
        };
        const int count = combo->count();
        // An index of -1 arrives as a huge unsigned WPARAM; the casts turn it back into -1.
        const int index = static_cast<int>(static_cast<intptr_t>(wParam));
        switch (message) {
        case WM_SETTEXT:
            if (combo->isEditable())
                combo->setEditText(ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""));
            result = combo->isEditable() ? TRUE : CB_ERR;
            return true;
        case WM_GETTEXT:
        case WM_GETTEXTLENGTH: {
            // A drop-down list without a selection has an empty text. The length is that of the
            // converted string, so both messages agree.
            const std::string text =
                ui::ToStd(combo->isEditable()          ? combo->currentText()
                          : combo->currentIndex() >= 0 ? combo->itemText(combo->currentIndex())
                                                       : QString());
            result = message == WM_GETTEXT ? ui::CopyText(text, wParam, lParam)
                                           : static_cast<LRESULT>(text.size());
            return true;
        }
        case CB_ADDSTRING:
        case CB_INSERTSTRING: {
            const QString text = ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : "");
            int at = count;
            // A negative index appends and one beyond the end is cut to count. The insertion place
            // is taken as given even in a sorted box; only CB_ADDSTRING looks for the sorted
            // place, behind items that compare equal.
            if (message == CB_INSERTSTRING && index >= 0)
                at = std::min(index, count);
            else if (message == CB_ADDSTRING && (ui::HandleTable::Data(hwnd)->style & CBS_SORT))
                for (at = 0; at < count && combo->itemText(at).compare(text, Qt::CaseInsensitive) <= 0;
                     ++at) {
                }
            // A new item does not become the selection, and the text typed into an editable box
            // stays as it is, as on Windows.
            const int current = combo->currentIndex();
            const QString typed = combo->isEditable() ? combo->currentText() : QString();
            // Qt selects the first item put into an empty box and writes a selected item's text
            // into the edit, so both are set back. With item 2 selected, inserting at 1 moves the
            // selection to 3; inserting at 3 leaves it at 2.
            guarded([&] {
                combo->insertItem(at, text);
                combo->setItemData(at, QVariant::fromValue<qulonglong>(0), kDataRole);
                combo->setCurrentIndex(current < 0 ? -1 : (current >= at ? current + 1 : current));
                if (combo->isEditable() && combo->currentText() != typed)
                    combo->setEditText(typed);
            });
            result = at;
            return true;
        }
        case CB_DELETESTRING:
            if (index < 0 || index >= count) {
                result = CB_ERR;
                return true;
            }
            guarded([&] { combo->removeItem(index); });
            // Asked anew, since count was read before the removal.
            result = combo->count();
            return true;
        case CB_RESETCONTENT:
            guarded([&] { combo->clear(); });
            result = 0;
            return true;
        case CB_GETCOUNT:
            result = count;
            return true;
        case CB_GETCURSEL:
            result = combo->currentIndex();
            return true;
        case CB_SETCURSEL:
            // Any index out of range clears the selection and still answers CB_ERR, so that answer
            // is normal for SetCurSel(-1).
            if (index < 0 || index >= count) {
                guarded([&] { combo->setCurrentIndex(-1); });
                result = CB_ERR;
                return true;
            }
            guarded([&] { combo->setCurrentIndex(index); });
            result = index;
            return true;
        case CB_GETLBTEXT:
            // lParam points to a std::string here, not to a character buffer; on failure it is
            // left unchanged.
            if (index < 0 || index >= count || !lParam) {
                result = CB_ERR;
                return true;
            }
            *reinterpret_cast<std::string*>(lParam) = ui::ToStd(combo->itemText(index));
            result = static_cast<LRESULT>(reinterpret_cast<std::string*>(lParam)->size());
            return true;
        case CB_GETLBTEXTLEN:
            result = (index < 0 || index >= count)
                         ? CB_ERR
                         : static_cast<LRESULT>(ui::ToStd(combo->itemText(index)).size());
            return true;
        case CB_GETITEMDATA:
            // Data stored as -1 looks the same as this error answer.
            result = (index < 0 || index >= count)
                         ? CB_ERR
                         : static_cast<LRESULT>(combo->itemData(index, kDataRole).toULongLong());
            return true;
        case CB_SETITEMDATA:
            if (index < 0 || index >= count) {
                result = CB_ERR;
                return true;
            }
            combo->setItemData(index, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)),
                               kDataRole);
            result = 0;
            return true;
        case CB_FINDSTRING:
        case CB_FINDSTRINGEXACT:
            result =
                FindItem(combo, index, ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""),
                         message == CB_FINDSTRINGEXACT);
            return true;
        case CB_SELECTSTRING: {
            const int found = FindItem(
                combo, index, ui::ToQString(lParam ? reinterpret_cast<const char*>(lParam) : ""), false);
            // Without a match the selection stays as it was.
            if (found != CB_ERR)
                guarded([&] { combo->setCurrentIndex(found); });
            result = found;
            return true;
        }
        case CB_GETITEMHEIGHT:
            // A negative index means the selection field. Item indexes are not told apart: one
            // stored height answers for them all.
            result = index < 0 ? (state->fieldHeight ? state->fieldHeight : combo->height() - 6)
                               : (state->itemHeight ? state->itemHeight : combo->view()->sizeHintForRow(0));
            return true;
        case CB_SETITEMHEIGHT:
            if (index < 0)
                state->fieldHeight = static_cast<int>(lParam);
            else
                state->itemHeight = static_cast<int>(lParam);
            combo->update();
            result = 0;
            return true;
        case CB_GETDROPPEDSTATE:
            result = combo->view()->isVisible() ? TRUE : FALSE;
            return true;
        case CB_SHOWDROPDOWN:
            // Both calls reach the ComboWidget overrides, so the program gets CBN_DROPDOWN and
            // CBN_CLOSEUP here too.
            if (wParam)
                combo->showPopup();
            else
                combo->hidePopup();
            result = TRUE;
            return true;
        case CB_LIMITTEXT:
            // 0 asks for the largest limit, and larger values are cut to 32767. A box without an
            // edit has nothing to limit and still answers TRUE.
            if (QLineEdit* edit = combo->lineEdit())
                edit->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(std::min<WPARAM>(wParam, 32767)));
            result = TRUE;
            return true;
        case CB_GETCOMBOBOXINFO: {
            auto* info = reinterpret_cast<COMBOBOXINFO*>(lParam);
            if (!info) {
                result = FALSE;
                return true;
            }
            // A box of 100 by 26 gives the rectangle 2, 2, 80, 24.
            const QRect field = combo->rect().adjusted(2, 2, -20, -2);
            info->rcItem =
                RECT{field.left(), field.top(), field.left() + field.width(), field.top() + field.height()};
            info->hwndCombo = hwnd;
            // Null even for an editable box, because its edit has no handle of its own.
            info->hwndItem = nullptr;
            info->hwndList = listHwnd;
            result = TRUE;
            return true;
        }
        default:
            return false;
        }
    };
}

// An owner-drawn combo box draws its frame and asks for the selection field to be drawn.
void CComboBox::OnPaint() {
    auto* combo = qobject_cast<QComboBox*>(GetWidget());
    if (!combo || !IsOwnerDrawn(GetStyle())) {
        Default();
        return;
    }
    QPainter painter(combo);
    QStyleOptionComboBox opt;
    // initFrom fills in only the general widget state, so the fields particular to combo boxes are
    // set by hand.
    opt.initFrom(combo);
    opt.editable = false;
    opt.frame = true;
    opt.currentText.clear();
    // The frame comes first, as the parent then draws the field on top of it.
    combo->style()->drawComplexControl(QStyle::CC_ComboBox, &opt, &painter, combo);
    const QRect field =
        combo->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
    CDC dc(&painter);
    const int cur = GetCurSel();
    // Lets DrawItem tell the selection field from a row of the list.
    UINT state = ODS_COMBOBOXEDIT;
    if (combo->hasFocus())
        state |= ODS_FOCUS | ODS_SELECTED;
    // Without a selection, itemID is -1 as an unsigned number and the item data is 0; DrawItem
    // must check for this before it uses the index.
    DRAWITEMSTRUCT dis{
        ODT_COMBOBOX,
        static_cast<UINT>(GetDlgCtrlID()),
        static_cast<UINT>(cur),
        ODA_DRAWENTIRE,
        state,
        m_hWnd,
        &dc,
        RECT{field.left(), field.top(), field.left() + field.width(), field.top() + field.height()},
        cur >= 0 ? GetItemData(cur) : 0};
    if (CWnd* parent = GetParent())
        parent->SendMessage(WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
}

// Does nothing by default, so an owner-drawn box that does not override it shows only its frame.
void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}

// Leaves the structure alone, which keeps the size that the delegate filled in.
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}

// Receives the two owner-draw messages back from the parent and hands them to the virtual methods;
// result is not written for them.
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, result);
}

using namespace ui::calls;

int CComboBox::AddString(const char* text) {
    return Send<int>(this, CB_ADDSTRING, 0, Text(text));
}
int CComboBox::InsertString(int index, const char* text) {
    return Send<int>(this, CB_INSERTSTRING, Index(index), Text(text));
}
// An index of 0xFFFFFFFF becomes -1 in the handler and is refused with CB_ERR.
int CComboBox::DeleteString(UINT index) {
    return Send<int>(this, CB_DELETESTRING, index);
}
void CComboBox::ResetContent() {
    SendMessage(CB_RESETCONTENT);
}
int CComboBox::GetCount() const {
    return Send<int>(this, CB_GETCOUNT);
}
int CComboBox::GetCurSel() const {
    return Send<int>(this, CB_GETCURSEL);
}
int CComboBox::SetCurSel(int index) {
    return Send<int>(this, CB_SETCURSEL, Index(index));
}
int CComboBox::GetLBText(int index, std::string& text) const {
    return Send<int>(this, CB_GETLBTEXT, Index(index), reinterpret_cast<LPARAM>(&text));
}
int CComboBox::GetLBTextLen(int index) const {
    return Send<int>(this, CB_GETLBTEXTLEN, Index(index));
}
// For a bad index the caller gets CB_ERR as an unsigned value, with all bits set.
uintptr_t CComboBox::GetItemData(int index) const {
    return Send<uintptr_t>(this, CB_GETITEMDATA, Index(index));
}
int CComboBox::SetItemData(int index, uintptr_t data) {
    return Send<int>(this, CB_SETITEMDATA, Index(index), static_cast<LPARAM>(data));
}
// Pass -1 to search from the first item.
int CComboBox::FindString(int startAfter, const char* text) const {
    return Send<int>(this, CB_FINDSTRING, Index(startAfter), Text(text));
}
int CComboBox::FindStringExact(int startAfter, const char* text) const {
    return Send<int>(this, CB_FINDSTRINGEXACT, Index(startAfter), Text(text));
}
int CComboBox::SelectString(int startAfter, const char* text) {
    return Send<int>(this, CB_SELECTSTRING, Index(startAfter), Text(text));
}
int CComboBox::GetItemHeight(int index) const {
    return Send<int>(this, CB_GETITEMHEIGHT, Index(index));
}
int CComboBox::SetItemHeight(int index, UINT height) {
    return Send<int>(this, CB_SETITEMHEIGHT, Index(index), static_cast<LPARAM>(height));
}
BOOL CComboBox::GetDroppedState() const {
    return Send<BOOL>(this, CB_GETDROPPEDSTATE);
}
void CComboBox::ShowDropDown(BOOL show) {
    SendMessage(CB_SHOWDROPDOWN, show);
}
BOOL CComboBox::LimitText(int maxChars) {
    return Send<BOOL>(this, CB_LIMITTEXT, Index(maxChars));
}
BOOL CComboBox::GetComboBoxInfo(COMBOBOXINFO* info) const {
    return Send<BOOL>(this, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info));
}
