// Static helpers of the database engine that the engine's callers use: frame-id order, drive and
// folder services, site ids as text, drive lists, settings values, the playback delay table and
// frame copies. Paths are in their Windows form ("C:\vdb\site") or local absolute paths.
#pragma once

#include "platform/base/Settings.h"
#include "platform/storerecords/StoreRecords.h"

#include <string>

class CVFrame2;

class CVUtil {
public:
    // Order of two frame ids: positive when b comes after a (a counts as greater: it is the
    // earlier frame), negative when b comes before a, 0 for the same id. Generation 1 orders by
    // GMT seconds, hundredths, frame number and camera; generation 2 by day, hundredths, camera.
    static int FrameIDCompare(const tagBOX_FRAMEID* a, const tagBOX_FRAMEID* b);
    static int FrameIDCompare(const tagBOX_FRAMEID2* a, const tagBOX_FRAMEID2* b);
    // The same by GMT seconds and frame number only.
    static int FrameIDCompareFrameCount(const tagBOX_FRAMEID* a, const tagBOX_FRAMEID* b);
    // Hundredths of a second by which b is later than a (negative: earlier; 0: the same time).
    static long FrameIDCompareTime(const tagBOX_FRAMEID* a, const tagBOX_FRAMEID* b);
    static long FrameIDCompareTime(const tagBOX_FRAMEID2* a, const tagBOX_FRAMEID2* b);

    // "C:\" of a path that starts with a drive letter; empty otherwise.
    static std::string GetPathDrive(const char* path);
    // Total and free megabytes of the drive (a drive text such as "C:\", or any path). 0, or
    // 1003 for a missing argument, 2605 when the drive cannot be asked.
    static long GetDiskFreeSpaceA(const char* drive, long* totalMB, long* freeMB);
    // Makes every missing folder of the path. 0, or 1001.
    static long MakeDirectory(const char* path);
    static int IsDirectory(const char* path);
    static int IsFile(const char* path);
    // Bytes of the file; 0 when it is missing.
    static long GetFileLength(const char* path);

    // "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper-case hexadecimal), the store folder's name.
    static std::string SUIDToString(const GUID* suid);
    // Reads that text back (braces and either case accepted). 1, or 0 with a zero id.
    static int StringToSUID(const char* text, GUID* suid);

    // Fills buffer (size bytes) with one upper-case letter per drive of the drive map whose
    // folder exists and whose kind (plat::GetDriveKind) is switched on: fixed, removable, network,
    // CD-ROM, floppy; zero-terminated; answers their number.
    static int GetLocalDrives(int fixed, int removable, int remote, int cdrom, int floppy, char* buffer,
                              int size);
    // The drive whose folder holds the station root; 'C' when none does.
    static char GetProgExcuteDrive();

    // A string value of the settings store; empty when missing.
    static std::string GetRegValueString(plat::Hive hive, const char* key, const char* name);
    static long SetRegValue(plat::Hive hive, const char* key, const char* name, const char* value);

    // Pause between played frames in ms for a delay step 0-50 (20 ms a step).
    static long GetDelay(int position);
    // A new frame holding a copy of the frame's bytes; null when there is nothing to copy.
    static CVFrame2* CopyVFrame(CVFrame2* frame);

    // Watermark proof of a played frame: 0 when its video carries the station's mark of its
    // bytes, 1 when it carries a mark that does not match (the video was changed), 3 when it
    // carries none (or there is no frame). reserved is not used.
    static constexpr int kWaterMarkProven = 0;
    static constexpr int kWaterMarkBroken = 1;
    static constexpr int kWaterMarkNone = 3;
    static int WaterMarkCheck(CVFrame2* frame, void* reserved);
};
