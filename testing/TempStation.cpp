#include "testing/TempStation.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {
namespace {

std::optional<std::string> GetVariable(const char* name) {
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

void RestoreVariable(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

} // namespace

TempStation::TempStation() {
    m_previousHome = GetVariable("DIZUDE_HOME");
    m_previousRuntime = GetVariable("XDG_RUNTIME_DIR");
    std::string pattern = (std::filesystem::temp_directory_path() / "dizude-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary station root");
    m_base = pattern;
    m_root = m_base / "station";
    m_runtime = m_base / "runtime";
    if (::mkdir(m_root.c_str(), 0700) != 0 || ::mkdir(m_runtime.c_str(), 0700) != 0)
        throw std::runtime_error("cannot create a temporary station root");
    setenv("DIZUDE_HOME", m_root.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_runtime.c_str(), 1);
}

TempStation::~TempStation() {
    RestoreVariable("DIZUDE_HOME", m_previousHome);
    RestoreVariable("XDG_RUNTIME_DIR", m_previousRuntime);
    std::error_code ec;
    std::filesystem::remove_all(m_base, ec);
}

std::filesystem::path TempStation::WriteFile(const std::filesystem::path& relative,
                                             const std::string& bytes) const {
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
