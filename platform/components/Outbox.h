#pragma once
// The outbox: what the share paths send leaves the machine nowhere; it is kept here instead, one
// entry per post or message, so a person (or a test) can see exactly what was sent.
//
//   <data folder>/outbox/<stamp>-<network>/post.plist   every field sent, "picture" names the file
//   <data folder>/outbox/<stamp>-<network>/picture.png  the picture (or .jpg), beside it
//   <data folder>/outbox/mail/<stamp>.eml               a sent message (RFC 5322, MIME)
//   <data folder>/drafts/<stamp>.eml                    a message saved without sending
//
// Every entry appears whole (it is written under a temporary name in the same folder, then
// renamed) and never replaces another: a second entry in the same millisecond gets "-2", "-3"...
//
//   NSDictionary fields{{"service", NSString::stringWithString("twitter")}, ...};
//   auto entry = OutboxWritePost("twitter", fields, OutboxPicture{"png", pngBytes});
//
// Any thread; entries are independent files.
#include "platform/foundation/NSTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

std::string OutboxDirectory();      // <data folder>/outbox
std::string OutboxMailDirectory();  // <data folder>/outbox/mail
std::string MailDraftsDirectory();  // <data folder>/drafts

// A picture as it was sent: its encoded bytes and the extension of their format ("png", "jpg").
struct OutboxPicture {
    std::string extension;
    std::vector<uint8_t> bytes;
};

// File names inside a post entry.
inline constexpr const char* kOutboxPostRecordName = "post.plist";
inline constexpr const char* kOutboxPostPictureKey = "picture"; // in the record: the picture's file name

// A stamp for entry names, in UTC to the millisecond ("20261212-174751-123"): names sort by time.
std::string OutboxStamp();

// Writes one post: a folder named <stamp>-<network> (the network name reduced to letters, digits,
// '-' and '_') holding the fields as a property list and the picture, when there is one, as
// picture.<extension>. The entry's folder, or nullopt with the reason in error (a line is logged
// too, and nothing is left behind).
std::optional<std::string> OutboxWritePost(const std::string& network, const NSDictionary& fields,
                                           const std::optional<OutboxPicture>& picture,
                                           std::string* error = nullptr);

// Writes one message file (<stamp>.eml) into folder, made if missing. The file's path, or nullopt
// with the reason in error (a line is logged too).
std::optional<std::string> OutboxWriteMessage(const std::string& folder, const std::string& message,
                                              std::string* error = nullptr);
