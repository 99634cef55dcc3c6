// The text-data database download dialog (template 161): the databases the current site offers
// for one kind beside those already on the station; "===>" fetches the chosen one into the
// text-data folder, "Delete All" removes the station's copies. Names and the text-data id that
// come from the site are taken only as plain names.
#pragma once

#include "platform/ui/Dialog.h"
#include "platform/ui/ListBox.h"
#include "source/center/common/SiteHandle.h"
#include "source/center/common/windows/DownloadProgressDlg.h"
#include "source/center/session/SessionUse.h"
#include "source/center/tools/QtxTextData.h"

#include <functional>
#include <string>

class CDatabaseDownloadDlg : public CDialog, public CDownloadNotifyOwner {
public:
    enum { IDD = 161 };
    // Sent to the parent with the fetch's state (0 started, 1 ended): the main window holds its
    // user check while a database comes down.
    static constexpr UINT WM_DOWNLOAD_STATE = 3029;
    static constexpr int IDC_SERVER_LIST = 1253;
    static constexpr int IDC_LOCAL_LIST = 1255;
    static constexpr int IDC_DOWNLOAD = 1256;
    static constexpr int IDC_DELETE_ALL = 1257;
    static constexpr int IDC_SERVER_LABEL = 3160;
    static constexpr int IDC_LOCAL_LABEL = 3161;
    static constexpr UINT_PTR kListTimer = 2433;
    static constexpr UINT kListTimerMs = 100;
    static constexpr UINT_PTR kDownloadTimer = 2434;
    static constexpr UINT kDownloadTimerMs = 1;
    static constexpr UINT IDS_CONNECTION_FAILED = 65341;
    static constexpr UINT IDS_INSTALL_ON_SERVER = 9580;
    static constexpr UINT IDS_DOWNLOAD_FAILED = 9581;
    static constexpr UINT IDS_QTX_ID_MISSING = 9582;

    // Works on site's session, which the opener hands it.
    explicit CDatabaseDownloadDlg(const SiteHandle& site, CWnd* parent = nullptr);

    // The kind the opener sets before DoModal (1, 3 or 4 from the search panel).
    int m_nKind = 0;
    // The first non-empty text-data id goes to the main window (SaveQtxSiteId).
    std::function<void(const std::string&)> m_saveQtxId;

    CListBox& GetServerList() { return m_listServer; }
    CListBox& GetLocalList() { return m_listLocal; }
    bool ServerHasDatabases() const { return m_bServerHas; }
    bool IsBusy() const { return m_bBusy; }

    // The fetch window's notice, passed on to the parent as message 3029.
    void NotifyDownloadState(int value) override;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Enter and Esc do nothing: Close and the close box end the dialog.
    void OnOK() override {}
    void OnCancel() override {}
    void OnClose() override;
    void OnDownload();
    void OnDeleteAll();
    void OnCloseButton();

private:
    // The dialog's site session while it is open and connected, else null.
    CServiceManager* ConnectedSession() const;
    void RefreshLists();
    void FillLocalList();
    void Download();
    // The kind's local folder for the site's id; empty (and the id's message shown) without one.
    std::string LocalFolder();

    CListBox m_listServer;
    CListBox m_listLocal;
    bool m_bServerHas = false;
    bool m_bBusy = false;
    bool m_bIdSaved = false;
    // The current site's session when the dialog was made: the dialog ends when it closes.
    CSessionUse m_sessionUse;
};
