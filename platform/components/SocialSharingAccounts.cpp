/*
 * Keeps the sharing accounts in one property list whose keys are the decimal text of each
 * network's connection type. The readers parse the whole file again on every call and treat a
 * missing file or a non-dictionary root as empty. authorise and follow both go through
 * changeAccounts, which edits a fresh read of the file and writes the whole list back.
 * localNickname does not touch the file; it picks a name from the settings, the login record or
 * the environment.
 */
#include "platform/components/SocialSharingAccounts.h"

#include "platform/components/ComponentSettings.h"
#include "platform/components/ShareContent.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSTypes.h"
#include "platform/foundation/OwnedFiles.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// Owner read and write only, handed to the writer through options.mode for every rewrite.
constexpr mode_t kAccountFileMode = 0600;

// Goes through ShareConnectionType, so two share types with the same connection type read and
// write one entry.
std::string keyFor(int32_t shareType) { return std::to_string(ShareConnectionType(shareType)); }

std::shared_ptr<NSDictionary> readAccounts() {
    // Anything but a dictionary root, including a file that is absent or fails to parse, yields an
    // empty dictionary. Callers change the result in place, so it is always either a copy or a new
    // object.
    auto root = std::dynamic_pointer_cast<NSDictionary>(NSPropertyListSerialization::readFromFile(SocialSharingAccounts::path()));
    return root ? root->copy() : std::make_shared<NSDictionary>();
}

std::shared_ptr<NSDictionary> accountOf(const NSDictionary& accounts, int32_t shareType) {
    // Callers treat a null result as the network having no account.
    return accounts.objectForKeyAs<NSDictionary>(keyFor(shareType));
}

// Reads the accounts again under the file's lock, changes them and writes them back, so that two
// programs authorising at once both keep their account. A file that cannot be read is kept aside
// by the writer, never overwritten.
bool changeAccounts(const std::function<void(NSDictionary& accounts)>& change, std::string* error) {
    const std::string path = SocialSharingAccounts::path();
    OwnedFileLock lock(path);
    // Read after the lock is taken, so an entry another program wrote since any earlier read is
    // part of what gets written back.
    auto accounts = readAccounts();
    change(*accounts);
    // A serialisation failure returns false before anything is written, and the file stays as it
    // was.
    auto xml = NSPropertyListSerialization::XMLFromPropertyList(*accounts, error);
    if (!xml) return false;
    OwnedFileOptions options;
    options.mode = kAccountFileMode;
    // This is the same test readAccounts applies: the bytes must parse to a dictionary root.
    options.isReadable = [](std::string_view bytes) {
        return std::dynamic_pointer_cast<NSDictionary>(NSPropertyListSerialization::propertyListFromXML(bytes)) != nullptr;
    };
    std::string reason;
    if (!writeOwnedFile(path, *xml, options, &reason)) {
        NSLog("Social sharing: cannot write the account file: %s", reason.c_str());
        // The error pointer may be null; the reason is still logged.
        if (error) *error = reason;
        return false;
    }
    return true;
}

} // namespace

namespace SocialSharingAccounts {

std::string path() { return applicationConfigDirectory() + "/SocialSharingAccounts.plist"; }

std::optional<std::string> nicknameForShareType(int32_t shareType) {
    // Read without the lock, since nothing is written here.
    auto account = accountOf(*readAccounts(), shareType);
    auto nickname = account ? account->objectForKeyAs<NSString>("nickname") : nullptr;
    if (!nickname) return std::nullopt;
    return nickname->string();
}

std::vector<std::string> followingForShareType(int32_t shareType) {
    std::vector<std::string> names;
    auto account = accountOf(*readAccounts(), shareType);
    auto following = account ? account->objectForKeyAs<NSArray>("following") : nullptr;
    if (!following) return names;
    // Items that are not strings are skipped, so the result can be shorter than the stored array.
    for (const auto& item : following->items())
        if (auto name = std::dynamic_pointer_cast<NSString>(item)) names.push_back(name->string());
    return names;
}

bool authorise(int32_t shareType, const std::string& nickname, std::string* error) {
    return changeAccounts(
        [&](NSDictionary& accounts) {
            // Replaces the whole entry, so the network's following list starts empty again and the
            // date becomes now.
            accounts.setObject_forKey(std::make_shared<NSDictionary>(NSDictionary{
                                          {"nickname", NSString::stringWithString(nickname)},
                                          {"authorised", NSDate::date()},
                                          {"following", std::make_shared<NSArray>()},
                                      }),
                                      keyFor(shareType));
        },
        error);
}

bool follow(int32_t shareType, const std::string& accountName, std::string* error) {
    return changeAccounts(
        [&](NSDictionary& accounts) {
            auto existing = accountOf(accounts, shareType);
            // Working on a copy keeps the nickname and the date. A network with no entry gets one
            // holding only "following".
            auto account = existing ? existing->copy() : std::make_shared<NSDictionary>();
            auto old = account->objectForKeyAs<NSArray>("following");
            auto following = old ? old->copy() : std::make_shared<NSArray>();
            bool present = false;
            // The comparison is exact and case-sensitive. With ["A"], following "A" leaves ["A"]
            // and following "B" gives ["A", "B"].
            for (const auto& item : following->items()) {
                auto name = std::dynamic_pointer_cast<NSString>(item);
                present = present || (name && name->string() == accountName);
            }
            if (!present) following->addObject(NSString::stringWithString(accountName));
            // Stored back explicitly because the list may be a new copy rather than the stored
            // array.
            account->setObject_forKey(following, "following");
            accounts.setObject_forKey(account, keyFor(shareType));
        },
        error);
}

std::string localNickname() {
    std::string nickname = ComponentSettings::shared().stringForKeyPath("SocialSharing.AccountNickname");
    if (!nickname.empty()) return nickname;
    // Empty values fall through at each step: the setting, then the effective user's login record,
    // then USER, and last the literal "user".
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name) return entry->pw_name;
    const char* user = std::getenv("USER");
    return user && *user ? user : "user";
}

} // namespace SocialSharingAccounts
