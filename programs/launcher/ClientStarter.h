// Finds and starts the client when its command port does not answer. The client is started
// straight from its installed path with an argument vector: no batch file and no shell line, so
// nothing in a folder that others can write decides what runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace pexil {

class ClientStarter {
public:
    // What the client's installer records about the installed main program.
    static constexpr std::string_view kUninstallKey =
        "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\RODAZIRAZEVE";
    static constexpr std::string_view kMainModuleValue = "Installed MainModule";
    // The client's file name, looked for beside pexil when nothing is installed.
    static constexpr std::string_view kClientFileName = "dizude";

    // The client program: the installed main program when the installer recorded one (a local
    // path, or a Windows path through the drive map), else dizude in pexil's own folder.
    static std::filesystem::path FindClientProgram();

    // Starts the program without arguments, in its own folder (the client looks for its runtime
    // files in its working folder). The child's pid, or nothing when it could not start.
    static std::optional<int> Start(const std::filesystem::path& program);
};

} // namespace pexil
