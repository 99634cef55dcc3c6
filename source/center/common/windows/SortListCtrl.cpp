/*
 * Sorts rows through the list control's SortItems, whose comparison callback works from item data,
 * and paints the rows. A header click or SortColumn stores the column and direction; Sort then
 * swaps each row's item data for a record, and Compare unpacks the type and direction and hands
 * the two texts to CompareCells. Column types and the reference time are read when a sort starts,
 * so changing them leaves the present order alone until the next one. The painted highlight
 * depends on the focus, so the focus handlers invalidate the rows whose look changes with it.
 */
#include "source/center/common/windows/SortListCtrl.h"

#include "platform/ui/DC.h"
#include "platform/ui/ImageList.h"

#include <QStringList>

#include <cctype>
#include <cstdlib>
#include <iterator>

namespace {

// The limit SetColumnTypes checks against; a new type with a higher value must raise it, or arrays
// that use the type are rejected.
constexpr unsigned char kHighestType = SORT_TIMEOFDAY;

int Sign(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// Date and time forms the cells are read in, as the user's locale writes them.
const char* const kDateTimeForms[] = {
    "yyyy/M/d H:mm:ss", "yyyy/M/d H:mm",       "yyyy/M/d",         "yyyy-M-d H:mm:ss", "yyyy-M-d H:mm",
    "yyyy-M-d",         "M/d/yyyy h:mm:ss AP", "M/d/yyyy h:mm AP", "M/d/yyyy H:mm:ss", "M/d/yyyy H:mm",
    "M/d/yyyy",         "h:mm:ss AP",          "h:mm AP",          "H:mm:ss",          "H:mm",
};
// A time without a date stands on the day the date values count from.
const QDate kTimeOnlyDate(1899, 12, 30);

// Takes the first form in table order that fits the whole trimmed text, and answers an invalid
// value when none does. "8:05 PM" fits "h:mm AP" and becomes 1899-12-30 20:05.
QDateTime ParseDateTime(const std::string& text) {
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
    for (const char* form : kDateTimeForms) {
        QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(form));
        if (dt.isValid()) {
            // Qt fills in a default date of its own for a form without one. Replacing it puts
            // dateless cells on one common day, so that they differ by time alone.
            if (!QString::fromLatin1(form).contains('y'))
                dt.setDate(kTimeOnlyDate);
            return dt;
        }
        const QTime t = QTime::fromString(s, QString::fromLatin1(form));
        if (t.isValid() && !QString::fromLatin1(form).contains('y'))
            return QDateTime(kTimeOnlyDate, t);
    }
    return {};
}

// Orders by byte value, so "Zebra" comes before "apple" ('Z' is 90, 'a' is 97).
int CompareText(const std::string& a, const std::string& b) {
    return Sign(a.compare(b));
}

int CompareTextNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // tolower is undefined for negative values other than EOF, hence the casts for bytes above
        // 127.
        const int ca = std::tolower(static_cast<unsigned char>(a[i])),
                  cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // With equal starts the shorter text goes first: "Ab" before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Reads the leading number, so "9" goes before "10", which text order would reverse. A cell
// without a leading number counts as 0.
int CompareInteger(const std::string& a, const std::string& b) {
    return Sign(std::atoi(a.c_str()) - std::atoi(b.c_str()));
}

// A pair with an unreadable cell, such as an empty one, answers 0.
int CompareDateTime(const std::string& a, const std::string& b) {
    const QDateTime da = ParseDateTime(a), db = ParseDateTime(b);
    if (!da.isValid() || !db.isValid())
        return 0;
    return da < db ? -1 : 1;
}

int CompareDecimal(const std::string& a, const std::string& b) {
    return std::atof(b.c_str()) > std::atof(a.c_str()) ? -1 : 1;
}

// With a reference of 18:00, "23:00" stays on the reference's day while "2:00" moves to the next,
// so 23:00 sorts before 2:00. Without a valid reference the parsed values are compared as they
// are, dates included.
int CompareTimeOfDay(const std::string& a, const std::string& b, const QDateTime& reference) {
    QDateTime da = ParseDateTime(a), db = ParseDateTime(b);
    if (!da.isValid() || !db.isValid())
        return 0;
    if (reference.isValid()) {
        // Times are compared on the reference's day; one before the reference belongs to the next.
        da = QDateTime(reference.date(), da.time());
        db = QDateTime(reference.date(), db.time());
        if (da < reference)
            da = da.addDays(1);
        if (db < reference)
            db = db.addDays(1);
    }
    return da < db ? -1 : 1;
}

} // namespace

