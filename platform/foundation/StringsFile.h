#pragma once
// String tables: the text of a .strings file, pairs like
//     /* A comment */
//     "key" = "value with \"quotes\", \\, \n, \t and \U5B57";
//     // a line comment
//     plain_key = plain_value;
//     "key only";                  (the value is the key)
// in UTF-8 (with or without a byte-order mark) or UTF-16 with a byte-order mark. A later entry
// for the same key replaces an earlier one.
#include <map>
#include <optional>
#include <string>
#include <string_view>

using NSStringsTable = std::map<std::string, std::string>;

// The table of a .strings text; nullopt when the text is malformed, with the reason and line in
// error. An empty text is an empty table.
std::optional<NSStringsTable> NSStringsTableFromText(std::string_view bytes,
                                                     std::string* error = nullptr);
