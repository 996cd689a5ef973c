#pragma once
// Property lists in Apple's XML format: dictionary, array, string, integer, real, boolean
// (NSNumber kinds), date and data, as written by other plist tools and readable by them.
//
//   auto root = NSPropertyListSerialization::propertyListFromXML(bytes, &error); // nullptr if bad
//   auto xml  = NSPropertyListSerialization::XMLFromPropertyList(*root, &error); // nullopt if bad
//   auto dict = NSDictionary::dictionaryWithContentsOfFile(path);    // see NSTypes.h
//
// Reading never trusts its input: malformed or hostile text (bad nesting, unknown elements,
// numbers out of range, invalid UTF-8, absurd depth) gives no value and a reason. Writing leaves
// out of strings and keys every character XML 1.0 cannot hold (XMLCharactersOnly), so that
// whatever it is handed, any XML reader can read the file.
#include "platform/foundation/NSTypes.h"

#include <optional>
#include <string>
#include <string_view>

// Valid UTF-8 text without the characters XML 1.0 cannot hold: the control characters other than
// tab, line feed and carriage return, and U+FFFE and U+FFFF.
std::string XMLCharactersOnly(std::string_view text);

class NSPropertyListSerialization {
public:
    // The value of an XML property list (UTF-8, or UTF-16 with a byte-order mark); nullptr when
    // the bytes are not one, with the reason and line in error.
    static NSObjectPtr propertyListFromXML(std::string_view bytes, std::string* error = nullptr);

    // The XML text of a value; nullopt when it holds something other than the kinds above (or a
    // string that is not UTF-8, or nests too deeply), with the reason in error.
    static std::optional<std::string> XMLFromPropertyList(const NSObject& root,
                                                          std::string* error = nullptr);

    // True when the value and everything it holds can be written.
    static bool propertyListIsValid(const NSObject& root);

    // A copy in which arrays and dictionaries are new (strings, numbers, dates and data are
    // immutable and shared); nullptr when the value is not a property list.
    static NSObjectPtr deepCopy(const NSObjectPtr& value);

    // File forms. Reading a missing file gives nullptr quietly; an unreadable or malformed one
    // gives nullptr and a log line. Writing logs its failure and returns false. Files are written
    // whole (atomically NO as well) as files the program owns (OwnedFiles.h): one that is not a
    // property list is kept aside, a link is written through only to a property list.
    static NSObjectPtr readFromFile(const std::string& path);
    static bool writeToFile_atomically(const NSObject& root, const std::string& path,
                                       bool atomically);
};
