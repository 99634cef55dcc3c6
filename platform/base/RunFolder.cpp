#include "platform/base/RunFolder.h"

#include "platform/base/Notice.h"
#include "platform/base/StationRoot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

std::filesystem::path RunFolder() {
    return StationRoot() / "run";
}

bool EnsureRunFolder() {
    if (!EnsureStationRoot())
        return false;
    const std::filesystem::path run = RunFolder();
    if (::mkdir(run.c_str(), 0700) != 0 && errno != EEXIST) {
        Notify(NoticeKind::Error,
               "The run folder " + run.string() + " cannot be made: " + std::strerror(errno));
        return false;
    }
    struct stat st {};
    std::string fault;
    if (::lstat(run.c_str(), &st) != 0)
        fault = std::string("it cannot be examined: ") + std::strerror(errno);
    else if (!S_ISDIR(st.st_mode))
        fault = "it is not a folder";
    else if (st.st_uid != ::geteuid())
        fault = "it belongs to user " + std::to_string(st.st_uid) + ", not to this user (" +
                std::to_string(::geteuid()) + ")";
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
        fault = std::string("group or others may write in it (mode ") + mode + ")";
    }
    if (fault.empty())
        return true;
    Notify(NoticeKind::Error, "The run folder " + run.string() + " is refused: " + fault +
                                  ". Programs of this station cannot find each other until it is this "
                                  "user's alone (mode 700).");
    return false;
}

} // namespace plat
