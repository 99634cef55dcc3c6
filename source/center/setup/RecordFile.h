// The record-file functions of the setup pages: a setup file is one bare record (sSystem.dat is a
// header and a body), read and written whole. Paths are station paths ('\' or '/'); every open
// goes through the case-insensitive lookup, so "HWSetup.dat" and "HWSetup.Dat" are one file. A
// write replaces the whole file at once: a failed write keeps the old file.
#pragma once

#include <cstddef>
#include <string>

// Reads up to size bytes of the file into buffer (a shorter file fills only its own length); 1
// when the file opened, else 0 with buffer untouched.
int ReadRecordFile(std::string path, void* buffer, size_t size);
// Creates or replaces the file with size bytes of buffer; 1 on success, else 0 (old file kept).
// ownerOnly: a file that holds a password keeps it readable by its owner only.
int WriteRecordFile(std::string path, const void* buffer, size_t size, bool ownerOnly = false);
// As ReadRecordFile: the first size into the first buffer, the next bytes into the second.
int ReadTwoPartRecordFile(std::string path, void* first, size_t firstSize, void* second, size_t secondSize);
// As WriteRecordFile: the two blocks one after the other.
int WriteTwoPartRecordFile(std::string path, const void* first, size_t firstSize, const void* second,
                           size_t secondSize, bool ownerOnly = false);
void* CopyRecord(void* destination, const void* source, size_t size);
void* ClearRecord(void* buffer, size_t size);
// Removes a local copy; a missing file is no error.
void DeleteRecordFile(const std::string& path);
// folder + name, with a '\' between them unless folder already ends with one.
std::string JoinSiteFile(const std::string& folder, const std::string& name);
