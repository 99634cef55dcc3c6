// The kinds of local playback source, as the playback source dialog offers them and the playback
// controller makes their threads.
#pragma once

namespace search_source {

// The source kinds, in the order of the dialog's radio buttons.
inline constexpr int kKindBackup = 0;
inline constexpr int kKindRemovable = 1;
inline constexpr int kKindNowScreen = 2;
inline constexpr int kKindSearchCache = 3;
inline constexpr int kKinds = 4;

} // namespace search_source
