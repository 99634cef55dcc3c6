// A tiny program the process tests launch: it shows what a launched child really received.
//   ArgvHelper write <file> [args...]  writes its working folder and then each argument into
//                                      <file>, each followed by a NUL byte, and exits with 7
//   ArgvHelper sleep <ms>              sleeps, then exits with 0
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "write") == 0) {
        std::FILE* out = std::fopen(argv[2], "wb");
        if (!out)
            return 2;
        std::string cwd = std::filesystem::current_path().string();
        std::fwrite(cwd.c_str(), 1, cwd.size() + 1, out);
        for (int i = 3; i < argc; ++i)
            std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, out);
        return std::fclose(out) == 0 ? 7 : 3;
    }
    if (argc == 3 && std::strcmp(argv[1], "sleep") == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argv[2])));
        return 0;
    }
    return 1;
}
