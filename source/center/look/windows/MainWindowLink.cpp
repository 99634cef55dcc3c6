/*
 * Defines the one shared pointer to the main window's interface.
 */
#include "source/center/look/windows/MainWindowLink.h"

CMainWindowLink* g_pMainWindowLink = nullptr;
