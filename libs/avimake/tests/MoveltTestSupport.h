// Frames for the maker tests: stored frames of the system's own codec with a grey level that tells
// them apart, at given times, optionally with a second of audio; and an AVI read back.
#pragma once

#include "platform/codec/EngineEncoderK.h"
#include "platform/storerecords/SIBoxIndex.h"
#include "platform/storerecords/VFrame2.h"
#include "platform/tools/VTime.h"
#include "testing/AviReadBack.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <vector>

namespace movelt_test {

// Only the header takes type and codec; the picture is encoded with engine 101 whatever is asked
// for. A test can so make a frame whose header names another codec over the same kind of data.
// With audio true the frame also carries 1625 sound bytes, all 0x5A.
inline std::unique_ptr<CVFrame2> MakeFrame(const CVTime& time, int camera, uint8_t grey, int width = 176,
                                           int height = 144, bool audio = false, int type = 1,
                                           int codec = 101) {
    // YUY2 takes two bytes per pixel, so 176 by 144 needs 50,688 bytes. Even bytes are brightness
    // and get grey; odd bytes are colour, and 128 is neutral.
    std::vector<uint8_t> yuy2(static_cast<size_t>(width) * height * 2);
    for (size_t i = 0; i < yuy2.size(); ++i)
        yuy2[i] = i % 2 ? 128 : grey;
    CEngineEncoderK encoder(101, 0);
    encoder.Init(width, height, 80, 1);
    encoder.Encode(yuy2.data(), 1);
    std::vector<uint8_t> sound(audio ? 1625 : 0, 0x5A);
    CSIBoxIndex h;
    h.FrameID.Set(static_cast<uint32_t>(time.GetTotalDay()), static_cast<uint32_t>(time.GetCSecPDay()),
                  static_cast<uint8_t>(camera));
    h.byFrameType = static_cast<uint8_t>(type);
    h.byCodecType = static_cast<uint8_t>(codec);
    h.byAudioFormat = audio ? 1 : 0;
    h.dwFlags = audio ? VF_FLAG_AUDIO : 0;
    // The length covers 8 bytes on top of the picture and sound data, so it has to follow the
    // encoding.
    h.dwDataLen = static_cast<uint32_t>(8 + encoder.GetDataLength() + sound.size());
    auto frame = std::make_unique<CVFrame2>();
    frame->Create(&h, nullptr, encoder.GetData(), encoder.GetDataLength(),
                  sound.empty() ? nullptr : sound.data(), static_cast<long>(sound.size()));
    return frame;
}

using AviInfo = testing_support::AviReadBack;

inline AviInfo ReadAvi(const std::filesystem::path& file) {
    return testing_support::ReadAviFile(file);
}

// A folder that cannot be opened gives an empty list through ec instead of an exception. Directory
// order is unspecified, so the paths are sorted to let tests index them.
inline std::vector<std::filesystem::path> AviFiles(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".avi")
            out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace movelt_test
