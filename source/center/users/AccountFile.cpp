#include "source/center/users/AccountFile.h"

#include "platform/base/FileWrite.h"
#include "source/center/common/AppUtil.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace users {
namespace {

constexpr const char* kAccountFile = "\\data\\A.dat";
// The file holds three short lines; anything far larger is not an account file.
constexpr std::uintmax_t kMaxAccountFileBytes = 64 * 1024;

// Takes the next line (up to LF, a CR before it dropped) off text.
std::string TakeLine(std::string_view& text) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
        // The last line has no line end: a CR there is part of the line, so that the line is
        // read again as it was written.
        text = {};
        return std::string(line);
    }
    text = text.substr(end + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return std::string(line);
}

} // namespace

std::filesystem::path AccountFilePath() {
    return LocalFilePath(GetAppDirectory() + kAccountFile);
}

int ReadAccountFile(AccountFileLines& out) {
    const std::filesystem::path path = AccountFilePath();
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status))
        return kAccountFileMissing;
    if (!std::filesystem::is_regular_file(status))
        return kAccountFileUnreadable;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxAccountFileBytes)
        return kAccountFileUnreadable;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return kAccountFileUnreadable;
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return kAccountFileUnreadable;
    std::string_view text(bytes);
    AccountFileLines lines;
    lines.line1 = TakeLine(text);
    lines.line2 = TakeLine(text);
    lines.line3 = TakeLine(text);
    out = std::move(lines);
    return 0;
}

int StageAccountFile(const AccountFileLines& lines, std::filesystem::path& staged) {
    const std::filesystem::path path = AccountFilePath();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::string bytes = lines.line1 + "\r\n" + lines.line2 + "\r\n" + lines.line3;
    std::filesystem::path temp = path;
    temp += ".new";
    // A leftover of a write that stopped half-way is replaced.
    std::filesystem::remove(temp, ec);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return kAccountFileUnwritable;
    const bool written = plat::WriteAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        std::filesystem::remove(temp, ec);
        return kAccountFileUnwritable;
    }
    staged = temp;
    return 0;
}

int CommitAccountFile(const std::filesystem::path& staged) {
    const std::filesystem::path path = AccountFilePath();
    if (std::rename(staged.c_str(), path.c_str()) != 0) {
        std::error_code ec;
        std::filesystem::remove(staged, ec);
        return kAccountFileUnwritable;
    }
    // The rename is kept across a power loss once the folder is flushed.
    const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return 0;
}

int WriteAccountFile(const AccountFileLines& lines) {
    std::filesystem::path staged;
    if (const int result = StageAccountFile(lines, staged); result != 0)
        return result;
    return CommitAccountFile(staged);
}

} // namespace users
