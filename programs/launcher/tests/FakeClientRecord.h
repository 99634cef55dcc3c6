// Reads what the fake client recorded: one entry per start, with its working folder and argv.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct FakeClientStart {
    std::string workingFolder;
    std::vector<std::string> args; // argv, argv[0] first
};

// Every complete entry in the record file, in start order; empty when there is none.
std::vector<FakeClientStart> ReadFakeClientStarts(const std::filesystem::path& record);
