#include "source/center/tools/windows/StillCommand.h"

#include "platform/base/FileWrite.h"
#include "platform/imaging/ImageExport.h"
#include "platform/strings/ResString.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/PrintTexts.h"
#include "platform/videodb/VUtil.h"
#include "source/center/common/AppUtil.h"
#include "source/center/playback/RecordedPeriods.h"
#include "source/center/session/DizudeFileTransfer.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SessionWaits.h"
#include "source/center/tools/BackupRefusal.h"
#include "source/center/tools/StillSave.h"
#include "source/center/tools/backup/DiscBackup.h"
#include "source/center/tools/backup/SiteBackupWatch.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// Where a saved still went, that it could not be written, and the file a print went to.
constexpr uint32_t IDS_STILL_SAVED = 27274;
constexpr uint32_t IDS_STILL_NOT_SAVED = 27275;
constexpr uint32_t IDS_PRINTED_TO_FILE = 27276;

// Why Print printed nothing.
constexpr uint32_t IDS_PRINT_WHILE_PLAYING = 27624;
constexpr uint32_t IDS_PRINT_NO_CELL = 27625;
constexpr uint32_t IDS_PRINT_NO_PICTURE = 27626;

// A still saved on a CD-ROM drive goes on to its disc, written while the window keeps its loop
// turning; a failed write is told and the still stays in the drive's folder.
void WriteStillToDisc(CStillHost& host, char drive) {
    if (!backup::IsDiscDrive(drive))
        return;
    plat::disc::DiscResult result = plat::disc::DiscResult::kOk;
    host.RunSessionCall([&] { result = backup::WriteDriveToDisc(drive); });
    const std::string text = backup::DiscWriteFailureText(result);
    if (!text.empty())
        ::MessageBox(nullptr, text, nullptr, MB_OK | MB_ICONERROR);
}

// A 720-pixel-wide picture is saved and printed 680 wide, its pixels made square.
int StillWidth(int width) {
    return width == 720 ? 680 : width;
}

std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Clears the flag on every way out of the command.
struct FlagGuard {
    bool& flag;
    explicit FlagGuard(bool& f) : flag(f) { flag = true; }
    ~FlagGuard() { flag = false; }
};

// The panels are enabled again however the dialog ends.
struct PanelGuard {
    CStillHost& host;
    explicit PanelGuard(CStillHost& h) : host(h) { host.EnablePanels(false); }
    ~PanelGuard() { host.EnablePanels(true); }
};

} // namespace

int CStillCommand::Ask(uint32_t text, UINT type) {
    return ::MessageBox(nullptr, LoadResString(text), nullptr, type);
}

void CStillCommand::OnSave() {
    if (m_saving)
        return;
    FlagGuard saving(m_saving);
    m_lastStill.clear();
    if (!m_host.IsPossibleTimeChange())
        return;
    const int cell = m_host.SelectedCell();
    if (cell < 0 && m_host.IsBackupRunning()) {
        Ask(IDS_BACKUP_RUNNING, MB_OK);
        if (Ask(IDS_STOP_BACKUP, MB_YESNO) != IDYES)
            return;
        m_host.StopBackup();
    }
    CServiceManager* session = m_host.ConnectedSession();
    const std::string version = session ? session->GetSiteVersion() : std::string();
    const int types =
        still::OfferedBackupTypes(cell >= 0, m_host.SourceKind(), version,
                                  LoadResString(IDS_MIN_BACKUP_VERSION), LoadResString(IDS_MIN_AVI_VERSION));
    if (types == 0)
        return;
    std::unique_ptr<CBackupDialogLink> dialog = m_host.MakeBackupDialog();
    if (!dialog)
        return;
    dialog->SetCameraNames(m_host.CameraNames());
    dialog->SetDizudeSite(session ? 1 : 0);
    dialog->SetServerAviOption(session && !session->IsVersionAtLeast(kServerAviVersion) ? 0 : 1);
    INT_PTR answer = IDCANCEL;
    {
        PanelGuard panels(m_host);
        answer = dialog->DoModal(types);
    }
    if (answer != IDOK)
        return;
    if (dialog->GetBackupType() != CBackupDialogLink::kStill)
        BackUpRecords(*dialog);
    else
        SaveStill(*dialog, cell);
}

