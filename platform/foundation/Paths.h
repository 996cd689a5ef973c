#pragma once
// Where the application keeps its files, and careful file reading and writing.
//
// Folders (PELLORA_HOME, when set to an absolute path, puts them all under it for tests):
//   NSTemporaryDirectory()        $PELLORA_HOME/tmp, else $TMPDIR/pellora-<uid> (or /tmp/...)
//   applicationDataDirectory()    $PELLORA_HOME/data, else $XDG_DATA_HOME/pellora
//                                 (default ~/.local/share/pellora): album, outbox
//   applicationConfigDirectory()  $PELLORA_HOME/config, else $XDG_CONFIG_HOME/pellora
//                                 (default ~/.config/pellora): user defaults, settings
//   userCacheDirectory()          $PELLORA_HOME/cache, else $XDG_CACHE_HOME (default ~/.cache):
//                                 the desktop's shared caches (album thumbnails); not created here
// The first three are created on demand with mode 0700; all come without a trailing slash. The
// temporary folder is private to the user: a folder of that name owned by someone else, or a
// symbolic link, is never used (a fresh private one is made instead).
#include <cstddef>
#include <optional>
#include <string>
#include <sys/types.h>

std::string NSTemporaryDirectory();
std::string applicationDataDirectory();
std::string applicationConfigDirectory();
std::string userCacheDirectory();
// The program's name as its folders carry it.
std::string applicationFolderName();

// mkdir -p; new folders get the mode. True when the folder exists afterwards.
bool createDirectoryAtPath(const std::string& path, mode_t mode = 0700);

// The whole content of a regular file of at most maxBytes (a link is followed to one). Nullopt
// when it cannot be read; error then says why and missing tells a file that does not exist from
// other failures. Anything but a regular file (a pipe, a device) is refused without being opened.
std::optional<std::string> readFileContents(const std::string& path, std::string* error = nullptr,
                                            bool* missing = nullptr,
                                            size_t maxBytes = 64u << 20);

// Writes the bytes to path. Atomically: into a temporary file beside it, flushed, then renamed
// over path, so readers see the old or the new content, never a part. New files get the mode.
// A cache that rebuilds a damaged entry may skip the flush (flushed false): after a crash the
// entry can then be empty, but the write does not wait for the disk.
bool writeFileContents(const std::string& path, const std::string& bytes, bool atomically,
                       mode_t mode = 0644, std::string* error = nullptr, bool flushed = true);

// Temporary files and folders the writers here make beside a path are named
// .<name>.pellora-XXXXXX (a random suffix), so a later run can tell what a killed one left behind.
// The template for mkstemp/mkdtemp, and whether a file name is one.
std::string temporaryNameTemplate(const std::string& path);
bool isTemporaryName(const std::string& name);
// The name a temporary name was made for (".a.png.pellora-Xy12ab" -> "a.png"); "" for any other.
std::string temporaryNameTarget(const std::string& name);

// Writes the bytes into a new temporary file named after path (see above), flushed
// (unless flushed is false, as above) and closed; its name goes to temporary. False with the
// reason in error.
bool writeTemporaryBeside(const std::string& path, const std::string& bytes, mode_t mode, std::string* temporary,
                          std::string* error = nullptr, bool flushed = true);

// Moves a file or folder into folder as stem + extension, or stem-2 + extension, stem-3... the
// first name that is free: an existing entry is never replaced, even by a writer racing this one.
// The path it got, or nullopt with the reason in error (source is then left where it was).
std::optional<std::string> moveToFreshPath(const std::string& source, const std::string& folder,
                                           const std::string& stem, const std::string& extension,
                                           std::string* error = nullptr);

// Writes the bytes as a new file in folder (which must exist) under a fresh name as above,
// atomically: readers never see part of it. The path written, or nullopt with the reason.
std::optional<std::string> writeFileContentsToFreshPath(const std::string& folder, const std::string& stem,
                                                        const std::string& extension, const std::string& bytes,
                                                        mode_t mode = 0644, std::string* error = nullptr);
