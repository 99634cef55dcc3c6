// The system's request that a program end (SIGTERM, SIGINT) turned into something a message loop
// can watch: while a TerminationSignal lives, either signal writes its number into a pipe whose
// read end the loop watches, so the program's own close runs on its UI thread instead of the
// process dying with its temporary files, sockets and settings left as they were. After the first
// request the signals take their default action again, so a second one ends a program whose close
// hangs. One object at a time; the dispositions before it come back when it goes.
#pragma once

#include <optional>

namespace plat {

class TerminationSignal {
public:
    TerminationSignal();
    ~TerminationSignal();
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

    // False when the pipe or the handlers could not be set up (or another object is armed).
    bool IsArmed() const { return m_readFd >= 0; }
    // The pipe's read end (non-blocking); readable once a signal came. -1 when not armed.
    int ReadFd() const { return m_readFd; }
    // Drains the pipe: the last signal number it held, or nothing when no signal came.
    std::optional<int> TakeSignal();

private:
    int m_readFd = -1;
};

} // namespace plat
