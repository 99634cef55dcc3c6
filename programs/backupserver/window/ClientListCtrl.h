// CClientListCtrl, the backup server's list of clients: one row per logged-in session with its
// client text, backup title, the file being uploaded (or the AVI file being made) and the
// upload's progress ("received/total", or the export's "nn.nn %"). Rows are found by the
// beginning of their client text: while data flows a session knows itself by its bare address.
// Used on the UI thread only.
#pragma once

#include "platform/ui/ListCtrl.h"
#include "programs/backupserver/SessionRow.h"

#include <string>

class CClientListCtrl : public CListCtrl {
public:
    enum Column { kClientColumn, kTitleColumn, kFileColumn, kProgressColumn };

    // Grid lines, full-row selection and the four columns (the window's template makes the list
    // a report that always shows its selection).
    void InitColumns();

    // Appends a row: client text, title, current file and "received/total".
    void AddSession(const SessionRow& row);
    // The first row whose client text begins with the row's gets its file and "received/total":
    // 0, or -1 when there is no such row.
    int UpdateUpload(const SessionRow& row);
    // The same with the export's progress, "%.2f %%".
    int UpdateAviProgress(const SessionRow& row);
    // Deletes the first row whose client text begins with the text; nothing for an empty text.
    void RemoveSession(const std::string& clientText);

    // The first row whose client text begins with the text, or -1.
    int FindSession(const std::string& clientText) const;

private:
    int UpdateRow(const SessionRow& row, const std::string& progress);
};
