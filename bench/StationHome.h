// A station of the benchmark's own for the live benchmarks' sessions: a fresh home folder for the
// settings (and offscreen painting for those that paint), made before the application object,
// which reads the environment, and removed with the object; the session finds the fake site's
// ports in its settings.
#pragma once

#include "platform/base/Settings.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace bench {

class StationHome {
public:
    explicit StationHome(const char* name) {
        std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
        if (!mkdtemp(pattern.data()))
            std::abort();
        m_path = pattern;
        chmod(m_path.c_str(), 0700);
        setenv("DIZUDE_HOME", m_path.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_path.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
    ~StationHome() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    StationHome(const StationHome&) = delete;
    StationHome& operator=(const StationHome&) = delete;

    // The site's ports in the settings the session reads them from; after the application object.
    static void SetSitePorts(uint16_t control, uint16_t video) {
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Control_Port",
                                  std::to_string(control));
        plat::Settings::SetString(plat::Hive::LocalMachine, "SOFTWARE\\ZER4\\PORT", "Main_Video_Port",
                                  std::to_string(video));
    }

private:
    std::string m_path;
};

} // namespace bench
