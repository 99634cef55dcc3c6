// Texts of records in the station's ANSI code page. Records keep their texts as the bytes the
// site wrote, in fixed fields that need not end with a zero; the windows show UTF-8. The code page
// is the one of the user's language (Korean 949, Japanese 932, Chinese 936 and 950, the European
// ones), unless the program sets another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// The code page's name as iconv knows it ("CP1252", "CP949").
std::string GetAnsiCodePage();
// Sets the code page by its iconv name; an empty name returns to the one of the user's language.
// False, with nothing changed, for a name iconv does not know.
bool SetAnsiCodePage(std::string_view name);
// The code page of a language as the string tables name it ("ko", "zh_TW", "fr_FR").
std::string CodePageForLanguage(std::string_view languageCode);

// The bytes in UTF-8; a byte sequence the code page does not know becomes '?'.
std::string AnsiToUtf8(std::string_view bytes);
// UTF-8 text in the code page, for a record's field; a character the code page lacks becomes '?'.
std::string Utf8ToAnsi(std::string_view text);
// How many bytes of the UTF-8 text, whole characters from its start, fit in bound bytes once they
// are in the encoding (its iconv name; empty for the code page): a text cut there never ends
// with part of a character, in either form. A character the encoding lacks, and a byte that is
// not UTF-8, take one byte ('?'), as Utf8ToAnsi writes them.
size_t FitUtf8(std::string_view text, size_t bound, std::string_view encoding = {});
// UTF-8 text in the code page, cut after its last whole character within bound bytes: what a
// fixed field of that many bytes takes of it.
std::string Utf8ToAnsiWithin(std::string_view text, size_t bound);
// The text of a fixed field of bound bytes: up to its first zero byte or to the bound, whichever
// comes first, converted from the code page.
std::string FixedFieldToUtf8(const char* field, size_t bound);

} // namespace plat
