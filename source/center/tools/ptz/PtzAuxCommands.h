// What the two AUX command windows send, apart from their windows: the parameter of an extended
// command (request 1602) and the fixed command lists of the unlocked-commands window with its
// 12-byte record (request 430).
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The parameter typed for a command whose maximum is paramMax: an empty text gives -1, up to 8
// characters their leading decimal number, a longer text 2147483647. Then a maximum below 0
// gives 0, a maximum above 0 the remainder of the parameter by maximum + 1 (the dividend's sign,
// taken in 64 bits so that the largest maximum does not overflow), a maximum of 0 the parameter.
int32_t ReduceAuxParameter(const std::string& typed, int32_t paramMax);

struct PTZ_AUX_ENTRY {
    const char* name;
    int32_t code;
};
struct PTZ_AUX_LIST {
    int32_t type; // 1 Aux On, 2 Aux Off, 4 Set, 5 Shot
    int radioId;
    std::span<const PTZ_AUX_ENTRY> entries;
};
std::span<const PTZ_AUX_LIST> PtzAuxCommandLists();

// The 12-byte record of request 430: type, value, camera.
struct PTZ_AUX_RECORD {
    int32_t nType;
    int32_t nValue;
    int32_t nCamera;
};
static_assert(sizeof(PTZ_AUX_RECORD) == 12);
