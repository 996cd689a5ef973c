#pragma once
// Mail addresses as the program writes them, into a message and into a mailto: link: one check
// for both, so a setting that could add a header or a link parameter goes into neither.
//
//   if (!isPlainAddress(address)) return;               // refuse it, with a log line
//   const std::string link = "mailto:" + mailtoAddress(address) + "?subject=Hi";
#include <string>

// A plain local@domain address: a dot-atom local part, a domain of letters, digits, '-' and dots,
// within the mail standards' lengths (64 characters before the '@', 254 in all). No display
// name, no quoting, no comments, no line break.
bool isPlainAddress(const std::string& address);

// A plain address as it stands in a mailto: link: the characters a link may hold there as they
// are, every other one percent-encoded ('?', '&', '=', '/', '#' and '%' among them), so that the
// address can add no field to the link. "" for an address that is not plain.
std::string mailtoAddress(const std::string& address);
