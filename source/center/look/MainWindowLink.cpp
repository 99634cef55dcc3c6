/*
 * Holds the global main window link, null until code elsewhere sets it.
 */
#include "source/center/look/MainWindowLink.h"

CMainWindowLink* g_pMainWindowLink = nullptr;
