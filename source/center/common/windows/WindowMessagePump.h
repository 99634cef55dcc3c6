// Puts the window layer's event loop behind PumpMessages: while the client waits by pumping,
// its windows keep painting and its sockets and timers keep being served.
#pragma once

// Installs the hook for the whole process (the program calls it once its application exists).
void InstallWindowMessagePump();
