// The caption of every message box of the client.
#pragma once

#include <string>

// The product title of the skin record (g_pSkinInfo), and the default skin's (string 65354) while
// the start-up has made none yet.
std::string ProductTitle();
