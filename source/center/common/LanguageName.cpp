/*
 * Defines the shared language name, which stays empty until something assigns it.
 */
#include "source/center/common/LanguageName.h"

std::string g_strLanguage;
