// The launcher's run: read the command file, hand the command to the client's command port and,
// when the client does not answer, start it and keep trying for a while.
#pragma once

#include "programs/launcher/CommandPort.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pexil {

struct PexilOptions {
    std::filesystem::path commandFile;
    std::filesystem::path clientProgram;
    uint16_t port = CommandPort::kDefaultPort;
    uint32_t answerWaitMs = CommandPort::kAnswerWaitMs;
};

class Pexil {
public:
    // After starting the client: one wait for it to come up, then tries a second apart.
    static constexpr uint32_t kClientStartWaitMs = 3000;
    static constexpr int kTriesAfterStart = 11;
    static constexpr uint32_t kRetryWaitMs = 1000;
    // The command port is the station's (CommandPortSetting.h); this variable moves it further, to
    // a test's own listener.
    static constexpr const char* kTestPortVariable = "PEXIL_TEST_COMMAND_PORT";

    using SleepFunction = std::function<void(uint32_t ms)>;

    // Options from the command line (nothing, or the command file's local path) and the station:
    // the command file defaults to c:\dvrcmd\PEXIL.DAT through the drive map. kExitOk, or the
    // exit code after a message.
    static int ReadOptions(const std::vector<std::string>& args, PexilOptions& options);

    // sleep stands in for the waits (tests); empty: really wait.
    explicit Pexil(PexilOptions options, SleepFunction sleep = {});

    // The whole run; answers the exit code. Every failure is reported through the notice sink.
    int Run();

    // The client started by the run, when one was.
    std::optional<int> StartedClient() const { return m_startedClient; }

private:
    int RunSteps();
    int SendWithClientStart(const std::string& command);
    void Sleep(uint32_t ms) const;

    PexilOptions m_options;
    SleepFunction m_sleep;
    std::optional<int> m_startedClient;
};

} // namespace pexil
