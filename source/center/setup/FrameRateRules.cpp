/*
 * Shares a site's frame budget among its cameras through one coordinator per capture unit.
 * ReadCaptureUnits decodes the capability record, CreateCoordinators builds the list, and
 * SetupCoordinators applies the masks of ComputeUnitMasks to it. Creation must come first, since
 * setup fails on an empty list, and both need the same units because types and masks are indexed
 * alongside the coordinators. After setup, a camera's unit is found by asking which one has a
 * decoder associated with it.
 */
#include "source/center/setup/FrameRateRules.h"

#include <bit>
#include <cstring>

CaptureUnits ReadCaptureUnits(const uint8_t* capabilities, size_t size) {
    CaptureUnits units;
    // Room for both type entries is required, 20 bytes in all, even when the record names a single
    // unit.
    if (!capabilities || size < 12 + 4 * kMaxCaptureUnits)
        return units;
    int32_t count = 0, budget = 0;
    std::memcpy(&count, capabilities + 4, 4);
    std::memcpy(&budget, capabilities + 8, 4);
    // The count is checked before it bounds the copy into types, which has two entries. A refused
    // record returns the zero defaults, for which CreateCoordinators makes nothing.
    if (count < 0 || count > kMaxCaptureUnits || budget < 0)
        return units;
    units.count = count;
    units.budget = budget;
    for (int u = 0; u < count; ++u)
        std::memcpy(&units.types[u], capabilities + 12 + 4 * u, 4);
    return units;
}

UnitMasks ComputeUnitMasks(const CaptureUnits& units, uint16_t inUse, const int32_t widths[16]) {
    UnitMasks m;
    const uint32_t a = inUse;
    switch (units.count > 0 ? units.types[0] : 0) {
    case 1:
        m.channels[0] = a;
        m.decoders[0] = 1;
        break;
    case 3:
        m.channels[0] = a & 0x00FF;
        m.decoders[0] = 0xFF;
        if (units.count > 1) {
            m.channels[1] = a & 0xFF00;
            m.decoders[1] = 0xFF;
        }
        break;
    default:
        m.channels[0] = a;
        m.decoders[0] = 15;
        if (units.count > 1) {
            // Unit 0 takes cameras 1-4 and 9-12, unit 1 takes 5-8 and 13-16.
            m.channels[0] = a & 0x0F0F;
            m.channels[1] = a & 0xF0F0;
            bool wide = false;
            for (int c = 0; c < 16; ++c)
                wide = wide || widths[c] > 384;
            // 6 is binary 0110, so decoders 1 and 2 counted from 0. One wide camera restricts both
            // units, whichever of them it belongs to.
            m.decoders[0] = m.decoders[1] = wide ? 6 : 15;
        }
        break;
    }
    return m;
}

bool CreateCoordinators(Coordinators& coords, const CaptureUnits& units) {
    if (units.budget == 0 || units.count <= 0)
        return false;
    // Existing coordinators are kept as they are, so a changed budget takes effect only after the
    // caller has emptied the list.
    if (!coords.empty())
        return true;
    for (int u = 0; u < units.count; ++u) {
        auto c = std::make_unique<CCoordinatorFrames>();
        // The halving is a whole-number division: a budget of 25 gives each of two units 12.
        c->Initiate(units.count > 1 ? units.budget / 2 : units.budget, 16);
        coords.push_back(std::move(c));
    }
    return true;
}

bool SetupCoordinators(Coordinators& coords, const CaptureUnits& units, uint16_t inUse, int frameMax,
                       const int32_t widths[16]) {
    if (coords.empty())
        return false;
    const UnitMasks m = ComputeUnitMasks(units, inUse, widths);
    int g = 0; // the camera a type-3 decoder serves, running on across the units
    for (size_t u = 0; u < coords.size() && u < kMaxCaptureUnits; ++u) {
        CCoordinatorFrames& unit = *coords[u];
        const int n = unit.GetCountDecoders();
        // Drops mask bits for decoders the unit does not have: with n = 4, 0xFF becomes 0x0F.
        const uint32_t decoders = m.decoders[u] & ((1u << n) - 1);
        // True when there is a decoder for each camera of the unit: four decoders suffice for
        // three cameras but not for five.
        const bool own = std::popcount(decoders) >= std::popcount(m.channels[u] & 0xFFFFu);
        for (int k = 0; k < 16; ++k)
            unit.SetFrameChannelCaptureToMax(k, own);
        for (int k = 0; k < n; ++k) {
            if (units.types[u] == 3) {
                // g can pass 15 when the units have more than 16 decoders together. The test keeps
                // it inside widths, and such a decoder gets an empty mask below.
                const bool wide = g < 16 && widths[g] > 384 && units.count > 1;
                // A third is 10 at 30 frames and 8 at 25.
                unit.SetFrameMaxDecoder(k, wide ? frameMax / 3 : frameMax);
                unit.SetVideoMaskedDecoder(k, g < 16 ? m.channels[u] & (1u << g) : 0);
                ++g;
            } else {
                unit.SetFrameMaxDecoder(k, frameMax);
                unit.SetVideoMaskedDecoder(k, m.channels[u]);
            }
        }
        for (int k = 0; k < n; ++k)
            unit.EnableDecoder(k, (m.decoders[u] >> k & 1u) != 0);
    }
    for (size_t u = 0; u < coords.size() && u < kMaxCaptureUnits; ++u)
        for (int k = 0; k < 16; ++k)
            coords[u]->EnableChannel(k, (m.channels[u] >> k & 1u) != 0);
    return true;
}

bool CoordinateCamera(Coordinators& coords, int camera, int frames) {
    for (auto& unit : coords)
        if (unit->GetDecoderAssociatedChannel(camera) >= 0) {
            unit->Coordinate(camera, frames);
            return true;
        }
    return false;
}

int CoordinatedRate(const Coordinators& coords, int camera) {
    int rate = -1;
    for (const auto& unit : coords)
        if (unit->GetDecoderAssociatedChannel(camera) >= 0)
            rate = unit->GetFrameChannelRecord(camera);
    return rate;
}

void BalanceCoordinators(Coordinators& coords) {
    for (auto& unit : coords)
        if (unit->IsInitiated())
            unit->BalanceFrames();
}

int CapTracked(int frames, uint16_t trackedMask, int camera) {
    // The range test comes before the shift, so a camera outside 0..15 keeps its frames. For a
    // tracked camera 20 becomes 13 and 10 stays 10.
    if (camera >= 0 && camera < 16 && (trackedMask >> camera & 1u) && frames > kTrackedFrameCap)
        return kTrackedFrameCap;
    return frames;
}
