#pragma once
// The desktop's shared thumbnail cache, as the freedesktop.org thumbnail standard lays it
// out, so file managers and this program reuse each other's work:
//
//   <folder>/<size>/<md5 of the file's URI>.png     size: normal (128), large (256),
//                                                   x-large (512) or xx-large (1024) pixels
//
//   <folder>/fail/<program>-<version>/<md5 of the file's URI>.png
//
// An entry is a PNG of the picture upright, its longer side the size's (smaller pictures keep
// theirs), with the text chunks Thumb::URI (the file's URI) and Thumb::MTime (the file's
// modification time in whole seconds). It counts only while both match the file: a stale,
// unreadable or corrupt entry is ignored and replaced. A picture that cannot be read gets a
// failure entry instead (a 1 x 1 PNG with the same stamps, and the picture limit it was read
// under): while it counts (and the limit is the same), the file is not decoded again. <program>
// and <version> are the program's folder name and its settings' CFBundleShortVersionString.
// Folders are made 0700, entries 0600, written as files the program owns (OwnedFiles.h).
//
//   ThumbnailCache cache(userCacheDirectory() + "/thumbnails", 150);   // 150 px needed: large
//   auto thumbnail = cache.thumbnailForFile("/home/me/album/photo.jpg");
//
// The cache only saves work: when it cannot be read or written, thumbnails are still made.
// Const members are safe on any thread; the folder is decided by the caller.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UIImage;

class ThumbnailCache {
public:
    // folder: the "thumbnails" folder; empty for no cache. pixelSide: the side the caller needs;
    // the smallest standard size at least as large serves (the largest where none is).
    ThumbnailCache(std::string folder, size_t pixelSide);

    // The standard size in use: its side in pixels and its folder.
    size_t side() const { return side_; }
    std::string sizeFolder() const;
    // The folder of this program's failure entries; empty for no cache.
    std::string failureFolder() const;
    // Every folder the cache writes entries to (for the sweep of stale temporary files).
    std::vector<std::string> entryFolders() const;

    // file:// URI of the path (made absolute), percent-encoded as desktop programs do; empty when
    // the path cannot be written as one.
    static std::string fileURI(const std::string& path);
    // <md5 of the URI>.png; empty when there is no URI.
    static std::string entryName(const std::string& path);

    // The cached thumbnail of the file at that modification time, nullptr unless fresh.
    std::shared_ptr<UIImage> lookup(const std::string& path, int64_t modified) const;
    // Writes the entry; false, with the reason, when it cannot be.
    bool store(const std::string& path, int64_t modified, const std::shared_ptr<UIImage>& thumbnail,
               std::string* error = nullptr) const;
    // True when a failure entry says the file could not be read at that modification time.
    bool hasFailed(const std::string& path, int64_t modified) const;
    // Writes the failure entry; false, with the reason, when it cannot be.
    bool storeFailure(const std::string& path, int64_t modified, std::string* error = nullptr) const;

    // The file's thumbnail: the fresh cached one, else decoded and stored. nullptr (with a log
    // line) when the file cannot be read as a picture, which leaves a failure entry; nullptr
    // without decoding while that entry counts. A store that fails leaves its reason in
    // storeError and the thumbnail is returned all the same.
    std::shared_ptr<UIImage> thumbnailForFile(const std::string& path, std::string* storeError = nullptr) const;

private:
    std::string folder_;
    size_t side_;
    std::string failureName_; // <program>-<version>
};
