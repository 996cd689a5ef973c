#pragma once
// The checkout's own files (fixtures, resources, examples) by their path in it. The checkout's
// place is compiled into each test program, so that it finds them from any working folder.
#include <string>

#ifndef PELLORA_SOURCE_DIR
#error "test programs are built with PELLORA_SOURCE_DIR, the checkout's absolute path"
#endif

inline std::string sourcePath(const std::string& relative) { return std::string(PELLORA_SOURCE_DIR) + "/" + relative; }
