// Where the program runs from: the drive letter that stands for the program's own drive, and
// whether that is a CD-ROM (a station shipped on a disc with its backups).
#pragma once

#include <filesystem>

// Whether the station root lies on a CD-ROM (an ISO 9660 or UDF file system).
bool IsStationOnCdRom();
// The drive letter the program runs from: the letter whose folder holds the station root (the
// nearest one when several do), else the first whose folder lies on the station root's file
// system, else 'C'.
char ProgramDriveLetter();
// The root of the program's drive, where a CD carries its markers: the folder of the drive letter
// that ProgramDriveLetter finds by the station root; without one, the mount point of the file
// system that holds the station root.
std::filesystem::path ProgramDriveRoot();
// The program runs from a CD-ROM: its station root lies on one, or its drive is one of the drive
// map's CD-ROM drives.
bool RunsFromCdRom();
