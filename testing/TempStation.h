// A fresh station root for one test: a temporary folder that DIZUDE_HOME points at while the
// object lives; the folder and the previous DIZUDE_HOME are restored afterwards.
#pragma once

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
    // Writes bytes into a file below the root (parents created) and answers its path.
    std::filesystem::path WriteFile(const std::filesystem::path& relative, const std::string& bytes) const;
    // Reads a whole file (empty when missing).
    static std::string ReadFile(const std::filesystem::path& path);

private:
    std::filesystem::path m_root;
    std::optional<std::string> m_previousHome;
};

} // namespace testing_support
