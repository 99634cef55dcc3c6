// The agreement's count file as a station keeps it and a person's acceptance rewrites it: the
// input is the file's bytes. Whatever it holds, the count read is 0 to 3, an acceptance writes the
// count one less (never below 0) as the first line and keeps every line after the first, and the
// count read back is the one written.
#include "platform/base/StationRoot.h"
#include "source/center/shell/windows/AgreementDlg.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace {

using fuzz_support::Require;
namespace fs = std::filesystem;

std::string Contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::FuzzFolder();
    const fs::path folder = plat::StationRoot() / "Data";
    const fs::path file = folder / "LAgreement.ini";
    std::error_code ec;
    fs::create_directories(folder, ec);
    Require(fuzz_support::WriteInput(file, data, size));
    const int held = CAgreementDlg::ReadCount();
    Require(held >= 0 && held <= CAgreementDlg::kStartsToAccept);
    Require(CAgreementDlg::IsAccepted() == (held == 0));
    if (!CAgreementDlg::CountAcceptance())
        return 0;
    const int now = CAgreementDlg::ReadCount();
    Require(now == std::max(held - 1, 0));
    const std::string before(reinterpret_cast<const char*>(data), size);
    const std::string after = Contents(file);
    const size_t lineEnd = before.find('\n');
    if (size <= 64 * 1024 && lineEnd != std::string::npos) {
        const std::string rest = before.substr(lineEnd + 1);
        Require(after.size() >= rest.size() &&
                after.compare(after.size() - rest.size(), rest.size(), rest) == 0);
    }
    return 0;
}
