#include "testing/TempStation.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace testing_support {

TempStation::TempStation() {
    if (const char* home = std::getenv("DIZUDE_HOME"))
        m_previousHome = home;
    std::string pattern = (std::filesystem::temp_directory_path() / "dizude-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary station root");
    m_root = pattern;
    setenv("DIZUDE_HOME", m_root.c_str(), 1);
}

TempStation::~TempStation() {
    if (m_previousHome)
        setenv("DIZUDE_HOME", m_previousHome->c_str(), 1);
    else
        unsetenv("DIZUDE_HOME");
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
}

std::filesystem::path TempStation::WriteFile(const std::filesystem::path& relative, const std::string& bytes) const {
    auto path = m_root / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string TempStation::ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace testing_support
