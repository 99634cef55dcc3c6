// Texts by id. Every user text of the client comes from the string tables of resources/strings/,
// one file per language ("en.txt", "fr.txt", "zh_TW.txt"), English first. The user's language
// comes from the locale (LC_ALL, LC_MESSAGES, LANG); a language without a table, and an id that
// its table lacks, take the English text. String 64585 names the language of the table in use.
#pragma once

#include "platform/base/Notice.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Ids of texts that are looked up in more than one place.
inline constexpr uint32_t IDS_LANGUAGE_NAME = 64585; // "English"
inline constexpr uint32_t IDS_QTX_CLSID_KEY = 65096; // key of the text-data manager's edition mark

// Windows language id of the English table.
inline constexpr uint16_t kLanguageEnglish = 1033;

// The text of id in the user's language; the English text when that language's table lacks it;
// empty when neither has it.
std::string LoadResString(uint32_t id);

// A text with its "%s" places filled, in order, by the given texts, which are taken as they stand
// (a site's or a user's name is never read as a format). Places beyond the texts stay as written.
std::string FillTextPlaces(const std::string& text, const std::vector<std::string>& values);

// The text source that gives the libraries' notices (plat::NoticeText) this program's words: the
// table's text of the id, its "%s" places filled by the values. Programs install it with their
// notice sink.
plat::NoticeTextSource TableNoticeTexts();

// The text of id with each "%s" or "%d" in it replaced by the next of the values, in order (a
// table's text is never used as a format); values left over are dropped, a mark without a value
// is dropped too.
std::string LoadResStringWith(uint32_t id, std::initializer_list<std::string> values);

// Loads id into one shared text and answers its characters. The pointer stays valid only until
// the next call, which overwrites the text (user-interface thread only).
const char* LoadResStringPtr(uint32_t id);

// The text of id from the table of one language (a Windows language id, 1033 English), whatever
// the user's language; empty when that language has no table or the table has no text for id.
std::string LoadResStringInLanguage(uint32_t id, uint16_t languageId);

// The technical texts (watermark, disk allocation, motion tracking, modem, quality percentages,
// alarm and save-drive texts) that a main window may ask to see in English.
bool IsEnglishOnlyStringId(uint32_t id);

// Asks the main window whether technical texts are to be shown in English. None installed means
// there is no main window. The main windows of this client answer false.
using EnglishTextQuery = std::function<bool()>;
EnglishTextQuery SetEnglishTextQuery(EnglishTextQuery query);

// LoadResString, except that a technical text is taken from the English table when the main
// window asks for English technical texts.
std::string LoadResStringEnglishFor(uint32_t id);

// The user's language as the table files name it ("en", "fr_FR", "zh_TW"), from the locale.
std::string GetUserLanguageCode();

// Where the tables are read from. By default: the folder set here; else "strings" beside the
// program, or "../share/dizude/strings" from it; else the source tree's resources/strings. An
// empty folder returns to the default. Tables are read once and kept.
void SetStringTableFolder(const std::filesystem::path& folder);
// A program's own tables: the folder "<name>" beside the running program, else
// "../share/dizude/<name>" from it, else fallback (the source tree's folder of a build).
std::filesystem::path ProgramStringFolder(const std::string& name, const std::filesystem::path& fallback);
std::filesystem::path GetStringTableFolder();
