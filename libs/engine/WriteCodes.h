// Result codes of the recording write path: the encode stage, the writers, the controllers and
// store creation. 0 is success; the writers also pass on the database engine's codes (VdbCodes.h).
#pragma once

inline constexpr long WR_OK = 0;
inline constexpr long WR_ERR_FOLDER = 1001;            // the store folder could not be made
inline constexpr long WR_ERR_BAD_ARGUMENT = 1003;      // null or out-of-range argument, bad camera
inline constexpr long WR_ERR_NO_WRITER = 1004;         // no writer or no current box
inline constexpr long WR_ERR_NO_SPACE = 1501;          // not enough disk space for a store
inline constexpr long WR_ERR_NO_ENCODER = 1801;        // the encoder could not be made, or is not
inline constexpr long WR_ERR_NO_MANAGER = 1802;        // no encode manager (or encoder) for the camera
inline constexpr long WR_ERR_ENCODE = 1803;            // the picture could not be encoded
inline constexpr long WR_ERR_WRITE = 1804;             // the frame could not be buffered or written
inline constexpr long WR_ERR_PREALARM = 1805;          // the pre-alarm buffer refused the frame
inline constexpr long WR_ERR_SIZE_UNCHANGED = 2101;    // no size change (or the detector refused it)
inline constexpr long WR_ERR_CONTROLLER = 2201;        // controller creation failed
inline constexpr long WR_ERR_MOTION_REFUSED = 2301;    // the motion detector refused its setup
inline constexpr long WR_ERR_MOTION_UNREADABLE = 2302; // the motion setup file could not be read
inline constexpr long WR_ERR_CANCELLED = 3101;         // store creation cancelled by its progress function
