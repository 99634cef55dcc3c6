// The connection test to a station's backup server (template 143): logs in with an address and a
// password, says whether that worked, lists the server's drives and lets the user pick one. The
// transfer client reports on its own threads; CTransferClient keeps a copy of each report that owns
// its data and posts a wake-up to the dialog, so no library thread ever waits for the window.
// CTransferClientConfig reads this station's file-transfer configuration (its server's password).
#pragma once

#include "libs/filetransfer/ferrow/VFileTransClientMain.h"
#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

inline constexpr UINT WM_TRANSFER_CLIENT_MSG = 10024;

class CTransferClientConfig {
public:
    // Reads the file into the record; a missing or short file, or a link in its place, leaves it
    // zero.
    void Read() { lanmere::ReadTransferClientInfo(m_info); }
    std::string GetPassword() const { return lanmere::TransferClientPassword(m_info); }
    // The file's path; the folders on the way are made.
    static std::filesystem::path GetConfigPath();
    const tagCFG_CLIENT_INFO& GetRecord() const { return m_info; }

private:
    tagCFG_CLIENT_INFO m_info{};
};

// One report of the transfer library, with its own copy of the data.
struct TRANSFER_REPORT {
    int32_t id = 0;
    uint32_t tag = 0;        // the thread tag of the connection that made it
    uint32_t connection = 0; // the connection's handle (param 2)
    std::vector<uint8_t> data;
};

class CTransferClient : public CVFileTransClientMain {
public:
    // Reports go to the window as WM_TRANSFER_CLIENT_MSG wake-ups; Take empties the queue.
    explicit CTransferClient(HWND owner) : m_owner(owner) {}
    // Every connection is dropped first, so no report comes after.
    ~CTransferClient() override;
    void OnReceiveMsg(CVFTMsg& msg) override;
    std::deque<TRANSFER_REPORT> Take();

private:
    HWND m_owner;
    std::mutex m_lock;
    std::deque<TRANSFER_REPORT> m_reports;
};

class CConnectionTestDlg : public CDialog {
public:
    enum { IDD = 143 };
    static constexpr int IDC_STATUS = 1001;
    static constexpr int IDC_ADDRESS = 1002;
    static constexpr int IDC_PORT = 1003;
    static constexpr int IDC_PROGRESS = 1133;
    static constexpr int IDC_DRIVES = 1710;
    static constexpr int IDC_CLOSE = 118;
    static constexpr UINT_PTR kLoginTimer = 1001;
    static constexpr UINT kLoginStepMs = 1000;
    static constexpr int kLoginSteps = 30;
    static constexpr uint32_t IDS_CONNECTING = 58072;
    static constexpr uint32_t IDS_FAILED = 58079;
    static constexpr uint32_t IDS_NO_AVI = 58080;
    static constexpr uint32_t IDS_SUCCESS = 58081;
    static constexpr uint32_t IDS_PASSWORD = 58082;
    static constexpr int kDefaultPort = 8090;
    static constexpr size_t kMaxCodecs = 100;

    explicit CConnectionTestDlg(CWnd* parent = nullptr);
    ~CConnectionTestDlg() override;

    INT_PTR DoModal(const std::string& address, const std::string& password, int aviCheck);
    using CDialog::DoModal;
    // "X:" of the drive chosen when the dialog closed, else empty.
    std::string GetSelectedDrive() const { return m_strChosen; }
    const std::string& GetServerVersion() const { return m_strServerVersion; }
    size_t GetCodecCount() const { return m_codecs.size(); }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override {}     // Enter does not close it
    void OnCancel() override {} // nor Escape or the close box
    void OnTimer(UINT_PTR id) override;

private:
    LRESULT OnTransferReport(WPARAM, LPARAM);
    void Handle(const TRANSFER_REPORT& report);
    void Send(int32_t id);
    void FillDriveList(const std::vector<uint8_t>& data);
    void OnClose() override;
    void SetStatus(uint32_t text);
    void DropClient();

    std::string m_strAddress;
    std::string m_strPassword;
    int m_nAviCheck = 0;
    uint32_t m_nTag = 0;
    uint32_t m_nConnection = 0;
    int m_nProgress = 0;
    std::string m_strServerVersion;
    std::vector<std::string> m_codecs;
    std::string m_strChosen;
    CImageList m_images;
    CComboBoxEx m_drives;
    std::unique_ptr<CTransferClient> m_pClient;
};
