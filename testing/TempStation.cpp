/*
 * Creates a throwaway folder tree and points two environment variables at it. The constructor
 * makes the folders first and sets the variables last; the destructor undoes both in the opposite
 * order. The file helpers leave that state alone.
 */
#include "testing/TempStation.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testing_support {

TempStation::TempStation() {
    std::string pattern = (std::filesystem::temp_directory_path() / "dizude-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern holds the real folder name afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary station root");
    m_base = pattern;
    m_root = m_base / "station";
    m_runtime = m_base / "runtime";
    if (::mkdir(m_root.c_str(), 0700) != 0 || ::mkdir(m_runtime.c_str(), 0700) != 0) {
        // The destructor does not run when a constructor throws, so the base folder is removed
        // here.
        std::error_code ec;
        std::filesystem::remove_all(m_base, ec);
        throw std::runtime_error("cannot create a temporary station root");
    }
    m_homeEnv.emplace("DIZUDE_HOME", m_root.string());
    m_runtimeEnv.emplace("XDG_RUNTIME_DIR", m_runtime.string());
}

TempStation::~TempStation() {
    m_runtimeEnv.reset();
    m_homeEnv.reset();
    std::error_code ec;
    std::filesystem::remove_all(m_base, ec);
}

std::filesystem::path TempStation::WriteFile(const std::filesystem::path& relative,
                                             const std::string& bytes) const {
    // An absolute path here would replace m_root rather than be joined to it.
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
