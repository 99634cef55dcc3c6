// Fuzz target: the backup job queue's job file and data file as the queue reads them when it
// starts. The first four bytes (little-endian) say how many of the rest form the job file; the
// bytes after it form the data file.
#include "libs/engine/BackupCurrentJob.h"
#include "platform/base/ByteOrder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class Loader : public CBackupCurrentJob {
public:
    explicit Loader(const std::string& jobFile) {
        m_strJobFile = jobFile;
        m_strDataFile = DataFileName(jobFile);
    }
    using CBackupCurrentJob::LoadFile;
};

// A private folder for the two files, removed when the program ends.
struct Scratch {
    Scratch() {
        std::string pattern = (std::filesystem::temp_directory_path() / "dz-jobfile-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};

const std::filesystem::path& Folder() {
    static const Scratch scratch;
    return scratch.path;
}

void Write(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || Folder().empty())
        return 0;
    const size_t jobBytes = std::min<size_t>(plat::ReadLe32(data), size - 4);
    const auto job = Folder() / "Job.dat";
    Write(job, data + 4, jobBytes);
    Write(Folder() / "JobData.dat", data + 4 + jobBytes, size - 4 - jobBytes);
    Loader loader(job.string());
    loader.LoadFile();
    return 0;
}
