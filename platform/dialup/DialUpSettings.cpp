/*
 * Reads the dial-up settings and falls back to a default wherever a value is missing or empty.
 * Device lists go through Split; PortDevice uses the modem candidates when no ports are named, and
 * those in turn fall back to a search of /dev. RunFolder differs from the rest: it creates and
 * checks the private folder on each call and returns an empty path on failure, which callers must
 * test.
 */
#include "platform/dialup/DialUpSettings.h"

#include "platform/base/RunFolder.h"
#include "platform/base/Settings.h"
#include "platform/base/StationRoot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace plat::dialup {
namespace {

std::vector<std::string> Split(std::string_view text) {
    std::vector<std::string> list;
    std::string item;
    // The added blank ends the last item. Empty items are dropped, so "/dev/ttyS0, /dev/ttyS1"
    // gives two devices although a comma and a blank stand between them.
    for (const char c : std::string(text) + " ") {
        if (c == ' ' || c == ',' || c == ';' || c == '\t') {
            if (!item.empty())
                list.push_back(item);
            item.clear();
        } else {
            item += c;
        }
    }
    return list;
}

// The USB modems a station of today has; the old on-board ports are named in the settings.
std::vector<std::string> DefaultCandidates() {
    std::vector<std::string> found;
    std::error_code ec;
    // The error_code forms end the search quietly when /dev cannot be read, where the others would
    // throw.
    for (std::filesystem::directory_iterator it("/dev", ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind("ttyACM", 0) == 0 || name.rfind("ttyUSB", 0) == 0)
            found.push_back(it->path().string());
    }
    // Directory order is unspecified. This is text order: ttyACM before ttyUSB, and ttyUSB10
    // before ttyUSB2.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::vector<std::string> ModemCandidates() {
    const std::string text = Settings::GetString(Hive::LocalMachine, kSettingsKey, kModemsValue, "");
    std::vector<std::string> list = Split(text);
    // A setting made of separators alone also counts as empty.
    return list.empty() ? DefaultCandidates() : list;
}

std::string PortDevice(int number) {
    std::vector<std::string> ports =
        Split(Settings::GetString(Hive::LocalMachine, kSettingsKey, kPortsValue, ""));
    if (ports.empty())
        ports = ModemCandidates();
    // Ports count from 1: with two devices, 1 and 2 are valid, and 0 or 3 gives an empty name.
    if (number < 1 || static_cast<size_t>(number) > ports.size())
        return {};
    return ports[static_cast<size_t>(number) - 1];
}

std::string DialUpUser() {
    const std::string user = Settings::GetString(Hive::LocalMachine, kAccountKey, kDialUpUserValue, "");
    return user.empty() ? "Guest" : user;
}

std::string DialUpPassword() {
    const std::string password =
        Settings::GetString(Hive::LocalMachine, kAccountKey, kDialUpPasswordValue, "");
    return password.empty() ? "9157" : password;
}

std::string PppdPath() {
    const std::string path = Settings::GetString(Hive::LocalMachine, kSettingsKey, kPppdPathValue, "");
    return path.empty() ? std::string(kDefaultPppdPath) : path;
}

std::filesystem::path DefaultPhoneBook() {
    return StationRoot() / "dialup" / "phonebook.pbk";
}

std::filesystem::path RunFolder() {
    // The station's run folder is checked first (this user's own, no one else may write in it):
    // in one that others could write in, this folder could be swapped for one of theirs.
    if (!plat::EnsureRunFolder())
        return {};
    const std::filesystem::path folder = plat::RunFolder() / "dialup";
    // A folder that is already there is accepted here and has to pass the checks below.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    struct stat st {};
    // lstat does not follow a symbolic link, so a link in the folder's place fails the directory
    // test.
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return {};
    // The mask picks the group and other bits: 0755 leaves 055 and is set to 0700, while 0700
    // leaves 0 and stays.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        return {};
    return folder;
}

} // namespace plat::dialup
