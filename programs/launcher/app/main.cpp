// pexil: asks the client to find and play the recorded moment named in the command file.
#include "platform/base/Notice.h"
#include "platform/strings/ResString.h"
#include "programs/launcher/ExitCodes.h"
#include "programs/launcher/Pexil.h"
#include "programs/launcher/SingleInstance.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Notices stay on standard error, in the words of the station's string table.
    plat::SetNoticeTextSource(TableNoticeTexts());
    try {
        // One copy at a time; a later copy leaves the command to the one already at work.
        pexil::SingleInstance instance;
        switch (instance.GetState()) {
        case pexil::SingleInstance::State::First:
            break;
        case pexil::SingleInstance::State::AnotherCopyRuns:
            return pexil::kExitOk;
        case pexil::SingleInstance::State::Failed:
            plat::Notify(plat::NoticeKind::Error,
                         "pexil: cannot create " + pexil::SingleInstance::GuardPath().string());
            return pexil::kExitStartupFailed;
        }
        const std::vector<std::string> args(argv + 1, argv + argc);
        pexil::PexilOptions options;
        if (const int code = pexil::Pexil::ReadOptions(args, options); code != pexil::kExitOk)
            return code;
        pexil::Pexil run(std::move(options));
        return run.Run();
    } catch (const std::bad_alloc&) {
        std::fputs("pexil: out of memory\n", stderr);
        return pexil::kExitOutOfMemory;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pexil: failed: %s\n", e.what());
        return pexil::kExitStartupFailed;
    }
}
