#pragma once
// Mail addresses as the program writes them, into a message and into a mailto: link: one check
// for both, so a setting that could add a header or a link parameter goes into neither.
//
//   if (!isPlainAddress(address)) return;               // refuse it, with a log line
//   const std::string link = "mailto:" + mailtoAddress(address) + "?subject=Hi";
#include <optional>
#include <string>
#include <vector>

// A character that may stand in a word of a mail header without quoting (letters, digits and
// !#$%&'*+/=?^_`{|}~-).
bool isMailAtext(unsigned char c);

// A plain local@domain address: a dot-atom local part, a domain of letters, digits, '-' and dots,
// within the mail standards' lengths (64 characters before the '@', 254 in all). No display
// name, no quoting, no comments, no line break.
bool isPlainAddress(const std::string& address);

// A plain address as it stands in a mailto: link: the characters a link may hold there as they
// are, every other one percent-encoded ('?', '&', '=', '/', '#' and '%' among them), so that the
// address can add no field to the link. "" for an address that is not plain.
std::string mailtoAddress(const std::string& address);

// A recipient as a person writes one: a plain address, or a display name with the plain address
// in angle brackets ("Jörg Müller <j@x.example>", "\"Müller, Jörg\" <j@x.example>"). The name
// is "" when there is none.
struct MailRecipient {
    std::string name;
    std::string address;
};
// Nullopt for anything else: an address that is not plain, text after the brackets, an unquoted
// name holding one of the mail standard's specials other than '.' (such as '@', ';', '<'), a
// control character anywhere.
std::optional<MailRecipient> parseMailRecipient(const std::string& text);

// The recipients of a list as a person types it ("a@x, Name <b@y>"): split at each comma outside
// double quotes, each trimmed of blanks, empty ones left out.
std::vector<std::string> splitMailRecipients(const std::string& list);
