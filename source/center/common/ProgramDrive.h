// Where the program runs from: the drive letter that stands for the program's own drive, and
// whether that is a CD-ROM (a station shipped on a disc with its backups).
#pragma once

// Whether the station root lies on a CD-ROM (an ISO 9660 or UDF file system).
bool IsStationOnCdRom();
// The drive letter the program runs from: the letter whose folder holds the station root (the
// nearest one when several do), else the first whose folder lies on the station root's file
// system, else 'C'.
char ProgramDriveLetter();
// The program runs from a CD-ROM: its station root lies on one, or its drive is one of the drive
// map's CD-ROM drives.
bool RunsFromCdRom();
