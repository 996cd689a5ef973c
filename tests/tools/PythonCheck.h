#pragma once
// Files the program writes, read back by an independent reader: a short Python program, run with
// python3, its standard output returned.
#include <array>
#include <cstdio>
#include <memory>
#include <string>

// Runs program (Python source without single quotes) with argument as sys.argv[1]; what it
// printed, or "(python3 did not start)".
inline std::string pythonOutput(const std::string& program, const std::string& argument) {
    std::string quoted = "'";
    for (char c : argument) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += '\'';
    const std::string command = "python3 -c '" + program + "' " + quoted;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return "(python3 did not start)";
    std::string out;
    std::array<char, 512> buffer{};
    while (size_t n = fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
    return out;
}