void CStillCommand::BackUpRecords(const CBackupDialogLink& dialog) {
    CServiceManager* session = m_host.ConnectedSession();
    BACKUP_SCHEDULE3 schedule = dialog.GetSchedule();
    if (!session) {
        m_host.StartLocalBackup(schedule, dialog.GetBackupType());
        return;
    }
    // The operator knows the site by its ID (the address book's, the window title's); its address
    // names it only while that is unknown.
    const std::string name = session->GetSiteName();
    const std::string site = name.empty() ? session->GetSiteId() : name;
    // The site logs in to this station's backup server with the password put into the request;
    // the server lets nobody in without one, and nothing arrives while it is not running. Either
    // way the request would start a backup that cannot arrive: it is not sent, and the operator is
    // told what to do.
    // A link in the place of the server's settings file is not followed: the server does not
    // read its password through one either, and the operator is told which file to mend.
    lanmere::ClientInfoRead read = lanmere::ClientInfoRead::kMissing;
    const std::string password = dialog.ReadTransferClientInfo(read);
    const std::string blocked =
        read == lanmere::ClientInfoRead::kLink
            ? backup::CSiteBackupWatch::ServerSettingsLinkText(lanmere::TransferClientInfoPath().string())
        : password.empty()                ? backup::CSiteBackupWatch::ServerRefusesText()
        : !m_host.IsBackupServerRunning() ? backup::CSiteBackupWatch::ServerNotRunningText()
                                          : std::string();
    if (!blocked.empty()) {
        m_host.SiteBackupRefused(site, blocked);
        ::MessageBox(nullptr, blocked, nullptr, MB_OK | MB_ICONWARNING);
        return;
    }
    std::snprintf(schedule.Media[0].szPassword, sizeof schedule.Media[0].szPassword, "%s", password.c_str());
    int32_t result = 0;
    m_host.RunSessionCall([&] { result = session->RequestDizudeBackup(&schedule, sizeof schedule); });
    if (result == 1 || result == 2) {
        // The site's backup arrives through this station's backup server into these folders.
        const char drive = schedule.Media[0].szDrive[0];
        char root[8];
        std::snprintf(root, sizeof root, "%c:\\", drive);
        GUID suid{};
        session->GetSiteSuid(suid);
        const std::string set = CVUtil::SUIDToString(&suid);
        if (result == 1)
            MakeDirectoryPath(std::string(root) + "vdb\\backup\\" + set + "\\");
        m_host.SiteBackupStarted(site, drive, set, result == 2);
        if (result == 2)
            Ask(IDS_BACKUP_SCHEDULED, MB_OK);
    } else {
        // The site says only no: why is what the request and the site's index tell.
        backup_refusal::Facts facts;
        facts.site = site;
        facts.answer = session->LastBackupAnswer();
        facts.result = result;
        facts.waitMs = GetSessionWait(SessionWait::RemoteBackup);
        facts.start = CVTime(schedule.lStartDay, schedule.lStartCsec);
        facts.end = CVTime(schedule.lEndDay, schedule.lEndCsec);
        facts.zone = m_host.PlayedZone();
        if (facts.answer == CServiceManager::BackupAnswer::Answered)
            if (recorded::IRecordedIndex* index = m_host.RecordedIndex())
                facts.period = recorded::CheckPeriod(*index, facts.zone, facts.start, facts.end);
        const std::string why = backup_refusal::Reason(facts);
        m_host.SiteBackupRefused(site, why);
        ::MessageBox(nullptr, LoadResString(IDS_CANNOT_BACK_UP) + "\n" + why, nullptr,
                     MB_OK | MB_ICONWARNING);
    }
}

void CStillCommand::OfferCheckerCopy(const std::string& folder) {
    // The question only makes sense with a checker to include: a station without one is not asked
    // a question whose Yes can only fail.
    if (!still::HasWatermarkChecker(LocalFilePath(GetAppDirectory())))
        return;
    const int answer =
        ::MessageBox(nullptr, LoadResString(IDS_CHECKER_QUESTION), LoadResString(IDS_CHECKER_CAPTION).c_str(),
                     MB_TOPMOST | MB_ICONINFORMATION | MB_YESNO);
    if (answer != IDYES)
        return;
    if (still::CopyWatermarkChecker(LocalFilePath(GetAppDirectory()), LocalFilePath(folder)) ==
        still::CheckerCopy::kNoSource)
        ::MessageBox(nullptr, LoadResString(IDS_CHECKER_MISSING), LoadResString(IDS_CHECKER_ERROR).c_str(),
                     MB_TOPMOST | MB_ICONERROR | MB_OK);
}

