// fakesite: runs the fake site so that a person can point the client at it. It listens until it
// is interrupted, prints its ports, serves live video, files from a folder and recorded video it
// makes at start, and can refuse or ignore logins and put faults on the wire. Its clock (in its
// login answer and its answer to the site-time request) is this machine's time in UTC, or runs on
// from the moment --site-time gives. With a status port
// it also serves the recorder's status side (states, memos, system log) to the status monitor;
// SIGUSR1 silences that side and wakes it again.
// The status side comes first: its headers use names that other headers take as keywords.
#include "testing/statussite/StatusSite.h"

#include "source/center/session/ServiceCodes.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/RecordedStore.h"
#include "testing/fakesite/SiteClock.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

// Only prints, to the error stream. Its callers return 2 themselves, which tells a bad command
// line from a start that failed, ended with 1.
void Usage(const char* program) {
    std::fprintf(
        stderr,
        "usage: %s [--bind ADDRESS] [--control-port N] [--video-port N] [--version TEXT]\n"
        "          [--password TEXT] [--refuse 206|207|208] [--silent-login] [--alive-ms N]\n"
        "          [--live-rate N] [--files FOLDER] [--record FOLDER]\n"
        "          [--site-time \"YYYY-MM-DD HH:MM:SS\"]\n"
        "          [--status-port N] [--status-db FILE]\n"
        "          [--fault drip|stall|stall-mid-frame|close-mid-frame|negative-length|huge-length]\n"
        "The site lets in a login with the password given (default \"%s\").\n"
        "Its clock is this machine's time in UTC, or runs on from --site-time.\n"
        "--status-port serves the status side too (0: any free port; its database is made afresh\n"
        "in --status-db, by default a file in the temporary folder); SIGUSR1 silences it and wakes\n"
        "it again.\n",
        program, fakesite::kSitePassword);
}

