// The language name of the string table in use: string 64585 ("English", "Korean", "Francais"),
// loaded by the application's start-up. The skin record, the layout table and a few dialogs choose
// their fonts and layouts by it, comparing the whole name, case included.
#pragma once

#include <string>

extern std::string g_strLanguage;