CSortListCtrl::CSortListCtrl() {
    // A click on a header with the left button sorts by that column.
    MapNotify(HDN_ITEMCLICK, 0, [this](NMHDR* hdr, LRESULT* result) {
        *result = 0;
        const auto* header = reinterpret_cast<NMHEADER*>(hdr);
        // Clicks do nothing until EnableSort turns sorting on; iButton is 0 for the left button.
        if (!m_bSortEnabled || header->iButton != 0)
            return;
        // Clicking the sorted column again reverses it, and another column starts ascending. This
        // must run before the new column is stored, since it compares with the old one.
        m_bAscending = header->iItem == m_nSortColumn ? !m_bAscending : TRUE;
        m_nSortColumn = header->iItem;
        Sort();
    });
}

CSortListCtrl::~CSortListCtrl() = default;

void CSortListCtrl::PreSubclassWindow() {
    CListCtrl::PreSubclassWindow();
    // The header is null when the list has none; the second test keeps m_header from being
    // attached to its own window again.
    if (CHeaderCtrl* header = GetHeaderCtrl(); header && header != &m_header)
        m_header.SubclassWindow(header->m_hWnd);
}

// Governs header clicks only; SortColumn sorts whatever this setting is.
BOOL CSortListCtrl::EnableSort(BOOL enable) {
    return std::exchange(m_bSortEnabled, enable);
}

