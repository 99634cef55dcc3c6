/*
 * Holds the socket class's constructor and destructor, both left at their defaults.
 */
#include "source/center/connect/windows/DataSocket.h"

CDataSocket::CDataSocket() = default;

CDataSocket::~CDataSocket() = default;
