#include "programs/backupserver/window/ClientListCtrl.h"

#include <cstdio>

namespace {

struct ColumnDef {
    const char* heading;
    int width; // pixels
};
constexpr ColumnDef kColumns[] = {
    {"Client information", 120},
    {"Backup title", 120},
    {"Upload file name", 489},
    {"Upload progress rate", 140},
};

std::string SizeProgress(const SessionRow& row) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", row.receivedSize, row.totalSize);
    return text;
}

std::string AviProgress(const SessionRow& row) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2f %%", static_cast<double>(row.aviProgress));
    return text;
}

} // namespace

void CClientListCtrl::InitColumns() {
    SetExtendedStyle(GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    int column = 0;
    for (const ColumnDef& def : kColumns) {
        InsertColumn(column, def.heading, LVCFMT_LEFT, def.width);
        ++column;
    }
}

void CClientListCtrl::AddSession(const SessionRow& row) {
    const int item = InsertItem(GetItemCount(), row.clientText.c_str());
    if (item < 0)
        return;
    SetItemText(item, kTitleColumn, row.title.c_str());
    SetItemText(item, kFileColumn, row.currentFile.c_str());
    SetItemText(item, kProgressColumn, SizeProgress(row).c_str());
}

int CClientListCtrl::UpdateUpload(const SessionRow& row) {
    return UpdateRow(row, SizeProgress(row));
}

int CClientListCtrl::UpdateAviProgress(const SessionRow& row) {
    return UpdateRow(row, AviProgress(row));
}

void CClientListCtrl::RemoveSession(const std::string& clientText) {
    if (clientText.empty())
        return;
    if (const int item = FindSession(clientText); item >= 0)
        DeleteItem(item);
}

int CClientListCtrl::FindSession(const std::string& clientText) const {
    const int count = GetItemCount();
    for (int item = 0; item < count; ++item)
        if (GetItemText(item, kClientColumn).starts_with(clientText))
            return item;
    return -1;
}

int CClientListCtrl::UpdateRow(const SessionRow& row, const std::string& progress) {
    const int item = FindSession(row.clientText);
    if (item < 0)
        return -1;
    SetItemText(item, kFileColumn, row.currentFile.c_str());
    SetItemText(item, kProgressColumn, progress.c_str());
    return 0;
}
