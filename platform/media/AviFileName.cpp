#include "platform/media/AviFileName.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace plat::media {

namespace {

enum class Create { kMade, kTaken, kFailed };

// Creates the file only when none is there; an existing file, of any kind, is left as it is.
Create CreateNew(const std::filesystem::path& path) {
    int fd = -1;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EEXIST ? Create::kTaken : Create::kFailed;
    ::close(fd);
    return Create::kMade;
}

} // namespace

bool ClaimFreeAviName(std::string& name,
                      const std::function<std::filesystem::path(const std::string&)>& toLocal) {
    const Create first = CreateNew(toLocal(name));
    if (first != Create::kTaken)
        return first == Create::kMade;
    const size_t dot = name.find_last_of('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    for (int i = 0; i < kFreeNameTries; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, " ( %02d ).avi", i);
        const std::string candidate = base + suffix;
        const Create made = CreateNew(toLocal(candidate));
        if (made == Create::kMade)
            name = candidate;
        if (made != Create::kTaken)
            return made == Create::kMade;
    }
    return false;
}

} // namespace plat::media
