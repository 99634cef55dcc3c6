// A send-queue file as it may lie on the disk after a crash or a hand edit: whatever it holds, the
// load answers one of its codes, keeps at most 16 entries, and reads nothing past the file.
#include "source/center/session/NetQueue.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The file each input is written to, removed when the program ends.
const std::string& Path() {
    static const std::string path = [] {
        char name[] = "/tmp/netqueue-fuzz-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd >= 0)
            ::close(fd);
        return std::string(name);
    }();
    // Registered once the path exists, so it runs before the path is destroyed.
    static const bool removed = std::atexit([] { std::remove(path.c_str()); }) == 0;
    (void)removed;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* file = std::fopen(Path().c_str(), "wb");
    if (!file)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CNetQueue queue;
    const int r = queue.LoadFromFile(Path());
    if (r != 0 && r != -2 && r != -3)
        std::abort();
    if (queue.GetCount() < 0 || queue.GetCount() > CNetQueue::kSlotCount)
        std::abort();
    size_t total = 0;
    std::vector<uint8_t> entry;
    while (queue.Get(entry) == 0)
        total += entry.size();
    if (total > size)
        std::abort();
    return 0;
}
