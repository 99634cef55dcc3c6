/*
 * Supplies the fixed tables of AUX commands, grouped by command type, and reduces a typed
 * parameter to the range its command takes. The two parts share no state.
 */
#include "source/center/tools/ptz/PtzAuxCommands.h"

#include <cstdlib>
#include <limits>

namespace {

constexpr size_t kShortTextMax = 8;

// Codes are not unique even within this list: 57 and 66 each stand beside two names, so a code
// alone cannot be turned back into an entry.
constexpr PTZ_AUX_ENTRY kAuxOn[] = {
    {"SCAN", 1},
    {"AUTOPAN", 2},
    {"PRESET TOUR", 8},
    {"PRESET PERIOD", 15},
    {"EDIT PRESET TITLE", 62},
    {"RECORD A", 100},
    {"RECORD B", 101},
    {"CONT.PLAYBACK A", 50},
    {"PLAYBACK A", 51},
    {"CONT.PLAYBACK B", 52},
    {"PLAYBACK B", 53},
    {"SCAN AUTOPAN SPEED", 14},
    {"BACK LIGHT COMPNSTN", 20},
    {"VIEW FACTORY SETTING", 47},
    {"SOFTWARE VERSION", 66},
    {"NIGHT MODE", 57},
    {"DAY/NIGHT MENU", 56},
    {"PRESET MENU", 66},
    {"PRESET SAVE", 57},
    {"EDT PRESET TOUR", 56},
};
constexpr PTZ_AUX_ENTRY kAuxOff[] = {
    {"SCAN", 1},
    {"AUTOPAN", 2},
    {"PRESET TOUR", 8},
    {"PRESET PERIOD", 15},
    {"EDIT PRESET TITLE", 62},
    {"RECORD A", 100},
    {"RECORD B", 101},
    {"CONT.PLAYBACK A", 50},
    {"PLAYBACK A", 51},
    {"CONT.PLAYBACK B", 52},
    {"PLAYBACK B", 53},
    {"SCAN AUTOPAN SPEED", 14},
    {"BACK LIGHT COMPNSTN", 20},
    {"NIGHT MODE", 57},
};
constexpr PTZ_AUX_ENTRY kSet[] = {
    {"PRESET MUNU", 100},
    {"RESET SAVE", 99},
    {"EDT PRESET TOUR", 900},
    {"MODIFY PRESET TOUR", 901},
};
constexpr PTZ_AUX_ENTRY kShot[] = {
    {"PRESET CALL", 100},
    {"EDT PRESET TOUR", 900},
    {"MODIFT PRESET TOUR", 901},
};
// The type is needed to tell commands apart: SCAN has code 1 in both kAuxOn and kAuxOff, and 900
// is in both kSet and kShot. The spans point at static arrays, so they stay valid for the whole
// run.
constexpr PTZ_AUX_LIST kLists[] = {
    {1, 1093, kAuxOn},
    {2, 1094, kAuxOff},
    {4, 1095, kSet},
    {5, 1096, kShot},
};

} // namespace

std::span<const PTZ_AUX_LIST> PtzAuxCommandLists() {
    return kLists;
}

int32_t ReduceAuxParameter(const std::string& typed, int32_t paramMax) {
    int64_t parameter;
    if (typed.empty())
        parameter = -1;
    else if (typed.size() <= kShortTextMax)
        parameter = std::atoi(typed.c_str()); // eight characters always fit
    else
        parameter = std::numeric_limits<int32_t>::max();
    if (paramMax < 0)
        return 0;
    // With a maximum of 9, "12" gives 2, an empty text stays -1, and a text of nine characters
    // gives 2147483647 % 10 = 7.
    if (paramMax > 0)
        parameter %= static_cast<int64_t>(paramMax) + 1;
    return static_cast<int32_t>(parameter);
}