BOOL CSortListCtrl::SetColumnTypes(const unsigned char* types, int count) {
    // Cleared before the checks, so a rejected array leaves every column to be compared as text.
    m_columnTypes.clear();
    if (!types || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
        if (types[i] > kHighestType)
            return FALSE;
    m_columnTypes.assign(types, types + count);
    return TRUE;
}

// Column and direction are kept even for an empty list, so a later header click on the same column
// reverses the direction given here.
void CSortListCtrl::SortColumn(int column, BOOL ascending) {
    m_nSortColumn = column;
    m_bAscending = ascending;
    if (GetItemCount() > 0)
        Sort();
}

int CSortListCtrl::CompareCells(unsigned char type, const std::string& a, const std::string& b,
                                const QDateTime& reference) {
    switch (type) {
    case SORT_TEXT_NOCASE:
        return CompareTextNoCase(a, b);
    case SORT_INTEGER:
        return CompareInteger(a, b);
    case SORT_DATETIME:
        return CompareDateTime(a, b);
    case SORT_NONE:
        return 0;
    case SORT_DECIMAL:
        return CompareDecimal(a, b);
    case SORT_TIMEOFDAY:
        return CompareTimeOfDay(a, b, reference);
    default: // text, and columns without a type
        return CompareText(a, b);
    }
}

// Undoes the packing done in Sort. Descending order negates the result, so a 0 stays 0 either way.
int CSortListCtrl::Compare(LPARAM a, LPARAM b, LPARAM sortParam) {
    const auto* ra = reinterpret_cast<const SortRecord*>(a);
    const auto* rb = reinterpret_cast<const SortRecord*>(b);
    const auto type = static_cast<unsigned char>((sortParam >> 8) & 0xFF);
    const int direction = (sortParam & 0xFF) ? 1 : -1;
    return CompareCells(type, ra->text, rb->text, ra->reference) * direction;
}

// Each row's item data is replaced by a record with the sort column's text for the time of the
// sort, then given back.
void CSortListCtrl::Sort() {
    if (m_nSortColumn < 0)
        return;
    const int rows = GetItemCount();
    std::vector<SortRecord*> records;
    records.reserve(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        // The cell text is fetched once per row here, so the comparisons need not ask the list for
        // it.
        auto* record = new SortRecord{GetItemData(i), GetItemText(i, m_nSortColumn), m_timeReference};
        records.push_back(record);
        SetItemData(i, reinterpret_cast<uintptr_t>(record));
    }
    // Columns past the end of the type array get 0xFF, which CompareCells treats as text.
    const unsigned char type = m_nSortColumn < static_cast<int>(m_columnTypes.size())
                                   ? m_columnTypes[static_cast<size_t>(m_nSortColumn)]
                                   : 0xFF;
    // The type sits in bits 8 to 15 and the direction in the low byte: ascending integers (type 2)
    // give 0x201.
    const LPARAM param = (static_cast<LPARAM>(type) << 8) | (m_bAscending ? 1 : 0);
    SortItems(&CSortListCtrl::Compare, static_cast<uintptr_t>(param));
    for (int i = 0; i < rows; ++i) {
        // Rows have moved, so the record must come from the row itself; records[i] may belong to
        // another row by now.
        auto* record = reinterpret_cast<SortRecord*>(GetItemData(i));
        SetItemData(i, record->oldData);
    }
    for (SortRecord* record : records)
        delete record;
}

void CSortListCtrl::OnLButtonDown(UINT flags, CPoint point) {
    UINT hit = 0;
    const int row = HitTest(point, &hit);
    if (row >= 0 && (hit & LVHT_ONITEMSTATEICON)) {
        // The state image index is held from bit 12 up, hence the shift. Image 1 becomes 2, and
        // any other image becomes 1.
        const UINT image = (GetItemState(row, LVIS_STATEIMAGEMASK) & LVIS_STATEIMAGEMASK) >> 12;
        SetItemState(row, INDEXTOSTATEIMAGEMASK(image == 1 ? 2 : 1), LVIS_STATEIMAGEMASK);
    }
    CListCtrl::OnLButtonDown(flags, point);
}

void CSortListCtrl::RedrawForFocus(CWnd* other) {
    // Focus moving to or from one of the list's own windows changes nothing.
    for (CWnd* w = other; w; w = w->GetParent())
        if (w == this)
            return;
    if ((GetStyle() & LVS_TYPEMASK) != LVS_REPORT)
        return;
    CRect r;
    // The focus rectangle is drawn only while the list has the focus, so this row changes in
    // either direction.
    const int focused = GetNextItem(-1, LVNI_FOCUSED);
    if (focused >= 0 && GetItemRect(focused, &r, LVIR_BOUNDS))
        InvalidateRect(&r, FALSE);
    // With this style DrawItem highlights selected rows regardless of focus, so they need no
    // repaint.
    if (GetStyle() & LVS_SHOWSELALWAYS)
        return;
    for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0; i = GetNextItem(i, LVNI_SELECTED))
        if (GetItemRect(i, &r, LVIR_BOUNDS))
            InvalidateRect(&r, FALSE);
}

void CSortListCtrl::OnSetFocus(CWnd* oldWnd) {
    CListCtrl::OnSetFocus(oldWnd);
    RedrawForFocus(oldWnd);
}

void CSortListCtrl::OnKillFocus(CWnd* newWnd) {
    CListCtrl::OnKillFocus(newWnd);
    RedrawForFocus(newWnd);
}

