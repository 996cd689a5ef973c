#pragma once
// The accounts the local sharing component authorised, and the accounts they follow: one property
// list in the config folder, private to the user (mode 0600), written atomically.
//
//   <config folder>/SocialSharingAccounts.plist
//   { "1": { "nickname": "...", "authorised": <date>, "following": ["Quorrelby"] }, ... }
//
// Keys are the share type of the network's connection (WeChat's two kinds share one account).
// A missing or unreadable file counts as no accounts; the next change keeps an unreadable one
// aside (SocialSharingAccounts.plist.unreadable-<date>-<time>) and starts a new file. Changes
// read the file again under its lock, so programs sharing a home keep each other's accounts.
// Main thread.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace SocialSharingAccounts {

std::string path();

// The nickname of the network's account; nullopt when it has none.
std::optional<std::string> nicknameForShareType(int32_t shareType);
std::vector<std::string> followingForShareType(int32_t shareType);

// Records an account for the network (replacing an earlier one). False with the reason in error.
bool authorise(int32_t shareType, const std::string& nickname, std::string* error = nullptr);
// Adds the account name to what the network's account follows (once). False with the reason.
bool follow(int32_t shareType, const std::string& accountName, std::string* error = nullptr);

// The nickname a new local account takes: the user's setting SocialSharing.AccountNickname, else
// the login name.
std::string localNickname();

} // namespace SocialSharingAccounts
