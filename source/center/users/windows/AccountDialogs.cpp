#include "source/center/users/windows/AccountDialogs.h"

#include "source/center/users/AccountFile.h"
#include "source/center/users/AccountPassword.h"

#include <cstdlib>
#include <utility>

namespace account_ui {
namespace {

ProgramExit& ExitHook() {
    static ProgramExit hook;
    return hook;
}

} // namespace

ProgramExit SetProgramExit(ProgramExit exit) {
    return std::exchange(ExitHook(), std::move(exit));
}

void EndProgram(int code) {
    if (ExitHook()) {
        ExitHook()(code);
        return;
    }
    std::exit(code);
}

CheckResult CheckStationPassword(const std::string& entered) {
    users::AccountFileLines lines;
    if (users::ReadAccountFile(lines) != 0)
        return CheckResult::NoFile;
    switch (users::CheckAccountPassword(lines.line1, entered)) {
    case users::AccountCheck::Right:
        return CheckResult::Right;
    case users::AccountCheck::RightOldForm: {
        // The password is known now: the reversible form gives way to a hash. A failed rewrite
        // keeps the old line, which is accepted again next time.
        const std::string hashed = users::MakeAccountPasswordLine(entered);
        if (!hashed.empty()) {
            lines.line1 = hashed;
            users::WriteAccountFile(lines);
        }
        return CheckResult::Right;
    }
    case users::AccountCheck::Wrong:
        break;
    }
    return CheckResult::Wrong;
}

} // namespace account_ui