void CSortListCtrl::DrawItem(LPDRAWITEMSTRUCT dis) {
    CDC* dc = dis->pDC;
    if (!dc)
        return;
    const int item = static_cast<int>(dis->itemID);
    const UINT state = GetItemState(item, LVIS_DROPHILITED | LVIS_SELECTED | LVIS_FOCUSED |
                                              LVIS_STATEIMAGEMASK | LVIS_OVERLAYMASK);
    LVITEM lvi{LVIF_IMAGE, item, 0, 0, 0, nullptr, 0, -1, 0};
    GetItem(&lvi);
    const bool hasFocus = CWnd::GetFocus() == this;
    const bool highlight = (state & LVIS_DROPHILITED) ||
                           ((state & LVIS_SELECTED) && (hasFocus || (GetStyle() & LVS_SHOWSELALWAYS)));
    CRect bounds, label, icon;
    GetItemRect(item, &bounds, LVIR_BOUNDS);
    GetItemRect(item, &label, LVIR_LABEL);
    GetItemRect(item, &icon, LVIR_ICON);
    CRect col(bounds);
    CFont* oldFont = dc->SelectObject(GetFont());
    // Two space widths serve as the padding unit for the label and the other cells.
    const int offset = dc->GetTextExtent(" ").cx * 2;
    const std::string first = GetItemText(item, 0);
    CRect area(label);
    // The highlight hugs the text: with the label at 20, text 50 wide and an offset of 8 it ends
    // at 78, or at the label's edge if that comes first.
    if (m_nHighlight == 0) {
        const int end = label.left + dc->GetTextExtent(first).cx + offset;
        if (end < label.right)
            area.right = end;
    }
    if (highlight) {
        dc->SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
        dc->SetBkColor(GetSysColor(COLOR_HIGHLIGHT));
        dc->FillSolidRect(&area, GetSysColor(COLOR_HIGHLIGHT));
    } else {
        dc->FillSolidRect(&area, GetSysColor(COLOR_WINDOW));
    }
    dc->SetBkMode(TRANSPARENT);
    col.right = col.left + GetColumnWidth(0);
    // Keeps the state image and icon from spilling into the second column when the first is
    // narrow.
    dc->IntersectClipRect(&col);
    // State image indexes count from 1 and 0 means none, while the image list counts from 0, hence
    // the subtraction.
    if ((state & LVIS_STATEIMAGEMASK) != 0)
        if (CImageList* images = GetImageList(LVSIL_STATE))
            images->Draw(dc, static_cast<int>((state & LVIS_STATEIMAGEMASK) >> 12) - 1, col.TopLeft(),
                         ILD_TRANSPARENT);
    if (CImageList* images = GetImageList(LVSIL_SMALL))
        images->Draw(dc, lvi.iImage, icon.TopLeft(),
                     (highlight ? ILD_BLEND50 : 0u) | ILD_TRANSPARENT | (state & LVIS_OVERLAYMASK));
    dc->SelectClipRgn(nullptr);
    CRect text(label);
    text.left += offset / 2;
    text.right -= offset;
    dc->DrawText(first, &text, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
    // The other columns in the window's colours.
    dc->SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc->SetBkColor(GetSysColor(COLOR_WINDOW));
    CHeaderCtrl* header = GetHeaderCtrl();
    const int columns = header ? header->GetItemCount() : 1;
    for (int c = 1; c < columns; ++c) {
        col.left = col.right;
        col.right += GetColumnWidth(c);
        // Filled before the empty-cell test, so that an empty cell still loses its old contents.
        dc->FillSolidRect(&col, GetSysColor(COLOR_WINDOW));
        const std::string cell = GetItemText(item, c);
        if (cell.empty())
            continue;
        LVCOLUMN info{LVCF_FMT, 0, 0, nullptr, 0, 0};
        GetColumn(c, &info);
        const UINT justify = (info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? DT_RIGHT
                             : (info.fmt & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER
                                                                                : DT_LEFT;
        CRect cellText(col);
        cellText.left += offset;
        cellText.right -= offset;
        dc->DrawText(cell, &cellText, justify | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER | DT_END_ELLIPSIS);
    }
    // Drawn after the fills, which would otherwise paint over it.
    if ((state & LVIS_FOCUSED) && hasFocus)
        dc->DrawFocusRect(&area);
    dc->SelectObject(oldFont);
}
