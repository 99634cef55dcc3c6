// What the launcher reads from outside: its command line (with the port variable tests set) and
// the command file other software leaves. The first byte picks which (bit 0) and, for the command
// line, whether the port variable is set (bit 1): its value is the first NUL-separated piece of
// the rest, the arguments the others. A command line is taken, with the file it names and the port
// it gives, or refused with one error and the exit code of a bad command line. A command file
// gives a command exactly when its first line, trimmed, has the fixed tail and fits, and the
// client's command port reads that command back into the line's site text and moment.
#include "platform/base/DriveMap.h"
#include "platform/base/Notice.h"
#include "programs/common/commandport/CommandPortText.h"
#include "programs/launcher/CommandFile.h"
#include "programs/launcher/CommandPort.h"
#include "programs/launcher/ExitCodes.h"
#include "programs/launcher/Pexil.h"
#include "testing/fuzz/FuzzFolder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

using fuzz_support::Require;
using pexil::CommandFile;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// A port number as the variable must hold it: decimal digits only, 1 to 65535.
bool IsPortText(std::string_view text) {
    if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    unsigned long value = 0;
    for (const char c : text)
        value = std::min(value * 10 + unsigned(c - '0'), 100000ul);
    return value >= 1 && value <= 65535;
}

void ReadCommandLine(const uint8_t* data, size_t size, bool withPort) {
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back().push_back(static_cast<char>(data[i]));
    }
    // The variable is set in place in one buffer: setenv would keep every value it was ever given.
    static char variable[512];
    std::string port;
    if (withPort) {
        port = pieces.front().substr(0, 64);
        pieces.erase(pieces.begin());
        std::snprintf(variable, sizeof variable, "%s=%s", pexil::Pexil::kTestPortVariable, port.c_str());
        ::putenv(variable);
    } else {
        ::unsetenv(pexil::Pexil::kTestPortVariable);
    }
    // Nothing after the choosing byte is a run without arguments.
    std::vector<std::string> args = pieces;
    if (!withPort && size == 0)
        args.clear();

    int errors = 0;
    plat::SetNoticeSink([&errors](plat::NoticeKind kind, const std::string&) {
        errors += kind == plat::NoticeKind::Error ? 1 : 0;
    });
    pexil::PexilOptions options;
    const int code = pexil::Pexil::ReadOptions(args, options);
    plat::SetNoticeSink(plat::NoticeSink{});
    const bool good =
        args.size() <= 1 && (args.empty() || !args[0].empty()) && (!withPort || IsPortText(port));
    Require(code == (good ? pexil::kExitOk : pexil::kExitStartupFailed));
    Require(errors == (good ? 0 : 1));
    if (!good)
        return;
    Require(options.commandFile ==
            (args.empty() ? plat::ToLocalPath(CommandFile::kDefaultPath) : std::filesystem::path(args[0])));
    Require(options.port == (withPort ? std::stoul(port) : pexil::CommandPort::kDefaultPort));
}

void ReadCommandFile(const uint8_t* data, size_t size) {
    static const std::filesystem::path file = fuzz_support::FuzzFolder() / "PEXIL.DAT";
    if (!fuzz_support::WriteInput(file, data, size))
        return;
    std::string command = "unchanged";
    const CommandFile::Status status = CommandFile::Load(file, command);
    Require(!CommandFile::Describe(status, file).empty());
    Require(status == CommandFile::Status::Ok || command.empty());

    // The first line: up to the first line feed, trimmed of white space at both ends.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view first = bytes.substr(0, bytes.find('\n'));
    if (first.find('\0') != std::string_view::npos) {
        Require(status == CommandFile::Status::HoldsNul || status == CommandFile::Status::LineTooLong);
        return;
    }
    size_t begin = 0, end = first.size();
    while (end > 0 && IsBlank(first[end - 1]))
        --end;
    while (begin < end && IsBlank(first[begin]))
        ++begin;
    const std::string_view line = first.substr(begin, end - begin);
    if (end > CommandFile::kLineLimit) {
        Require(status == CommandFile::Status::LineTooLong);
        return;
    }
    if (line.size() < CommandFile::kShortestLine) {
        Require(status == CommandFile::Status::LineTooShort);
        return;
    }
    const std::string_view site = line.substr(0, line.size() - CommandFile::kTailLength);
    if (cmdport::kSiteAt + site.size() > CommandFile::kLongestCommand) {
        Require(status == CommandFile::Status::CommandTooLong);
        return;
    }
    Require(status == CommandFile::Status::Ok);
    // The client reads the site text and the moment back by position.
    cmdport::PlaybackFields fields;
    Require(command.starts_with("fdip,") && cmdport::ParseFdipFields(command, fields));
    Require(fields.site == site);
    const size_t n = line.size();
    const std::string moment =
        std::string(line.substr(n - 22, 4)) + "," + std::string(line.substr(n - 17, 2)) + "," +
        std::string(line.substr(n - 14, 2)) + "," + std::string(line.substr(n - 11, 2)) + "," +
        std::string(line.substr(n - 8, 2)) + "," + std::string(line.substr(n - 5, 2)) + "," +
        std::string(line.substr(n - 2, 2));
    Require(fields.moment == moment && fields.thousandths == 0 && fields.option == 'a');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    fuzz_support::FuzzFolder(); // the station root, where the drive map places c:\dvrcmd
    if (data[0] & 1)
        ReadCommandFile(data + 1, size - 1);
    else
        ReadCommandLine(data + 1, size - 1, (data[0] & 2) != 0);
    return 0;
}
