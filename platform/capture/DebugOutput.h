// Debug texts of the capture libraries (what a debugger would show on Windows). They go nowhere
// unless a sink is installed; tests install one to see them.
#pragma once

#include <functional>
#include <string>

void OutputDebugStringA(const char* text);

namespace plat::capture {

using DebugSink = std::function<void(const std::string& text)>;

// Installs the sink for the whole process and answers the one it replaces. Thread-safe; the sink
// runs on the thread that wrote the text.
DebugSink SetDebugSink(DebugSink sink);

} // namespace plat::capture
