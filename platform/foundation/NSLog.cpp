/*
 * Formats printf-style text in which %@ prints an NSObject's description, and writes log lines.
 * formatV walks the format itself and hands each ordinary conversion to snprintf through
 * appendOne, pulling the argument by the type that conversion names. NSLog and NSStringWithFormat
 * are thin varargs wrappers around it. NSLog and NSLogSetCaptureHook share one process-wide mutex
 * and hook, so a line goes wholly to the hook or wholly to standard error and is never interleaved
 * with another.
 */
#include "platform/foundation/NSLog.h"

#include "platform/foundation/NSObject.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <sys/time.h>
#include <unistd.h>

namespace {

// Never destroyed, so that lines written from exit handlers or late threads stay safe.
std::mutex& logMutex() {
    static auto* m = new std::mutex();
    return *m;
}

// Empty until NSLogSetCaptureHook sets it. Like the mutex, it is never destroyed.
NSLogHook& captureHook() {
    static auto* hook = new NSLogHook();
    return *hook;
}

template <typename T>
void appendOne(std::string& out, const std::string& conversion, T value) {
    char small[128];
    // snprintf returns the full length it needed even when the buffer is too small. For example, a
    // 200-character %s gives n = 200, so the text is formatted again into a 201-byte string; the
    // extra byte holds the terminator, which is not appended.
    int n = std::snprintf(small, sizeof small, conversion.c_str(), value);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), conversion.c_str(), value);
    out.append(big.data(), static_cast<size_t>(n));
}

// Formats one conversion at a time, taking each argument by the type its conversion names, so
// that %@ can be served between ordinary printf conversions.
std::string formatV(const char* format, va_list args) {
    std::string out;
    const char* p = format;
    while (*p) {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        if (*p == '@') {
            // %@ takes its argument as an NSObject pointer, and a null one prints "(null)".
            auto* object = va_arg(args, const NSObject*);
            out += object ? object->description() : "(null)";
            ++p;
            continue;
        }
        std::string conversion = "%";
        while (*p && std::strchr("-+ #0", *p)) conversion += *p++;
        // A width or precision of * consumes an int argument and writes its value into the
        // conversion, so the rebuilt spec passed to snprintf never contains *.
        auto numberOrStar = [&] {
            if (*p == '*') {
                conversion += std::to_string(va_arg(args, int));
                ++p;
            } else {
                while (*p >= '0' && *p <= '9') conversion += *p++;
            }
        };
        numberOrStar();
        if (*p == '.') {
            conversion += *p++;
            numberOrStar();
        }
        std::string length;
        while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
        // A format that ends in the middle of a conversion is copied out as written and consumes
        // no argument.
        if (!*p) {
            out.append(start, p);
            break;
        }
        char conv = *p++;
        // Only ll/q and l/z/j/t change the argument type. h and hh fall to int, which is what such
        // values are promoted to when passed as varargs.
        bool isLongLong = length == "ll" || length == "q";
        bool isLong = length == "l" || length == "z" || length == "j" || length == "t";
        switch (conv) {
        case 'd':
        case 'i':
            if (isLongLong) appendOne(out, conversion + "lld", va_arg(args, long long));
            else if (isLong) appendOne(out, conversion + "ld", va_arg(args, long));
            else appendOne(out, conversion + "d", va_arg(args, int));
            break;
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            if (isLongLong) appendOne(out, conversion + "ll" + conv, va_arg(args, unsigned long long));
            else if (isLong) appendOne(out, conversion + "l" + conv, va_arg(args, unsigned long));
            else appendOne(out, conversion + conv, va_arg(args, unsigned));
            break;
        case 'c':
            appendOne(out, conversion + "c", va_arg(args, int));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            if (length == "L") appendOne(out, conversion + "L" + conv, va_arg(args, long double));
            else appendOne(out, conversion + conv, va_arg(args, double));
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            appendOne(out, conversion + "s", s ? s : "(null)");
            break;
        }
        case 'p':
            appendOne(out, conversion + "p", va_arg(args, void*));
            break;
        default: // unknown conversion: keep the text, take no argument
            out.append(start, p);
            break;
        }
    }
    return out;
}

} // namespace

std::string NSStringWithFormat(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string s = formatV(format, args);
    va_end(args);
    return s;
}

void NSLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = formatV(format, args);
    va_end(args);

    std::lock_guard<std::mutex> lock(logMutex());
    // The hook runs with the log mutex held, so it must not call NSLog or NSLogSetCaptureHook
    // itself.
    if (captureHook()) {
        captureHook()(line);
        return;
    }
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm local{};
    localtime_r(&tv.tv_sec, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    // Milliseconds come from truncating microseconds: tv_usec 123456 prints as .123.
    std::fprintf(stderr, "%s.%03d pellora[%d] %s\n", stamp, static_cast<int>(tv.tv_usec / 1000),
                 static_cast<int>(getpid()), line.c_str());
}

void NSLogSetCaptureHook(NSLogHook hook) {
    std::lock_guard<std::mutex> lock(logMutex());
    captureHook() = std::move(hook);
}
