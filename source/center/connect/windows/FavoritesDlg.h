// The favorites dialog of the Favorites command: lists the saved favorites by number and name,
// saves the current connections as a new favorite, deletes one, and connects one (every open site
// closed, the favorite's sites connected in turn with their cameras, its current slot made current
// and, when asked, the current-screen mosaic switched on). Data\Favorites.dat is written only by
// Close; Escape drops the changes of the visit.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ListCtrl.h"
#include "source/center/connect/FavoritesFile.h"

#include <filesystem>

// What the dialog asks of the main window.
class CFavoritesHost {
public:
    virtual ~CFavoritesHost() = default;
    virtual bool IsCurrentScreenOn() = 0;
    // The Current screen command: switches the mosaic on or off.
    virtual void ClickCurrentScreen() = 0;
    // Makes the slot current (session, store, index); false when it holds no session.
    virtual bool MakeSlotCurrent(int slot) = 0;
    // Disconnects the current site without asking.
    virtual void DisconnectWithoutPrompt() = 0;
    // Connects the site as the Connect command does with a record given; true when connected.
    virtual bool ConnectPresetSite(const CSiteInfo& site) = 0;
    // Latches or releases a camera button of the current site (0-15) and applies it.
    virtual void SetCameraButton(bool on, int camera) = 0;
};

class CFavoritesDlg : public CDialog {
public:
    enum { IDD = 1018 };
    static constexpr int IDC_LIST_LABEL = 1284;
    static constexpr int IDC_LIST = 1285;
    static constexpr int IDC_SAVE_CURRENT = 1286;
    static constexpr int IDC_CONNECT = 1287;
    static constexpr int IDC_DELETE = 1288;
    static constexpr int IDC_SHOW_AFTER = 1291;
    static constexpr const char* kDuplicateName = "Do not use exist favorites name.";
    // OK could not write the favorites file.
    static constexpr UINT IDS_NOT_SAVED = 27627;

    CFavoritesDlg(CFavoritesHost& host, CWnd* parent = nullptr);
    // Another file than Data\Favorites.dat of the working folder.
    void SetPath(std::filesystem::path path) { m_path = std::move(path); }

    int GetSelectedNumber() const { return m_nSelected; }
    const CFavoritesFile& GetFavorites() const { return m_file; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    // Close: writes the file, then ends.
    void OnOK() override;

    void OnListClick(NMHDR* header, LRESULT* result);
    void OnShowAfter();
    void OnSaveCurrent();
    void OnConnect();
    void OnDelete();

private:
    void FillList();
    void EnableEntryButtons(bool enable);

    CFavoritesHost& m_host;
    std::filesystem::path m_path;
    CFavoritesFile m_file;
    CListCtrl m_list;
    int m_nSelected = -1; // 1-based number of the selected favorite, -1 none
};
