// The recorder's database as the stores expect it: a fresh SQLite file with the memo and
// system-log tables, and a few ways to fill them the way the recorder would.
#pragma once

#include "platform/db/DaoDatabase.h"

#include <ctime>
#include <filesystem>
#include <string>

namespace statussite {

// Creates the file with both tables and leaves it open in db. false on any failure.
bool CreateRecorderDatabase(CDaoDatabase& db, const std::filesystem::path& file);
// Adds rows directly, with a chosen write time.
int AddMemoRow(CDaoDatabase& db, time_t written, const std::string& subject, const std::string& comment);
int AddLogRow(CDaoDatabase& db, time_t written, int eventType, const std::string& comment);
int CountRows(CDaoDatabase& db, const char* table);

} // namespace statussite
