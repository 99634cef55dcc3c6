// Stands in for the client in pexil's tests: appends one record of how it was started (working
// folder and every argument) to the file named by PEXIL_FAKE_CLIENT_RECORD, in one write, and
// ends. Ends with 2 when it has nowhere to write.
#include <climits>
#include <fcntl.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    const char* recordPath = getenv("PEXIL_FAKE_CLIENT_RECORD");
    if (recordPath == nullptr || *recordPath == '\0')
        return 2;
    char cwd[PATH_MAX];
    std::string record = "start\ncwd ";
    record += getcwd(cwd, sizeof cwd) ? cwd : "?";
    record += '\n';
    for (int i = 0; i < argc; ++i) {
        record += "arg ";
        record += argv[i];
        record += '\n';
    }
    record += "end\n";
    const int fd = open(recordPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return 2;
    const bool written = write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    close(fd);
    return written ? 0 : 2;
}
