// fakesite: runs the fake site so that a person can point the client at it. It listens until it
// is interrupted, prints its ports, serves live video, files from a folder and recorded video it
// makes at start, and can refuse or ignore logins and put faults on the wire.
#include "source/center/session/ServiceCodes.h"
#include "testing/fakesite/FakeSite.h"
#include "testing/fakesite/RecordedStore.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Usage(const char* program) {
    std::fprintf(
        stderr,
        "usage: %s [--bind ADDRESS] [--control-port N] [--video-port N] [--version TEXT]\n"
        "          [--password TEXT] [--refuse 206|207|208] [--silent-login] [--alive-ms N]\n"
        "          [--live-rate N] [--files FOLDER] [--record FOLDER]\n"
        "          [--fault drip|stall|stall-mid-frame|close-mid-frame|negative-length|huge-length]\n"
        "The site lets in a login with the password given (default \"%s\").\n",
        program, fakesite::kSitePassword);
}

bool ParseFault(const std::string& name, fakesite::Fault& fault) {
    struct Named {
        const char* name;
        fakesite::Fault fault;
    };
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
    fakesite::Fault fault = fakesite::Fault::None;
    long liveRate = 30;
    std::string files, record;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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
        } else if (arg == "--fault" && hasValue && ParseFault(argv[++i], fault)) {
        } else {
            Usage(argv[0]);
            return 2;
        }
    }
    if (controlPort < 0 || controlPort > 65535 || videoPort < 0 || videoPort > 65535 || aliveMs < 0 ||
        liveRate < 1 || liveRate > 60) {
        Usage(argv[0]);
        return 2;
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr); // the site's threads inherit the mask

    std::shared_ptr<fakesite::RecordedStore> store;
    if (!record.empty()) {
        store = std::make_shared<fakesite::RecordedStore>();
        fakesite::RecordedStore::Plan plan;
        plan.folder = record;
        if (!store->Build(plan)) {
            std::fprintf(stderr, "cannot record into %s\n", record.c_str());
            return 1;
        }
    }
    fakesite::FakeSite site;
    site.SetLogin(login);
    site.UpdateState([&](fakesite::SiteState& s) {
        s.liveFrameRate = static_cast<uint32_t>(liveRate);
        s.filesFolder = files;
        s.store = store;
    });
    site.SetAliveInterval(static_cast<uint32_t>(aliveMs));
    if (!site.Start(static_cast<uint16_t>(controlPort), static_cast<uint16_t>(videoPort), bind)) {
        std::fprintf(stderr, "cannot listen on %s ports %ld and %ld\n", bind.c_str(), controlPort, videoPort);
        return 1;
    }
    site.SetFault(fault);
    std::printf("fake site on %s: control port %u, video port %u\n", bind.c_str(), site.ControlPort(),
                site.VideoPort());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    site.Stop();
    return 0;
}
