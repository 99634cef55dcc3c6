// The frame-rate coordination of the Motion page and the Advanced Setup dialog, Qt-free: the
// site's capture units from its capability record, one coordinator per unit, the decoder and
// channel masks by unit type, and the camera-by-camera coordination the sliders ask for.
#pragma once

#include "platform/tools/CoordinatorFrames.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr int kTrackedFrameCap = 13; // a camera that tracks objects records at most this
inline constexpr int kMaxCaptureUnits = 2;  // a site records through one or two capture units

// What the capability record (84 bytes) says of the site's capture units.
struct CaptureUnits {
    int count = 0;  // units, 0..2
    int budget = 0; // frames a second the units share; 0: no coordination, 1: not set by hand
    int32_t types[kMaxCaptureUnits] = {};
};
// Reads the unit count (int32 at 4), the budget (at 8) and the unit types (at 12 + 4u). A count
// or budget outside what a site can have (negative, or more than 2 units) reads as none.
CaptureUnits ReadCaptureUnits(const uint8_t* capabilities, size_t size);

// The decoder mask (bits of the unit's 8 decoders) and channel mask of each unit.
struct UnitMasks {
    uint32_t decoders[kMaxCaptureUnits] = {};
    uint32_t channels[kMaxCaptureUnits] = {};
};
// By the first unit's type: 1 one decoder for every camera in use; 3 a decoder per camera, the
// first eight cameras on unit 0 and the others on unit 1; any other four decoders, with two
// units the cameras split 0x0F0F / 0xF0F0 and only decoders 1 and 2 working when a camera is
// captured wider than 384.
UnitMasks ComputeUnitMasks(const CaptureUnits& units, uint16_t inUse, const int32_t widths[16]);

using Coordinators = std::vector<std::unique_ptr<CCoordinatorFrames>>;

// One coordinator per unit, each initiated with the budget (half of it each with two units).
// False, and none made, when the budget is 0; true when they exist already.
bool CreateCoordinators(Coordinators& coords, const CaptureUnits& units);
// Sets the masks, decoder maxima (F; F / 3 for a wide camera of type-3 units on a two-unit site)
// and enabled decoders and channels. frameMax is 25 or 30 by the video standard.
bool SetupCoordinators(Coordinators& coords, const CaptureUnits& units, uint16_t inUse, int frameMax,
                       const int32_t widths[16]);
// The first unit serving the camera (0..15) coordinates it to frames; false when none serves it.
bool CoordinateCamera(Coordinators& coords, int camera, int frames);
// The rate the units give the camera, or -1 when no unit serves it.
int CoordinatedRate(const Coordinators& coords, int camera);
// Balances every initiated unit (the Default button).
void BalanceCoordinators(Coordinators& coords);
// A slider position for a camera: cut to 13 when the camera tracks objects.
int CapTracked(int frames, uint16_t trackedMask, int camera);
