// What the three station account dialogs share: the string ids of their texts and messages, the
// exit after three wrong passwords, and the check of an entered password against the account
// file (which rewrites a password of the older form as a hash once it has been accepted).
#pragma once

#include "platform/ui/WinDefs.h"

#include <functional>
#include <string>

namespace account_ui {

inline constexpr UINT IDS_USER_NAME = 65216;
inline constexpr UINT IDS_PASSWORD = 65217;
inline constexpr UINT IDS_CONFIRM_PASSWORD = 65218;
inline constexpr UINT IDS_ENTER_PASSWORD = 65223;
inline constexpr UINT IDS_VALID_PASSWORD = 65224;
inline constexpr UINT IDS_TOO_MANY_ATTEMPTS = 65225;
inline constexpr UINT IDS_ENTER_NEW_PASSWORD = 65226;
inline constexpr UINT IDS_NO_MATCH = 65227;
inline constexpr UINT IDS_CANNOT_CREATE = 65228;
inline constexpr UINT IDS_NEW_ACCOUNT = 65229;
inline constexpr UINT IDS_CHANGE_PASSWORD = 65322;
inline constexpr UINT IDS_CHANGE_ACCOUNT = 65323;
inline constexpr UINT IDS_OLD_PASSWORD = 65324;
inline constexpr UINT IDS_NEW_PASSWORD = 65325;
inline constexpr UINT IDS_COULD_NOT_OPEN = 65363;
inline constexpr UINT IDS_OK = 64659;
inline constexpr UINT IDS_CANCEL = 64660;

// Wrong passwords in one dialog before the program ends, and the code it ends with.
inline constexpr int kMaxWrongPasswords = 3;
inline constexpr int kTooManyAttemptsExitCode = 3;

// Ends the program with code; tests put a recorder in its place. Answers the hook it replaces.
using ProgramExit = std::function<void(int code)>;
ProgramExit SetProgramExit(ProgramExit exit);
void EndProgram(int code);

enum class CheckResult {
    Right,
    Wrong,
    NoFile, // the account file could not be read
};
// Checks entered against line 1 of the account file; a right password of the older form is
// rewritten as a hash, keeping lines 2 and 3.
CheckResult CheckStationPassword(const std::string& entered);

} // namespace account_ui
