// The small dialog that names a new favorite. Its OK fills one favorite record from the sites
// connected at that moment: each connected slot's site record, selected cameras and mosaic cells,
// with the current and the highest slot.
#pragma once

#include "platform/ui/Dialog.h"
#include "source/center/connect/FavoritesFile.h"

#include <string>

class CFavoriteNameDlg : public CDialog {
public:
    enum { IDD = 164 };
    static constexpr int IDC_NAME = 1011;
    static constexpr int IDC_NAME_LABEL = 1290;
    static constexpr UINT IDS_NAME_LABEL = 65056; // "Favorites &Name"
    static constexpr UINT IDS_OK = 64659;
    static constexpr UINT IDS_CANCEL = 64660;
    static constexpr const char* kNothingToAdd = "Can't add current setting";

    explicit CFavoriteNameDlg(CWnd* parent = nullptr);

    // Fills the record with the name and the connected sites; the number of site entries filled
    // (0 for an empty name). Names longer than the field's 127 characters are cut.
    static int FillRecord(const std::string& name, tagFAVORITE_RECORD& record);
    // The record OK filled.
    const tagFAVORITE_RECORD& GetRecord() const { return m_record; }

protected:
    BOOL OnInitDialog() override;
    // With at least one site the dialog ends with IDOK; otherwise it says so and ends with
    // IDCANCEL.
    void OnOK() override;

private:
    tagFAVORITE_RECORD m_record{};
};
