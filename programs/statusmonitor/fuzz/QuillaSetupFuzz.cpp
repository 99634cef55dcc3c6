// The unattended edition's setup as its dialog checks it, over its two records as the monitor reads
// them from SetupQuilla.dat and CommSetupQuilla.dat, and the old LAN connect list SiteInfo.dat. The
// first byte picks which. For the setup, the input holds the two files (each after its length, two
// bytes little-endian), then the dialog's choices (units, standard hour, the check boxes, the
// answer to the mail-server question) and its texts, one a line. Whatever the bytes: a record is
// taken only whole; an accepted form gives a period and a keeping time within their units' ranges, a
// standard hour of 1 to 23 and texts that end inside their fields; a refused one names its field and
// changes nothing. The list loads every record of a file of whole records and no other.
#include "libs/statuslink/ConnectInfoManager.h"
#include "libs/statuslink/Util.h"
#include "platform/base/DriveMap.h"
#include "programs/statusmonitor/QuillaSetupCheck.h"
#include "testing/fuzz/FuzzFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

using fuzz_support::FuzzFolder;
using fuzz_support::Require;
using fuzz_support::Script;
using fuzz_support::WriteInput;
namespace fs = std::filesystem;

// Writes the next length-prefixed part of the script as a file.
void WritePart(Script& script, const fs::path& file) {
    std::vector<uint8_t> bytes(script.Word(2) % 512);
    script.Bytes(bytes.data(), bytes.size());
    Require(WriteInput(file, bytes.data(), bytes.size()));
}

std::string Line(Script& script) {
    std::string text;
    for (uint8_t c; script.More() && (c = script.Byte()) != '\n';)
        text += static_cast<char>(c);
    return text;
}

template <size_t N> bool EndsInside(const char (&field)[N]) {
    return std::memchr(field, 0, N) != nullptr;
}

void FuzzSetupCheck(const uint8_t* data, size_t size) {
    const fs::path folder = FuzzFolder() / "data";
    std::error_code ec;
    fs::create_directories(folder, ec);
    Script script(data, size);
    WritePart(script, folder / "SetupQuilla.dat");
    WritePart(script, folder / "CommSetupQuilla.dat");
    auto setup = CUtil::LoadToConfigData((folder / "SetupQuilla.dat").string());
    auto comm = CUtil::LoadToCommConfigData((folder / "CommSetupQuilla.dat").string());
    Require(!setup || fs::file_size(folder / "SetupQuilla.dat", ec) >= sizeof(tagSetupForQuilla));
    Require(!comm || fs::file_size(folder / "CommSetupQuilla.dat", ec) >= sizeof(tagSetupForQuillaComm));
    tagSetupForQuilla current{};
    tagSetupForQuillaComm currentComm{};
    if (!setup)
        Require(CUtil::GenerateDefaultConfig(&current) == 1);
    else
        current = *setup;
    if (!comm)
        CUtil::GenerateDefaultCommConfig(&currentComm);
    else
        currentComm = *comm;

    corvina::QuillaSetupForm form;
    form.periodUnit = static_cast<int8_t>(script.Byte());
    form.keepUnit = static_cast<int8_t>(script.Byte());
    form.standardIndex = static_cast<int8_t>(script.Byte());
    const uint8_t flags = script.Byte();
    form.auth = flags & 1;
    form.modem = flags & 2;
    const bool goOn = flags & 4;
    for (std::string* text :
         {&form.period, &form.keep, &form.mailServer, &form.mailId, &form.mailPassword, &form.adminMail,
          &form.reportMail, &form.ispPhone, &form.ispId, &form.ispPassword})
        *text = Line(script);
    bool asked = false;
    const auto result =
        corvina::CheckQuillaSetup(form, current, currentComm, [&](const std::string& question) {
            Require(!question.empty());
            asked = true;
            return goOn;
        });
    if (result.refused != corvina::SetupField::None) {
        Require(!result.message.empty() ||
                (result.refused == corvina::SetupField::MailServer && asked && !goOn));
        return;
    }
    const tagSetupForQuilla& s = result.setup;
    const int periodHigh[] = {59, 23, 364};
    Require(s.nCheckPeriodUnit >= 0 && s.nCheckPeriodUnit <= 2);
    Require(s.nCheckPeriod >= 1 && s.nCheckPeriod <= periodHigh[s.nCheckPeriodUnit]);
    Require(s.nKeepUnit >= 0 && s.nKeepUnit <= 2);
    Require(s.nKeepUnit == 2 || (s.nKeepValue >= 1 && s.nKeepValue <= (s.nKeepUnit == 0 ? 23 : 364)));
    Require(s.nStandardHour >= 1 && s.nStandardHour <= 23);
    const tagSetupForQuillaComm& c = result.comm;
    Require(EndsInside(c.szMailServer) && EndsInside(c.szMailUser) && EndsInside(c.szMailPassword) &&
            EndsInside(c.szAdminMail) && EndsInside(c.szReportMail));
    // Without the modem the provider's fields stay as the file held them.
    if (form.modem)
        Require(EndsInside(c.szProviderPhone) && EndsInside(c.szProviderUser) &&
                EndsInside(c.szProviderPassword));
    else
        Require(std::memcmp(c.szProviderPhone, currentComm.szProviderPhone,
                            offsetof(tagSetupForQuillaComm, nSmtpAuth) -
                                offsetof(tagSetupForQuillaComm, szProviderPhone)) == 0);
    // What is accepted is stored and read again whole.
    Require(CUtil::CreateToConfigDataForQuilla(&s, (folder / "SetupQuilla.dat").string()) == 1);
    Require(CUtil::CreateToCommConfigDataForQuilla(&c, (folder / "CommSetupQuilla.dat").string()) == 1);
    const auto again = CUtil::LoadToConfigData((folder / "SetupQuilla.dat").string());
    const auto commAgain = CUtil::LoadToCommConfigData((folder / "CommSetupQuilla.dat").string());
    Require(again && std::memcmp(again.get(), &s, sizeof s) == 0);
    Require(commAgain && std::memcmp(commAgain.get(), &c, sizeof c) == 0);
}

void FuzzSiteInfo(const uint8_t* data, size_t size) {
    FuzzFolder();
    const fs::path file = plat::ToLocalPath("\\Data\\SiteInfo.dat");
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (!WriteInput(file, data, size))
        return;
    CConnectInfoManager manager;
    Require(manager.LoadConnectInfoForLan() == 0);
    const size_t whole = size % sizeof(CSiteInfo) == 0 ? size / sizeof(CSiteInfo) : 0;
    Require(manager.GetCount() == static_cast<int>(whole));
    for (int i = 0; i < manager.GetCount(); ++i)
        Require(std::memcmp(manager.GetSiteInfo(i), data + i * sizeof(CSiteInfo), sizeof(CSiteInfo)) == 0);
    Require(manager.GetSiteInfo(manager.GetCount()) == nullptr && manager.GetSiteInfo(-1) == nullptr);
    // Loading reads: the file is as it was.
    Require(fs::file_size(file, ec) == size);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz_support::Reader kReaders[] = {FuzzSetupCheck, FuzzSiteInfo};
    fuzz_support::RunPicked(data, size, kReaders);
    return 0;
}
