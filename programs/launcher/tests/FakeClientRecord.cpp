/*
 * Turns the fake client's line-based record back into one entry per block that runs from a start
 * line to its end line, skipping lines outside a block.
 */
#include "programs/launcher/tests/FakeClientRecord.h"

#include "testing/TempStation.h"

#include <sstream>

std::vector<FakeClientStart> ReadFakeClientStarts(const std::filesystem::path& record) {
    std::vector<FakeClientStart> starts;
    std::istringstream in(testing_support::TempStation::ReadFile(record));
    std::string line;
    FakeClientStart current;
    bool open = false;
    while (std::getline(in, line)) {
        // Starting afresh here drops a block that never reached its end line.
        if (line == "start") {
            current = {};
            open = true;
        } else if (open && line.rfind("cwd ", 0) == 0) {
            current.workingFolder = line.substr(4);
        } else if (open && line.rfind("arg ", 0) == 0) {
            current.args.push_back(line.substr(4));
        } else if (open && line == "end") {
            starts.push_back(current);
            open = false;
        }
    }
    return starts;
}