// Matches the whole name against a fixed table, case included. An unlisted name returns false and
// leaves fault untouched, so the caller's earlier value stands.
bool ParseFault(const std::string& name, fakesite::Fault& fault) {
    struct Named {
        const char* name;
        fakesite::Fault fault;
    };
    // The rows use the spellings that the usage text offers after --fault, so a new fault needs
    // both a row here and a word there.
    static constexpr Named kFaults[] = {
        {"drip", fakesite::Fault::Drip},
        {"stall", fakesite::Fault::Stall},
        {"stall-mid-frame", fakesite::Fault::StallMidFrame},
        {"close-mid-frame", fakesite::Fault::CloseMidFrame},
        {"negative-length", fakesite::Fault::NegativeLength},
        {"huge-length", fakesite::Fault::HugeLength},
    };
    for (const auto& f : kFaults) {
        if (name == f.name) {
            fault = f.fault;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    std::string bind = "127.0.0.1";
    long controlPort = 8080, videoPort = 8081, aliveMs = 3000;
    fakesite::LoginScript login;
    login.clockInLogin = true;
    // Seconds between the clock the site shows and this machine's. 0 leaves the two the same.
    int64_t clockOffset = 0;
    fakesite::Fault fault = fakesite::Fault::None;
    long liveRate = 30;
    std::string files, record;
    // -1 means no status side at all. 0 could not say that, because it is a valid request for any
    // free port.
    long statusPort = -1;
    std::string statusDb;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value matches its branch only when another argument follows.
        // Given last without one, it falls through to the usage text.
        const bool hasValue = i + 1 < argc;
        if (arg == "--bind" && hasValue) {
            bind = argv[++i];
        } else if (arg == "--control-port" && hasValue) {
            controlPort = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--video-port" && hasValue) {
            videoPort = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--version" && hasValue) {
            login.siteVersion = argv[++i];
        } else if (arg == "--password" && hasValue) {
            login.password = argv[++i];
        } else if (arg == "--refuse" && hasValue) {
            // This option and --silent-login write the same mode, so the later one on the command
            // line wins: "--refuse 207 --silent-login" keeps the code 207 but leaves the mode
            // Silent.
            login.mode = fakesite::LoginScript::Mode::Refuse;
            login.refusalCode = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10));
        } else if (arg == "--silent-login") {
            login.mode = fakesite::LoginScript::Mode::Silent;
        } else if (arg == "--alive-ms" && hasValue) {
            aliveMs = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--live-rate" && hasValue) {
            liveRate = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--files" && hasValue) {
            files = argv[++i];
        } else if (arg == "--record" && hasValue) {
            record = argv[++i];
        } else if (arg == "--site-time" && hasValue) {
            const std::optional<int64_t> at = fakesite::ParseSiteTime(argv[++i]);
            if (!at) {
                Usage(argv[0]);
                return 2;
            }
            // Keeping the difference instead of the moment lets the clock run on. If the given
            // time is 1000 seconds and the machine's is 1600, the offset is -600, and a minute
            // later the site shows 1060.
            clockOffset = *at - fakesite::SiteNow(0).seconds;
        } else if (arg == "--status-port" && hasValue) {
            statusPort = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--status-db" && hasValue) {
            statusDb = argv[++i];
        } else if (arg == "--fault" && hasValue && ParseFault(argv[++i], fault)) {
        } else {
            // Reached by an unknown option, a missing value or a fault name that ParseFault turns
            // down. In the last case the index has already moved past the value, which does not
            // matter because the program ends here.
            Usage(argv[0]);
            return 2;
        }
    }
    // The ports are later narrowed to 16 bits, where 65536 would wrap to 0 and quietly become
    // another request, so they are checked while still long. The live rate must be 1 to 60 frames,
    // and -1 passes for the status port as its "off" value.
    if (controlPort < 0 || controlPort > 65535 || videoPort < 0 || videoPort > 65535 || aliveMs < 0 ||
        liveRate < 1 || liveRate > 60 || statusPort < -1 || statusPort > 65535) {
        Usage(argv[0]);
        return 2;
    }

    // sigwait at the end of main needs these signals blocked, or their default action would end
    // the program before the two sides are stopped. Blocking must come before the first thread
    // starts: a thread with them unblocked could take the signal instead.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr); // the site's threads inherit the mask

    // Stays null without --record, and the site's state is then given a null store.
    std::shared_ptr<fakesite::RecordedStore> store;
    if (!record.empty()) {
        store = std::make_shared<fakesite::RecordedStore>();
        fakesite::RecordedStore::Plan plan;
        plan.folder = record;
        // The recording is made before the site listens, so a client never meets a half-built
        // store, and a failure here has no running site to stop.
        if (!store->Build(plan)) {
            std::fprintf(stderr, "cannot record into %s\n", record.c_str());
            return 1;
        }
    }
    fakesite::FakeSite site;
    // Login, state and alive interval are set before Start, so that the first client to connect
    // already meets them.
    site.SetLogin(login);
    site.UpdateState([&](fakesite::SiteState& s) {
        s.liveFrameRate = static_cast<uint32_t>(liveRate);
        s.filesFolder = files;
        s.store = store;
        s.clockOffsetSeconds = clockOffset;
    });
    site.SetAliveInterval(static_cast<uint32_t>(aliveMs));
    if (!site.Start(static_cast<uint16_t>(controlPort), static_cast<uint16_t>(videoPort), bind)) {
        std::fprintf(stderr, "cannot listen on %s ports %ld and %ld\n", bind.c_str(), controlPort, videoPort);
        return 1;
    }
    site.SetFault(fault);
    // The ports are asked of the site, not taken from the options, since the ones it really
    // listens on are what a caller needs.
    std::printf("fake site on %s: control port %u, video port %u\n", bind.c_str(), site.ControlPort(),
                site.VideoPort());
    // Output to a pipe or file is held in a buffer, so without the flush a script waiting for this
    // line would not see it while the program runs.
    std::fflush(stdout);

    statussite::StatusSite status;
    if (statusPort >= 0) {
        statussite::SitePlan plan;
        // The process number keeps two fake sites running at once from sharing one default
        // database file.
        plan.database = statusDb.empty() ? std::filesystem::temp_directory_path() /
                                               ("fakesite-status-" + std::to_string(::getpid()) + ".db")
                                         : std::filesystem::path(statusDb);
        plan.port = static_cast<uint16_t>(statusPort);
        plan.bindAddress = bind;
        if (!status.Start(plan)) {
            std::fprintf(stderr, "cannot serve the status side on %s port %ld\n", bind.c_str(), statusPort);
            // The fake site is already listening by now, so it is stopped before leaving.
            site.Stop();
            return 1;
        }
        // The seed data is dated by this machine's clock; --site-time does not move it.
        status.Run(
            [](statussite::SiteParts& parts) { statussite::SeedWatchableSite(parts, std::time(nullptr)); });
        std::printf("status side on %s: port %u\n", bind.c_str(), status.Port());
        std::fflush(stdout);
    }

    // Each SIGUSR1 flips this: the first silences the status side, the second wakes it. One that
    // arrives before the loop stays pending, because it is blocked, and is taken by the first
    // sigwait.
    bool silent = false;
    for (;;) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // SIGINT and SIGTERM both leave the loop, so either one leads to the orderly stop below
        // and exit code 0.
        if (signal != SIGUSR1)
            break;
        silent = !silent;
        status.Silence(silent);
        std::printf("status side %s\n", silent ? "silent" : "answering");
        std::fflush(stdout);
    }
    status.Stop();
    site.Stop();
    return 0;
}
