// The fake site's answers that read its files and its recorded video: setup, log, text and data
// files, uploads, the PTZ table (Ptzspec.dat) and camera levels, still frames and the recorded-index
// requests. Each answers the request frame with the frames a site sends back (none: silence).
#pragma once

#include "testing/fakesite/SiteScript.h"

#include <vector>

namespace fakesite {

// Answers for the file codes (400 to 436, 610, 612); false when the code is not one of them.
bool AnswerFileRequest(const SiteState& state, const ReceivedFrame& frame, std::vector<SiteReply>& replies);
// Answers for the recorded-index codes (305 to 313, 655); false when the code is not one of them.
bool AnswerIndexRequest(const SiteState& state, bool firstGeneration, const ReceivedFrame& frame,
                        std::vector<SiteReply>& replies);
// The answer to a still request (105): a key frame of the camera, or 106 when refused. The
// picture is liveWidth x liveHeight, or the capture size of Capture.dat (stillsAtCaptureSize).
// The name an upload (SVC_FILE_PUT, SVC_FILE_PUT_RAW) stores, or empty for any other frame.
std::string UploadedFileName(const ReceivedFrame& frame);
std::vector<SiteReply> AnswerStillRequest(const SiteState& state, bool firstGeneration,
                                          const ReceivedFrame& frame);

} // namespace fakesite
