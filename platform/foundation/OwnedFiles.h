#pragma once
// The files the program owns (settings, user defaults, the sharing component's accounts and their
// cache, thumbnails, the push token) are written by one rule, here:
//
//   - Only a regular file is read, kept aside or replaced as one of them (readFileContents in
//     Paths.h reads regular files only).
//   - A regular file there that does not read as one (isReadable says no) is kept aside in its
//     folder as <name>.unreadable-<date>-<time>[-n], never overwritten; a cache that rebuilds a
//     damaged entry asks for it to be replaced instead.
//   - A symbolic link is written through only when it leads to a regular file that reads as one;
//     the link stays, and the file is rewritten in place (no name is made beside it). Any other
//     link (to something that does not parse, a device, a pipe, a folder, nothing, a loop) is
//     itself moved aside like an unreadable file, and what it points at is left alone. So is
//     anything else that is not a regular file (a folder or a pipe under the file's name).
//   - Otherwise the new bytes go to a temporary name beside the file and are renamed over it.
//   So nothing outside the file's own folder is renamed or created, and no file outside it is
//   changed unless it is the readable target of a link the user made.
//
// Read-modify-write happens under OwnedFileLock, reading again once the lock is held:
//
//   OwnedFileLock lock(path);
//   auto values = parse(readFileContents(path));          // nullopt: missing or unreadable
//   ... change values ...
//   writeOwnedFile(path, bytes(values), {.mode = 0600, .isReadable = parses});
//
// Temporary names are the program's own (temporaryNameTemplate in Paths.h):
// removeStaleTemporaryFiles drops those of its own that a killed run left in a folder.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>

struct OwnedFileOptions {
    mode_t mode = 0600;                                    // of a new file
    std::function<bool(std::string_view bytes)> isReadable; // empty: any regular file reads
    bool keepUnreadable = true;                            // false: replace an unreadable file
    bool flushed = true;                                   // see writeFileContents
    size_t maxBytes = 64u << 20;                           // a larger file does not read
};

// Writes the bytes as the owned file at path by the rule above. The folder must exist. False with
// the reason in error; the file there is then as it was (or moved aside, as logged).
bool writeOwnedFile(const std::string& path, const std::string& bytes, const OwnedFileOptions& options,
                    std::string* error = nullptr);

// An advisory lock (flock) on the owned file at path, held for the object's life, between
// processes and between threads alike: on path + ".lock", a regular file made beside it (mode
// 0600) and never removed. When no lock can be had (the folder is missing or read-only) the
// caller goes on without one; that is logged.
class OwnedFileLock {
public:
    explicit OwnedFileLock(const std::string& path);
    ~OwnedFileLock();
    OwnedFileLock(const OwnedFileLock&) = delete;
    OwnedFileLock& operator=(const OwnedFileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// What the program writes in one folder, by final name: its files there (written through a
// temporary name beside the final one) and its scratch folders (made under a temporary name).
// An empty test: none of that kind there.
struct TemporaryNamesIn {
    std::function<bool(const std::string& finalName)> file;
    std::function<bool(const std::string& finalName)> folder;
};

// Removes from folder the program's own temporary files and scratch folders that a killed run
// left: a name of the pattern (temporaryNameTarget) whose final name is one the program writes
// there, of the user's own, last changed at least olderThan ago; a scratch folder only when
// nothing in it is younger either. A file or folder a person named in that pattern stays. Links
// of such a name are removed, never followed. The number removed; one log line when any were.
size_t removeStaleTemporaryFiles(const std::string& folder, std::chrono::seconds olderThan,
                                 const TemporaryNamesIn& ours);
