// CfgClientInfo.cfv as its two readers take it: the backup server its settings record, the client
// program the password it puts into a site's backup request. The input is the file. Whatever the
// bytes, reading changes nothing in the file, a record of the file's own size gives both readers the
// same password, and the record the server saves reads again the same in both.
#include "libs/filetransfer/lanmere/TransferClientInfo.h"
#include "programs/backupserver/ServerSettings.h"
#include "programs/backupserver/ServerStrings.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::WriteInput;
namespace fs = std::filesystem;

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFolder();
    // The server words what it cannot take from its own string tables, as it does when it runs.
    static const bool tables = (tandrel::UseServerStringTables(), true);
    (void)tables;
    const fs::path file = CServerSettings::FilePath();
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!WriteInput(file, data, size))
        return 0;
    const std::string before(reinterpret_cast<const char*>(data), size);

    tagCFG_CLIENT_INFO info{};
    const bool whole = lanmere::ReadTransferClientInfo(info) == lanmere::ClientInfoRead::kRead;
    Require(whole == (size == sizeof info));
    CServerSettings settings;
    // The server takes the file exactly when the client does.
    Require(settings.Load() == whole && settings.LoadProblem().empty() == whole);
    Require(Bytes(file) == before);
    const std::string password = settings.GetPassword();
    Require(password.size() <= CServerSettings::kPasswordSize && password.find('\0') == std::string::npos);
    if (whole) {
        Require(lanmere::TransferClientPassword(info) == password);
        Require(std::memcmp(settings.Record(), &info, sizeof info) == 0);
    } else {
        Require(lanmere::TransferClientPassword(info).empty());
    }
    // A password that is set is the one a login must send.
    Require(settings.CheckPassword(password) == !password.empty());

    Require(settings.Save());
    Require(lanmere::ReadTransferClientInfo(info) == lanmere::ClientInfoRead::kRead);
    CServerSettings again;
    Require(again.Load() && again.GetPassword() == password);
    Require(lanmere::TransferClientPassword(info) == password);
    Require(std::memcmp(again.Record(), settings.Record(), CServerSettings::kRecordSize) == 0);
    return 0;
}
