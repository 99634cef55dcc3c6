// CVFileTransUtil, the static helpers of the transfer code: disk sizes of a drive, the time text
// of the backup logs, and the making of every folder of a path.
//
// Paths come in the Windows form of the wire ("D:\vdb\backup\x.dat", turned into a local path
// through the drive map) or as local paths ("/srv/backup/x.dat"); '\' and '/' both separate.
#pragma once

#include <ctime>
#include <string>

class CVFileTransUtil {
public:
    CVFileTransUtil() = default;
    virtual ~CVFileTransUtil() = default;
    CVFileTransUtil(const CVFileTransUtil&) {}
    CVFileTransUtil& operator=(const CVFileTransUtil&) { return *this; }

    // Total and free megabytes (bytes / 1,048,576, rounded down, at most INT32_MAX) of the file
    // system that holds the folder, into whichever pointer is not null. 1 on success; 0 when both
    // pointers are null, the folder text is empty or the sizes cannot be read.
    static int GetDiskFreeSpaceA(const char* folder, int* total, int* free);
    // The time in local time as "MM/DD/YYYY-hh:mm:ss".
    static std::string GetCTimeToCString(std::time_t time);
    // Makes the folder named by the text before every separator, from the left (errors are
    // ignored; an existing folder or a drive's root is no error), and with includeLast != 0 the
    // whole path too. With includeLast 0 a file path gets all its folders made.
    static void StringToDirectory(const std::string& path, int includeLast);
};
