// Result codes of the recorded-video database engine. 0 is success unless an operation says
// otherwise (the "is" tests answer 1 or 0).
#pragma once

inline constexpr long VDB_OK = 0;
inline constexpr long VDB_ERR_FOLDER = 1001;         // a folder could not be made
inline constexpr long VDB_ERR_BAD_ARGUMENT = 1003;   // null or out-of-range argument, unknown mode
inline constexpr long VDB_ERR_NOT_OPEN = 1004;       // no box loaded, no list, no index file
inline constexpr long VDB_ERR_READ_CANCEL = 3101;    // a search ended by SearchStop
inline constexpr long VDB_ERR_END = 2404;            // no further frame in the direction of travel
inline constexpr long VDB_ERR_NONE = 2405;           // no frame (or record) where one was asked for
inline constexpr long VDB_ERR_NO_CAMERA = 2501;      // no camera selected: nothing can be read
inline constexpr long VDB_ERR_BOX_FILE = 2601;       // a box file is missing or cannot be opened
inline constexpr long VDB_ERR_BOX_HEADER = 2602;     // neither copy of a box header is sound
inline constexpr long VDB_ERR_BOX_DATA_FULL = 2603;  // the frame does not fit the box's data part
inline constexpr long VDB_ERR_BOX_INDEX_FULL = 2604; // the box's index part is full
inline constexpr long VDB_ERR_IO = 2605;             // a read or write of the disk failed
inline constexpr long VDB_ERR_LIST = 2606;           // Box.lst is missing, damaged or cannot be saved
inline constexpr long VDB_ERR_INDEX_FILE = 2607;     // a time-index file is missing or damaged
inline constexpr long VDB_ERR_NOT_FOUND = 2608;      // no box list entry of that number or position
inline constexpr long VDB_ERR_FRAME = 2609;          // a stored frame failed its checks
inline constexpr long VDB_ERR_READ_ONLY = 2610;      // a write to a box opened for reading
