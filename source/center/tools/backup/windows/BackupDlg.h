// The immediate backup dialog (template 279): the kind of backup (a still, a copy of a recorded
// period, an AVI export), the period, the drive, the job's options, the cameras and, for AVI, the
// compressor and the caption. OK fills the job record it holds; the caller runs the job.
#pragma once

#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "platform/disc/DiscDrive.h"
#include "platform/setupfiles/BackupRecords.h"
#include "platform/ui/ComboBoxEx.h"
#include "platform/ui/DateTimeCtrl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ImageList.h"
#include "source/center/tools/backup/BackupRules.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CBackupDlg : public CDialog {
public:
    enum { IDD = 279 };
    static constexpr int IDC_KIND_STILL = 1093;
    static constexpr int IDC_KIND_COPY = 1702;
    static constexpr int IDC_KIND_AVI = 1760;
    static constexpr int IDC_START_DATE = 1171;
    static constexpr int IDC_START_TIME = 1170;
    static constexpr int IDC_END_DATE = 1173;
    static constexpr int IDC_END_TIME = 1172;
    static constexpr int IDC_DRIVES = 1177;
    static constexpr int IDC_AVI_PATH = 1011;
    static constexpr int IDC_SELECT_MEDIA = 1281;
    static constexpr int IDC_FORMAT_CD = 1604;
    static constexpr int IDC_EJECT_CD = 1799;
    static constexpr int IDC_OVERWRITE = 1002;
    static constexpr int IDC_PRIORITY = 1132;
    static constexpr int IDC_PART_LENGTH = 1717;
    static constexpr int IDC_CAMERA_GROUP = 1685;
    static constexpr int IDC_CAMERA_FIRST = 1769; // 16 boxes
    static constexpr int IDC_CAMERA_ALL = 1788;
    static constexpr int IDC_COMPRESSOR_LABEL = 1786;
    static constexpr int IDC_COMPRESSOR = 1785;
    static constexpr int IDC_CAPTION = 1787;
    static constexpr int IDC_POSITION = 1789;
    static constexpr int IDC_OK_REDUCED = 3;
    static constexpr int IDC_CANCEL_REDUCED = 4;
    static constexpr int IDC_MARK_REDUCED = 1246;
    static constexpr int IDC_MARK_FULL = 1247;
    static constexpr UINT ID_COMPRESSOR_FIRST = 15120;
    static constexpr UINT ID_CAPTION_FIRST = 19216;  // "No use", then the five templates
    static constexpr UINT ID_POSITION_FIRST = 19344; // + position 2 .. 10
    static constexpr uint32_t IDS_NO_COMPRESSOR = 64703;
    static constexpr int kCameras = 16;

    // Kinds and their bits in the allowed set.
    static constexpr int kStill = 0;
    static constexpr int kCopy = 1;
    static constexpr int kAvi = 2;

    CBackupDlg(const TIME_ZONE_INFORMATION* zone, const SYSTEMTIME& initial, CWnd* parent = nullptr);

    // Inputs, given before DoModal.
    bool SetCameraNames(const std::vector<std::string>& names);
    void SetDizudeSite(int remote) { m_nRemote = remote; }
    void SetServerAviOption(uint8_t on) { m_byServerAvi = on; }
    // The connected site's version (gates the layout) and its id; the data's id for local data.
    void SetSiteVersion(std::string version) { m_strSiteVersion = std::move(version); }
    void SetSiteSuid(const GUID& suid) { m_suid = suid; }
    // Bit n: camera n + 1 is in use at the site and allowed to the user (all set when unknown).
    void SetUsableCameras(uint16_t mask) { m_wUsableCameras = mask; }
    // The compressors offered for AVI (names of the compressor table); by default the table's list.
    void SetCompressors(std::vector<std::string> names);

    INT_PTR DoModal(int allowedKinds);
    using CDialog::DoModal;

    // Results.
    int GetBackupType() const { return m_nKind; }
    char GetDriveLetter() const { return m_Schedule.Media[0].szDrive[0]; }
    POINT GetCaptionOffset() const { return POINT{0, 0}; }
    int GetCaptionPosition() const { return m_nCaptionPosition; }
    std::string GetCaptionFormat() const { return m_strCaptionFormat; }
    // The password of this station's backup server (at most 8 characters); read, when given, tells
    // how its file was read.
    std::string ReadTransferClientInfo(lanmere::ClientInfoRead* read = nullptr);
    bool IsFullLayout() const { return m_bFullLayout; }
    const tagAVI_DESTINATION& GetAviDestination() const { return m_AviDest; }

    BACKUP_SCHEDULE3 m_Schedule{};

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

private:
    void SetBackupType(int kind);
    void EnableTimeControls(bool on);
    void EnableAviControls(bool on);
    void UpdateControls();
    void FillMediaList();
    void FillCompressorList();
    void SetFullLayout(bool full);
    void OnDriveChanged();
    void OnPartLengthChanged();
    void OnAll();
    void OnTimeLeft();
    void OnSelectMedia();
    // The CD tools: blank or eject the disc in the burner of the chosen CD-ROM drive.
    void OnFormatCd();
    void OnEjectCd();
    char CdDriveLetter();
    void RunDiscTool(plat::disc::DiscResult (*tool)(const std::string& device));
    void ShowAviPath();
    void PopCompressorMenu();
    void PopCaptionMenu();
    void PopPositionMenu();
    void OnCompressor(UINT id);
    void OnCaption(UINT id);
    void OnPosition(UINT id);
    SYSTEMTIME ReadPicker(int dateId, int timeId) const;
    void WritePicker(int dateId, int timeId, const SYSTEMTIME& t);
    bool IsLocalAviExport() const;
    uint32_t CheckedCameras() const;

    const TIME_ZONE_INFORMATION* m_pZone;
    SYSTEMTIME m_initial;
    uint8_t m_byServerAvi = 0;
    int m_nRemote = 0;
    std::string m_strSiteVersion;
    GUID m_suid{};
    uint16_t m_wUsableCameras = 0xFFFF;
    tagAVI_DESTINATION m_AviDest{};
    CImageList m_images;
    CComboBoxEx m_drives;
    CDateTimeCtrl m_startDate, m_startTime, m_endDate, m_endTime;
    int m_nAllowed = 0;
    int m_nKind = -1;
    char m_szPassword[9] = {};
    std::vector<std::string> m_compressors;
    bool m_bCompressorsGiven = false;
    int m_nCompressor = -1;
    int m_nCaption = 1; // 0 "No use", 1..5 the templates
    int m_nCaptionPosition = 2;
    std::string m_strCaptionFormat;
    std::vector<std::string> m_cameraNames;
    int m_nPartChoice = 0;
    std::string m_strPartChoice;
    bool m_bFullLayout = true;
};
