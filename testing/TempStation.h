// A fresh station root for one test: a temporary folder that DIZUDE_HOME points at while the
// object lives, and beside it a private runtime folder that XDG_RUNTIME_DIR points at (where the
// settings store keeps volatile keys), so a test leaves nothing in the user's real folders. Both
// folders and the previous variables are restored afterwards.
#pragma once

#include "testing/ScopedEnv.h"

#include <filesystem>
#include <optional>
#include <string>

namespace testing_support {

class TempStation {
public:
    TempStation();
    ~TempStation();
    TempStation(const TempStation&) = delete;
    TempStation& operator=(const TempStation&) = delete;

    const std::filesystem::path& Root() const { return m_root; }
    // The folder XDG_RUNTIME_DIR names while the object lives (mode 0700).
    const std::filesystem::path& RuntimeDir() const { return m_runtime; }
    // Writes bytes into a file below the root (parents created) and answers its path.
    std::filesystem::path WriteFile(const std::filesystem::path& relative, const std::string& bytes) const;
    // Reads a whole file (empty when missing).
    static std::string ReadFile(const std::filesystem::path& path);

private:
    std::filesystem::path m_base; // holds the root and the runtime folder
    std::filesystem::path m_root;
    std::filesystem::path m_runtime;
    std::optional<ScopedEnv> m_homeEnv;
    std::optional<ScopedEnv> m_runtimeEnv;
};

} // namespace testing_support
