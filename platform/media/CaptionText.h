// The text of a burnt-in caption: the caption template with its tokens replaced for one frame.
// <NO> becomes the camera number in two digits, <NC> the camera's name, <DT> the frame's date
// ("Wed Mar 13 2024") and <TM> its time of day ("09:05:07"), in that order. The template is text:
// nothing else in it is taken as a format. Both AVI makers caption their pictures with it.
#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>

namespace plat::media {

// The template that a caption without one of its own shows.
inline constexpr std::string_view kDefaultCaptionTemplate = "[<NO>][<DT>][<TM>]";

std::string ExpandCaption(std::string_view captionTemplate, int cameraNumber, std::string_view cameraName,
                          const SYSTEMTIME& frameTime);

} // namespace plat::media
