// Small helpers every part of the client calls: the program folder (the station root), a wait
// that keeps the user interface serving its events, and the turn of a stored path into a local one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// The folder that stands for the running program's folder: the station root, without a
// trailing separator. Callers append "\data\...", "\Logs\..." and the like to it and open the
// result through LocalFilePath, which accepts both separators.
std::string GetAppDirectory();

// Turns a path as the client builds it into a local path: a drive path ("C:\temp") goes through
// the drive map, anything else ("<root>\data\A.dat") is resolved ignoring case, with '\' taken as
// a separator. Existing files are found whatever their spelling; new ones keep the spelling given.
std::filesystem::path LocalFilePath(std::string_view path);

// One turn of the calling thread's event loop: handle what is pending, waiting at most waitMs
// for something to arrive. The window layer installs its event loop here; without one the wait
// is a plain sleep, since nothing but timers could be pending.
using MessagePumpHook = std::function<void(uint32_t waitMs)>;
// Installs the hook for the whole process and answers the one it replaces.
MessagePumpHook SetMessagePumpHook(MessagePumpHook hook);

// Waits until more than ms milliseconds of the tick count have passed, keeping the event loop
// turning meanwhile, so windows keep painting and sockets keep being served. Handlers run inside
// the wait and may re-enter their caller. The tick difference is taken unsigned, so the wrap of
// the 32-bit tick count is harmless. With 0 it returns after the first turn in which the tick
// count has moved.
void PumpMessages(uint32_t ms);
