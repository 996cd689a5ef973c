#pragma once
// NSLog: printf-style formatting with %@ for objects (an NSObject* or nullptr, printed "(null)"),
// written to standard error with a timestamp. Tests can capture the lines instead.
#include <functional>
#include <string>

void NSLog(const char* format, ...);

// Formats like NSLog without writing anything (no timestamp).
std::string NSStringWithFormat(const char* format, ...);

// While a hook is set every line goes to it (without timestamp) instead of standard error.
// Passing an empty function restores standard error. Thread-safe.
using NSLogHook = std::function<void(const std::string& line)>;
void NSLogSetCaptureHook(NSLogHook hook);
