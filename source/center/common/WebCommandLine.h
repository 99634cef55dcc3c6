// The command-line connect mode of the client: other software starts it with "WEB" and four
// fields separated by single blanks, and the client connects at once to the site they name. Here
// are the parser of that command line and the check that keeps a second copy of the installed
// program from starting in that mode.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The application keeps five fields of 100 characters (with the terminator); the parser fills
// fields 1 to 4 (slots 0 to 3), the fifth stays empty.
inline constexpr size_t kWebFieldCount = 5;
inline constexpr size_t kWebFieldSize = 100;
using WebFields = char[kWebFieldCount][kWebFieldSize];

// Parses "WEB f1 f2 f3 f4": the line starts with "WEB" and a blank (anything else, "WEBx" or
// "WEB\t" among them, is refused), the first field starts just after that blank, each field
// ends at the next blank (two blanks in a row make an empty field), text after the fourth field is
// ignored. Clears all fields first. True, with webMode set, when four fields were found; false
// (webMode unchanged) for fewer fields, or for a field longer than 99 characters, which is refused
// rather than cut: a cut address or password would reach the wrong site or fail its login.
bool ParseWebCommandLine(std::string_view commandLine, WebFields& fields, bool& webMode);

// The file name (after the last separator) of the installed main program, as the system's
// uninstall entry names it; empty when the entry has none.
std::string GetMainModuleName();

// How many running processes have that executable file name, ignoring case (the caller
// included); 0 when the process list cannot be read.
int CountProcessesNamed(std::string_view fileName);
