// A report list that sorts its rows by a column when the user clicks the column's header,
// comparing cells by the column's type (text, text ignoring case, integer, date and time, no
// order, decimal number, time of day). It draws its rows itself when owner-drawn, toggles
// check-box state images on a click, and keeps the selection highlight in step with the focus.
#pragma once

#include "platform/ui/HeaderCtrl.h"
#include "platform/ui/ListCtrl.h"

#include <QDateTime>

#include <vector>

// Column types.
inline constexpr unsigned char SORT_TEXT = 0;
inline constexpr unsigned char SORT_TEXT_NOCASE = 1;
inline constexpr unsigned char SORT_INTEGER = 2;
inline constexpr unsigned char SORT_DATETIME = 3;
inline constexpr unsigned char SORT_NONE = 4;
inline constexpr unsigned char SORT_DECIMAL = 5;
inline constexpr unsigned char SORT_TIMEOFDAY = 6;

class CSortListCtrl : public CListCtrl {
public:
    CSortListCtrl();
    ~CSortListCtrl() override;

    // Answers the previous setting.
    BOOL EnableSort(BOOL enable);
    // Replaces the column types by a copy; a value above 6 anywhere rejects the whole array,
    // leaving no column types, and answers false.
    BOOL SetColumnTypes(const unsigned char* types, int count);
    // Sorts by the column when the list has rows.
    void SortColumn(int column, BOOL ascending);
    // Time-of-day columns count a time before this one as the next day's (invalid: no such turn).
    void SetReferenceTime(const QDateTime& time) { m_timeReference = time; }
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsAscending() const { return m_bAscending; }

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

    // Compares two cell texts by a column type (the sort's comparison, without the direction).
    static int CompareCells(unsigned char type, const std::string& a, const std::string& b,
                            const QDateTime& reference);

protected:
    void PreSubclassWindow() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnSetFocus(CWnd* oldWnd) override;
    void OnKillFocus(CWnd* newWnd) override;

private:
    struct SortRecord {
        uintptr_t oldData;
        std::string text;
        QDateTime reference;
    };
    static int Compare(LPARAM a, LPARAM b, LPARAM sortParam);
    void Sort();
    void RedrawForFocus(CWnd* other);

    int m_nHighlight = 0; // 0: the first column's label only
    BOOL m_bSortEnabled = FALSE;
    std::vector<unsigned char> m_columnTypes;
    QDateTime m_timeReference;
    int m_nSortColumn = -1;
    BOOL m_bAscending = TRUE;
    CHeaderCtrl m_header;
};