void CStillCommand::SaveStill(const CBackupDialogLink& dialog, int cell) {
    STILL_PICTURE picture;
    if (cell < 0 || !m_host.TakePicture(cell, picture))
        return;
    const char drive = dialog.GetDriveLetter();
    char root[8];
    std::snprintf(root, sizeof root, "%c:\\", drive);

    // The format: a connected site says in its system file; local playback always saves JPEG.
    bool jpeg = true;
    if (CServiceManager* session = m_host.ConnectedSession()) {
        m_host.RunSessionCall([&] { session->DownloadSetupFile("SysInfo.dat", kSysInfoKind); });
        jpeg = still::SysInfoAsksJpeg(LocalFilePath(session->GetSiteFolder() + "SysInfo.dat"));
    }
    const std::string name = still::StillFileName(picture.timeText, cell, picture.camera, jpeg);
    if (name.empty())
        return;
    const std::string tempFolder =
        m_host.RunsFromCd() ? std::string("C:\\Temp\\") : GetAppDirectory() + "\\tempData\\";
    MakeDirectoryPath(tempFolder);
    const std::filesystem::path temp = LocalFilePath(tempFolder + name);

    const CImageExport exporter;
    const std::string watermark = LoadResString(IDS_WATERMARKED);
    const std::string texts = picture.caption + picture.timeText;
    bool written = false;
    if (picture.packedYuv) {
        written =
            exporter.Export(picture.pixels.data(), picture.width, picture.height, StillWidth(picture.width),
                            picture.height, jpeg ? CImageExport::kExportJpeg : CImageExport::kExportBmp,
                            temp.c_str(), texts.c_str(), watermark.c_str(), nullptr, nullptr);
    } else {
        written =
            exporter.DrawCaption(picture.pixels.data(), picture.width, picture.height, texts.c_str(),
                                 watermark.c_str(), nullptr, 0) &&
            (jpeg ? exporter.SaveJpeg(picture.pixels.data(), picture.width, picture.height,
                                      CImageExport::kJpegQuality, temp.c_str())
                  : exporter.SaveBmp(picture.pixels.data(), picture.width, picture.height, temp.c_str()));
    }
    std::error_code ec;
    if (written) {
        const std::string finalPath = std::string(root) + name;
        OfferCheckerCopy(root);
        const std::filesystem::path target = LocalFilePath(finalPath);
        bool go = m_host.CheckFreeSpace(drive, temp);
        if (go && std::filesystem::exists(target, ec))
            go =
                ::MessageBox(nullptr, LoadResString(IDS_EXIST_SAME_FILE) + "\n" + LoadResString(IDS_CONTINUE),
                             nullptr, MB_YESNO) == IDYES;
        if (go) {
            // A picture that cannot be stamped is not saved: what was at the path stays.
            if (still::StampWatermarkFile(temp) != still::StampResult::kStamped) {
                Ask(IDS_NOT_WATERMARKED, MB_OK | MB_ICONERROR);
            } else if (plat::ReplaceFileContents(target, ReadWhole(temp), 0644)) {
                m_lastStill = target.string();
                WriteStillToDisc(m_host, drive);
                // The person chose only a drive: the file's name and place are said.
                ::MessageBox(nullptr, LoadResStringWith(IDS_STILL_SAVED, {m_lastStill}), nullptr,
                             MB_OK | MB_ICONINFORMATION);
            } else {
                ::MessageBox(nullptr, LoadResStringWith(IDS_STILL_NOT_SAVED, {target.string()}), nullptr,
                             MB_OK | MB_ICONERROR);
            }
        }
    }
    std::filesystem::remove(temp, ec);
}

bool CStillCommand::OnPrint() {
    // Print has nothing to print until a picture is chosen: the person is told what is missing
    // instead of the button doing nothing.
    auto refuse = [](uint32_t why) {
        ::MessageBox(nullptr, LoadResString(why), nullptr, MB_OK | MB_ICONINFORMATION);
        return false;
    };
    if (!m_host.IsPossibleTimeChange())
        return refuse(IDS_PRINT_WHILE_PLAYING);
    const int cell = m_host.SelectedCell();
    if (cell < 0)
        return refuse(IDS_PRINT_NO_CELL);
    STILL_PICTURE picture;
    if (!m_host.TakePicture(cell, picture))
        return refuse(IDS_PRINT_NO_PICTURE);
    CPrintTexts texts;
    const std::string site = m_host.SiteText();
    texts.m_strText[CPrintTexts::kServer] = site.empty() ? std::string() : " " + site;
    texts.m_strText[CPrintTexts::kTime] = picture.timeText;
    char cellText[16];
    std::snprintf(cellText, sizeof cellText, " %.2d", cell + 1);
    texts.m_strText[CPrintTexts::kCamera] = cellText;
    texts.m_strText[CPrintTexts::kLocation] = m_host.SiteLocation();
    const std::string watermark = LoadResString(IDS_WATERMARKED);
    const std::string captions = picture.caption + picture.timeText;
    const CImageExport exporter;
    bool printed = false;
    ui::TakePrintedFile();
    {
        PanelGuard panels(m_host);
        if (picture.packedYuv)
            printed = exporter.Export(picture.pixels.data(), picture.width, picture.height,
                                      StillWidth(picture.width), picture.height, CImageExport::kExportPrint,
                                      nullptr, captions.c_str(), watermark.c_str(), nullptr, &texts);
        else
            printed =
                exporter.DrawCaption(picture.pixels.data(), picture.width, picture.height, captions.c_str(),
                                     watermark.c_str(), nullptr, 0) &&
                exporter.PrintImage(picture.pixels.data(), picture.width, picture.height, nullptr, &texts);
    }
    // A page that went to a file instead of a printer: where it is is said.
    const std::string file = ui::TakePrintedFile();
    if (printed && !file.empty())
        ::MessageBox(nullptr, LoadResStringWith(IDS_PRINTED_TO_FILE, {file}), nullptr,
                     MB_OK | MB_ICONINFORMATION);
    return printed;
}
