#include "source/center/users/AccountFile.h"

#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace users {
namespace {

constexpr const char* kAccountFile = "\\data\\A.dat";

std::filesystem::path AccountPath() {
    return LocalFilePath(GetAppDirectory() + kAccountFile);
}

// One line up to LF, without its CR.
bool TakeLine(std::string_view& rest, std::string& line) {
    if (rest.empty())
        return false;
    const size_t end = rest.find('\n');
    line.assign(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

} // namespace

int ReadAccountFile(AccountFileLines& out) {
    const std::filesystem::path path = AccountPath();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return ec ? kAccountFileUnreadable : kAccountFileMissing;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return kAccountFileUnreadable;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad())
        return kAccountFileUnreadable;
    out = {};
    std::string_view rest(bytes);
    TakeLine(rest, out.line1);
    TakeLine(rest, out.line2);
    TakeLine(rest, out.line3);
    return kAccountFileRead;
}

int WriteAccountFile(const AccountFileLines& lines) {
    const std::string bytes = lines.line1 + "\r\n" + lines.line2 + "\r\n" + lines.line3;
    const std::filesystem::path path = AccountPath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return plat::ReplaceFileContents(path, bytes, 0600) ? 0 : 1;
}

} // namespace users
