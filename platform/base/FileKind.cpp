/*
 * Turns a st_mode into the id of the word for its file type, trying a table of type tests in order
 * and answering with the first match.
 */
#include "platform/base/FileKind.h"

#include <sys/stat.h>

namespace plat {

uint32_t NotAFileKind(unsigned mode) {
    struct Kind {
        bool (*is)(unsigned mode);
        uint32_t word;
    };
    static constexpr Kind kKinds[] = {
        {[](unsigned m) { return S_ISDIR(m); }, kKindFolder},
        {[](unsigned m) { return S_ISFIFO(m); }, kKindNamedPipe},
        {[](unsigned m) { return S_ISSOCK(m); }, kKindSocket},
        {[](unsigned m) { return S_ISCHR(m) || S_ISBLK(m); }, kKindDevice},
        {[](unsigned m) { return S_ISLNK(m); }, kKindSymbolicLink},
    };
    for (const Kind& kind : kKinds)
        if (kind.is(mode))
            return kind.word;
    // A regular file gets this answer too, as the table has no test for it.
    return kKindSomethingElse;
}

} // namespace plat
