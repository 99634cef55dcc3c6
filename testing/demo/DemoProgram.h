// A program the demo started (the client, the status monitor): the demo looks at it while it runs
// and says at once, on one line, when it ended by itself and how, and ends it on the demo's way
// out. What failed is kept for the demo's last line and its exit code.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace demo {

// What failed while the demo ran, one text each ("corvina ended with code 134 (signal 6: ...)").
using DemoFailures = std::vector<std::string>;

// Writes one of the demo's lines and flushes it, so a reader sees it at once (nothing for null).
void Say(std::FILE* out, const std::string& line);

// "code N", with the signal that ended the program when the code stands for one (128 + signal).
std::string EndedWithCode(int code);

class DemoProgram {
public:
    // role: the line's first word ("client", "monitor").
    explicit DemoProgram(std::string role) : m_role(std::move(role)) {}
    ~DemoProgram();
    DemoProgram(const DemoProgram&) = delete;
    DemoProgram& operator=(const DemoProgram&) = delete;

    // The program now runs as pid; name is its file's name, for the lines.
    void Started(int pid, std::string name);
    int Pid() const { return m_pid; }
    bool Runs() const { return m_pid > 0; }

    // Whether it has ended by itself since the last look; then a line says how, at once. Code 0
    // is an orderly end (a person closed it); any other code, or a signal, is a failure.
    bool EndedByItself(std::FILE* out, DemoFailures& failures);
    // Asks it to end (SIGTERM) and kills it when it stays kProgramEndMs; the line says how it
    // ended. Ending with code 0 or on the signal is in order; another code, or staying, a failure.
    void End(std::FILE* out, DemoFailures& failures);

private:
    void Report(int code, bool byItself, bool killed, std::FILE* out, DemoFailures& failures);

    const std::string m_role;
    std::string m_name;
    int m_pid = -1;
};

} // namespace demo
