// Exit codes of pexil. The software that runs pexil already knows 0 to 4; the codes above them
// tell apart the failures that must not pass for a success.
#pragma once

namespace pexil {

inline constexpr int kExitOk = 0;               // sent, or another copy is already at work
inline constexpr int kExitStartupFailed = 1;    // bad command line or the single-copy guard failed
inline constexpr int kExitNoSockets = 2;        // kept for its number; sockets need no start-up here
inline constexpr int kExitNoCommandFile = 3;    // the command file cannot be opened or read
inline constexpr int kExitLineTooShort = 4;     // its first line is shorter than 26 characters
inline constexpr int kExitCommandTooLong = 5;   // longer than the client's command port takes
inline constexpr int kExitBadLine = 6;          // the first line holds a NUL byte
inline constexpr int kExitClientNotStarted = 7; // the client did not answer and cannot be started
inline constexpr int kExitNotSent = 8;          // the client never took the command
inline constexpr int kExitOutOfMemory = 9;      // an allocation failed
inline constexpr int kExitRefused = 10;         // the client answered that it will not take the command
inline constexpr int kExitUnconfirmed = 11;     // sent, but what listens on the port never confirmed it

} // namespace pexil
