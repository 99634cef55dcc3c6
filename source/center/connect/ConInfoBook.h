// The dial-up phone book Data\conInfo.dbf: a dBase III table of CODE (7), PHONE (20), NAME (40)
// and PASSWORD (numeric 5), walked in CODE order. The functions keep the open table and its
// position in this module, as the dial-up list editor and the one-time conversion expect: a walk
// runs ConInfoInit, ConInfoOpen, ConInfoGoTop, ConInfoGetRecord / ConInfoSkip and ConInfoClose;
// ConInfoAdd, ConInfoDelete, ConInfoFind and ConInfoCount open and close the table themselves.
//
// A phone book that is not a table of these four fields is never fatal: it reads as an empty book,
// a notice says why, and the file keeps its bytes (nothing writes over it). Changes are written
// whole (a failed save keeps the old file), readable by the owner only: the book holds site
// passwords. UI thread only.
#pragma once

// The table's path below the program folder.
inline constexpr const char* kConInfoFile = "\\Data\\conInfo.dbf";

// Starts the module afresh (any open table is closed); 1.
int ConInfoInit();
// Opens the phone book, creating an empty one when there is none, and moves before its first
// record in CODE order. 1 when the book is open; 0 when it could not be read or made: it then
// reads as empty and refuses changes.
int ConInfoOpen();
// Closes the table; 1.
int ConInfoClose();
// The number of (undeleted) records of the open table.
int ConInfoRecordCount();
// Moves to the first record in CODE order: 0 when there is one, 1 for an empty book.
int ConInfoGoTop();
// Copies the current record's CODE (at most 27 bytes), PHONE (at most 79) and NAME (at most 159),
// blank-padded as stored and NUL-terminated, and PASSWORD as a number. 1; 0 (texts empty,
// password 0) when there is no current record. Null arguments are skipped.
int ConInfoGetRecord(char* code, char* phone, char* name, int* password);
// Moves to the next record: 0 when there is one, non-zero past the last.
int ConInfoSkip();
// Replaces the record of this code (if any) by one holding these values; 1 when the book was
// written, 0 when it was not (an unreadable book, a password of more than five characters, or a
// failed write, the old book then kept).
int ConInfoAdd(const char* code, const char* phone, const char* name, int password);
// Removes the first record of this code: 1; 0 when there is none (the book is left untouched) or
// the book could not be written.
int ConInfoDelete(const char* code);
// Looks the code up. When found: its PHONE over the code buffer (at most 27 bytes), NAME into name
// (at most 159), PASSWORD, and 0. Otherwise 1, the buffers untouched. ignored is not used.
int ConInfoFind(char* code, char* ignored, char* name, int* password);
// The number of records of the phone book.
int ConInfoCount();
