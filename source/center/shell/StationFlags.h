// The station's variant flags, kept as 32-bit values of HKEY_LOCAL_MACHINE\software\zer4 in the
// settings store: the OEM variant code, the lite edition and the central-station mode. Every call
// reads the store afresh (the installer or another program may change them), and no error reaches
// the caller: whatever cannot be read counts as 0.
#pragma once

// The key that holds the flags.
inline constexpr const char* kStationFlagsKey = "software\\zer4";

// OEM variant codes.
inline constexpr int OEM_DEFAULT = 0;
inline constexpr int OEM_201 = 201;
inline constexpr int OEM_202 = 202;
inline constexpr int OEM_203 = 203;
inline constexpr int OEM_204 = 204;

// "COemType": 201, 202, 203 or 204 as stored; any other number, or no value, is the default
// variant 0.
int GetOemType();
// "CLiteType": 1 when the value is not 0, else 0.
int IsLiteType();
// "CentralStation": 1 only when the value is exactly 1, else 0.
int IsCentralStation();
