// Helpers of the common module's tests: fixture paths, environment variables set for one test,
// and a recorder of user notices.
#pragma once

#include "testing/NoticeRecorder.h"
#include "testing/ScopedEnv.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace common_test {

inline std::filesystem::path DataFolder() {
    return DZ_COMMON_TEST_DATA;
}

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Environment variables and the time zone for one test, and a recorder of user notices.
using testing_support::NoticeRecorder;
using testing_support::ScopedEnv;
using testing_support::ScopedTimeZone;

} // namespace common_test
