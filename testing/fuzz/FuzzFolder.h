// A folder of its own for a fuzz target whose parser reads and writes files: made once, removed
// when the program ends. The station root is set to it too, so that what the code under
// test keeps beside the station (log folders and the like) stays inside it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzz_support {

inline const std::filesystem::path& FuzzFolder() {
    static const std::filesystem::path base = [] {
        // In memory where the machine has it: the code under test syncs what it writes, which on
        // a disk would slow the fuzzing to a crawl.
        std::error_code ec;
        const bool memory = std::filesystem::is_directory("/dev/shm", ec);
        std::string name = memory ? "/dev/shm/dz-fuzz-XXXXXX" : "/tmp/dz-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name.data());
        std::filesystem::path path(made ? made : "/tmp/dz-fuzz");
        ::setenv("DIZUDE_HOME", (path / "station").c_str(), 1);
        return path;
    }();
    // Registered once the path exists, so it runs before the path is destroyed.
    static const bool removed = std::atexit([] {
                                    std::error_code ec;
                                    std::filesystem::remove_all(base, ec);
                                }) == 0;
    (void)removed;
    return base;
}

// The input as a whole file at path; false when it could not be written.
inline bool WriteInput(const std::filesystem::path& path, const uint8_t* data, size_t size) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// One reader of a target that serves a family of files: it gets the input after the choosing byte.
using Reader = void (*)(const uint8_t* data, size_t size);

// Runs the reader the input's first byte picks (its value modulo the count) over the rest.
template <size_t N> void RunPicked(const uint8_t* data, size_t size, const Reader (&readers)[N]) {
    if (size > 0)
        readers[data[0] % N](data + 1, size - 1);
}

// An input read as a script, step by step; past its end every value is zero.
class Script {
public:
    Script(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // A little-endian number of the given count of bytes (at most 4).
    uint32_t Word(int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value |= uint32_t(Byte()) << (8 * i);
        return value;
    }
    void Bytes(void* out, size_t length) {
        auto* target = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < length; ++i)
            target[i] = Byte();
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Stops the run where a property of the parser fails to hold, naming the line that states it.
inline void Require(bool holds, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (holds)
        return;
    std::fprintf(stderr, "property failed at %s:%d\n", file, line);
    std::abort();
}

} // namespace fuzz_support
