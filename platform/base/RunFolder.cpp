/*
 * Builds the run folder's path from the station root, makes the folder on demand and then examines
 * what stands there, reporting the first fault found as one error notice.
 */
#include "platform/base/RunFolder.h"

#include "platform/base/Notice.h"
#include "platform/base/NoticeTextIds.h"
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
    // EEXIST goes on to the checks below, since a folder that was already there may have another
    // owner or mode.
    if (::mkdir(run.c_str(), 0700) != 0 && errno != EEXIST) {
        Notify(NoticeKind::Error,
               NoticeText{notice_text::kRunFolderCannotBeMade, {run.string(), std::strerror(errno)}});
        return false;
    }
    struct stat st {};
    NoticeText fault;
    // lstat does not follow a link, so a link to a folder fails S_ISDIR too.
    if (::lstat(run.c_str(), &st) != 0)
        fault = {notice_text::kRunFolderCannotBeExamined, {run.string(), std::strerror(errno)}};
    else if (!S_ISDIR(st.st_mode))
        fault = {notice_text::kRunFolderIsNotAFolder, {run.string()}};
    else if (st.st_uid != ::geteuid())
        fault = {notice_text::kRunFolderBelongsToAnother,
                 {run.string(), std::to_string(st.st_uid), std::to_string(::geteuid())}};
    else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        char mode[8];
        // Permission bits as three octal digits: 0775 gives "775".
        std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
        fault = {notice_text::kRunFolderOpenToOthers, {run.string(), mode}};
    }
    // An id still 0 means that no check above set a fault.
    if (fault.id == 0)
        return true;
    Notify(NoticeKind::Error, fault);
    return false;
}

} // namespace plat
