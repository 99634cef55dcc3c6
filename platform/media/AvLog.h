// libavcodec and libavformat report through their own log; the station reports failures through
// its result codes, so their messages are silenced once for the process.
#pragma once

namespace plat::media {

void QuietAvLog();

} // namespace plat::media
