// The text-data product's files (QTX): data files, packages and report databases fetched from the
// site into the site's QTX folder, which is the QTX root of this station followed by the QTX ID the
// site gives. Packages and databases arrive as ZIP archives that are unpacked beside themselves.
#include "platform/strings/ResString.h"
#include "source/center/common/RegUtil.h"
#include "source/center/session/DizudeFileTransfer.h"
#include "source/center/session/FileTransferPaths.h"
#include "source/center/session/ServiceCodes.h"
#include "source/center/session/ServiceManager.h"
#include "source/center/session/SiteContext.h"
#include "source/center/session/Unzipper.h"

#include "platform/base/FileLookup.h"
#include "platform/base/Notice.h"
#include "source/center/common/AppUtil.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr std::string_view kQtxKey = "SOFTWARE\\QTX";
constexpr std::string_view kQtxRootValue = "DIZUDEDATADIR";
constexpr std::string_view kDefaultQtxRoot = "C:\\QTX\\DIZUDE\\";
// "check QTX ID or version of server to download right QTX ID"
constexpr uint32_t IDS_QTX_ID_MISSING = 9582;
// The data file that lives in the site's QTX folder itself, not in its IOPC module folder.
constexpr std::string_view kTrackingSetup = "TrackingSetup.mdb";
// The report database, which lives in the site's QTX folder whatever its kind.
constexpr std::string_view kReportingDb = "ReportingDb.mdb";

// The modules of the text-data product by the kind a database request names: the subfolder of
// the site's QTX folder, and whether the request names the file with that subfolder in front.
struct QtxModule {
    int32_t kind;
    const char* folder;
    bool requestWithFolder;
};
constexpr QtxModule kQtxModules[] = {
    {1, "POS\\", false},
    {3, "CA\\", true},
    {4, "IOPC\\", true},
    {5, "LPR\\", true},
};

const QtxModule* FindModule(int32_t kind) {
    for (const QtxModule& module : kQtxModules)
        if (module.kind == kind)
            return &module;
    return nullptr;
}

std::string QtxRoot() {
    std::string root = RegReadString(plat::Hive::LocalMachine, kQtxKey, kQtxRootValue);
    if (root.empty()) {
        RegWriteString(plat::Hive::LocalMachine, kQtxKey, kQtxRootValue, kDefaultQtxRoot);
        root = RegReadString(plat::Hive::LocalMachine, kQtxKey, kQtxRootValue);
    }
    if (!root.empty() && root.back() != '\\' && root.back() != '/')
        root.push_back('\\');
    return root;
}

// Creates the folders that the name's own folder parts ask for below target.
void MakeNameFolders(const std::string& target, std::string_view name) {
    MakeDirectoryPath(target + std::string(name));
}

void RemoveFile(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove(LocalFilePath(path), ec);
}

} // namespace

bool CDizudeFileTransfer::QtxFolder(std::string& folder) {
    const std::string root = QtxRoot();
    // The ID of the site this transfer talks to, which becomes a folder name: one that is not a
    // plain name is no usable ID.
    const std::string id = m_pSession ? m_pSession->RequestQtxId() : std::string();
    if (id.empty() || !IsPlainFileName(id) || root.empty()) {
        plat::Notify(plat::NoticeKind::Warning, LoadResString(IDS_QTX_ID_MISSING));
        return false;
    }
    folder = root + id + "\\";
    return true;
}

bool CDizudeFileTransfer::FetchQtxFile(std::string_view name, std::string_view) {
    if (!IsSafeRelativeName(name))
        return false;
    std::string target;
    if (!QtxFolder(target))
        return false;
    if (!plat::EqualsNoCase(name, kTrackingSetup))
        target += "IOPC\\";
    MakeDirectoryPath(target);
    std::vector<uint8_t> reply;
    if (!Request(SVC_FILE_QTX_GET, NameBody(name), plat::kInfinite, reply))
        return false;
    MakeNameFolders(target, name);
    return WriteWholeFile(target + std::string(name), reply);
}

bool CDizudeFileTransfer::StorePackage(const std::string& target, std::string_view name,
                                       const std::vector<uint8_t>& reply, std::string_view unpackedExt) {
    if (name.size() <= 4)
        return false;
    // "<base>.dat" arrives as "<base>.zip" and holds "<base>1.dat", which takes the name's place.
    const std::string zip = target + std::string(name.substr(0, name.size() - 3)) + "zip";
    MakeNameFolders(target, name);
    if (!WriteWholeFile(zip, reply))
        return false;
    bool unpacked = false;
    {
        const std::string zipFolder = zip.substr(0, zip.find_last_of("\\/") + 1);
        CUnzipper unzipper(zip.c_str());
        unpacked = unzipper.UnzipTo(zipFolder.c_str(), 0);
        unzipper.Close();
    }
    RemoveFile(zip);
    if (!unpacked)
        return false;
    const std::string unpackedPath =
        target + std::string(name.substr(0, name.size() - 4)) + "1" + std::string(unpackedExt);
    // A package without the file it is fetched for has not delivered it, nor has one that holds a
    // folder of that name: the folder would take the file's place.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(LocalFilePath(unpackedPath), ec))
        return false;
    std::filesystem::rename(LocalFilePath(unpackedPath), LocalFilePath(target + std::string(name)), ec);
    return !ec;
}

bool CDizudeFileTransfer::FetchQtxPackage(std::string_view name, std::string_view) {
    if (!IsSafeRelativeName(name) || name.size() <= 4)
        return false;
    std::string target;
    if (!QtxFolder(target))
        return false;
    MakeDirectoryPath(target);
    std::vector<uint8_t> reply;
    if (!Request(SVC_FILE_QTX_PACKAGE_GET, NameBody(name), plat::kInfinite, reply))
        return false;
    return StorePackage(target, name, reply, ".dat");
}

bool CDizudeFileTransfer::FetchQtxDatabase(std::string_view name, std::string_view, int32_t kind) {
    if (!IsSafeRelativeName(name) || name.size() <= 4)
        return false;
    std::string target;
    if (!QtxFolder(target))
        return false;
    std::string request(name);
    const QtxModule* module = plat::EqualsNoCase(name, kReportingDb) ? nullptr : FindModule(kind);
    if (module) {
        target += module->folder;
        if (module->requestWithFolder)
            request = std::string(module->folder) + request;
    }
    MakeDirectoryPath(target);
    std::vector<uint8_t> reply;
    if (!Request(SVC_FILE_DATA_GET, NameBody(request), plat::kInfinite, reply))
        return false;
    return StorePackage(target, name, reply, ".mdb");
}
