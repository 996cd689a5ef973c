#include "platform/components/ThumbnailCache.h"

#include "platform/components/ComponentSettings.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/OwnedFiles.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIImage.h"

#include <glib.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <system_error>

namespace {

struct StandardSize {
    size_t side;
    const char* folder;
};
constexpr StandardSize kSizes[] = {{128, "normal"}, {256, "large"}, {512, "x-large"}, {1024, "xx-large"}};

const StandardSize& sizeFor(size_t pixelSide) {
    for (const StandardSize& s : kSizes)
        if (s.side >= pixelSide) return s;
    return kSizes[std::size(kSizes) - 1];
}

constexpr const char* kURIKey = "Thumb::URI";
constexpr const char* kMTimeKey = "Thumb::MTime";
// A failure entry holds for the picture limit it was made under: a raised limit reads the file again.
constexpr const char* kPixelLimitKey = "X-Pellora::MaximumPixels";
// A thumbnail is small; anything far larger in its place is not one.
constexpr size_t kMaxEntryBytes = 16u << 20;
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

bool isPNG(std::string_view bytes) { return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0; }

void appendBE32(std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}
uint32_t readBE32(const std::string& s, size_t at) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data() + at);
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::string textChunk(const std::string& keyword, const std::string& text) {
    std::string body = "tEXt" + keyword;
    body.push_back('\0');
    body += text;
    std::string chunk;
    appendBE32(chunk, static_cast<uint32_t>(body.size() - 4));
    chunk += body;
    appendBE32(chunk, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                   static_cast<uInt>(body.size()))));
    return chunk;
}

// The value of a tEXt chunk of the PNG, if it has one with that keyword.
std::optional<std::string> textValue(const std::string& png, const std::string& keyword) {
    if (!isPNG(png)) return std::nullopt;
    for (size_t pos = 8; pos + 12 <= png.size();) {
        const size_t length = readBE32(png, pos);
        if (length > png.size() - pos - 12) break;
        const std::string_view type(png.data() + pos + 4, 4);
        if (type == "IEND") break;
        if (type == "tEXt") {
            const std::string_view data(png.data() + pos + 8, length);
            const size_t zero = data.find('\0');
            if (zero != std::string_view::npos && data.substr(0, zero) == keyword)
                return std::string(data.substr(zero + 1));
        }
        pos += 12 + length;
    }
    return std::nullopt;
}

// <md5 of the URI>.png; empty when there is no URI.
std::string entryNameForURI(const std::string& uri) {
    if (uri.empty()) return {};
    gchar* md5 = g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.data(), static_cast<gssize>(uri.size()));
    std::string name = std::string(md5) + ".png";
    g_free(md5);
    return name;
}

// The bytes of the entry in folder while its stamps match the file. The URI names the entry and is
// checked inside it: the caller makes it once, as it asks the file system.
std::optional<std::string> stampedEntry(const std::string& folder, const std::string& uri, int64_t modified) {
    const std::string name = entryNameForURI(uri);
    if (name.empty()) return std::nullopt;
    auto bytes = readFileContents(folder + "/" + name, nullptr, nullptr, kMaxEntryBytes);
    if (!bytes || textValue(*bytes, kURIKey) != uri || textValue(*bytes, kMTimeKey) != std::to_string(modified))
        return std::nullopt;
    return bytes;
}

using Texts = std::vector<std::pair<std::string, std::string>>;

// Writes the PNG as the entry named by the URI in folder (made as needed), with the text chunks
// right after its header chunk, where readers look first. Unflushed, and a damaged entry is
// simply replaced: a thumbnail lost to a crash is only made again.
bool writeEntry(const std::string& folder, const std::string& uri, const std::vector<uint8_t>& png,
                const Texts& texts, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return false;
    };
    const std::string name = entryNameForURI(uri);
    if (folder.empty() || name.empty()) return fail("no cache folder");
    constexpr size_t kHeaderEnd = 8 + 4 + 4 + 13 + 4;
    if (png.size() < kHeaderEnd || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return fail("cannot encode");
    std::string bytes(reinterpret_cast<const char*>(png.data()), kHeaderEnd);
    for (const auto& [keyword, text] : texts) bytes += textChunk(keyword, text);
    bytes.append(reinterpret_cast<const char*>(png.data()) + kHeaderEnd, png.size() - kHeaderEnd);

    if (!createDirectoryAtPath(folder, 0700)) return fail(folder + ": " + std::strerror(errno));
    OwnedFileOptions options;
    options.mode = 0600;
    options.isReadable = isPNG;
    options.keepUnreadable = false;
    options.flushed = false;
    options.maxBytes = kMaxEntryBytes;
    std::string why;
    if (!writeOwnedFile(folder + "/" + name, bytes, options, &why)) return fail(folder + ": " + why);
    return true;
}

// "pellora-<version>". The version comes from the settings, which the user may override: one that
// could not stand in a file name as it is ("../x", "1/2") is left out rather than followed.
std::string failureName() {
    const std::string version = ComponentSettings::shared().stringForKeyPath("CFBundleShortVersionString");
    const bool plain = !version.empty() && version.front() != '.' &&
                       version.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.+~-") ==
                           std::string::npos;
    return applicationFolderName() + (plain ? "-" + version : "");
}

} // namespace

ThumbnailCache::ThumbnailCache(std::string folder, size_t pixelSide)
    : folder_(std::move(folder)), side_(sizeFor(pixelSide).side), failureName_(failureName()) {}

std::string ThumbnailCache::failureFolder() const {
    if (folder_.empty()) return {};
    return folder_ + "/fail/" + failureName_;
}

std::vector<std::string> ThumbnailCache::entryFolders() const {
    std::vector<std::string> folders;
    if (folder_.empty()) return folders;
    for (const StandardSize& s : kSizes) folders.push_back(folder_ + "/" + s.folder);
    folders.push_back(failureFolder());
    return folders;
}

std::string ThumbnailCache::sizeFolder() const {
    if (folder_.empty()) return {};
    return folder_ + "/" + sizeFor(side_).folder;
}

std::string ThumbnailCache::fileURI(const std::string& path) {
    std::error_code ec;
    const std::string absolute = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec || absolute.empty()) return {};
    // GLib's escaping is the one the desktop's file managers hash.
    gchar* uri = g_filename_to_uri(absolute.c_str(), nullptr, nullptr);
    if (!uri) return {};
    std::string result(uri);
    g_free(uri);
    return result;
}

std::string ThumbnailCache::entryName(const std::string& path) { return entryNameForURI(fileURI(path)); }

std::shared_ptr<UIImage> ThumbnailCache::lookup(const std::string& path, int64_t modified) const {
    if (folder_.empty()) return nullptr;
    auto bytes = stampedEntry(sizeFolder(), fileURI(path), modified);
    if (!bytes) return nullptr;
    std::shared_ptr<UIImage> image =
        UIImage::imageWithData(std::vector<uint8_t>(bytes->begin(), bytes->end()));
    if (!image || image->imageOrientation() != UIImageOrientationUp) return nullptr;
    return image;
}

bool ThumbnailCache::store(const std::string& path, int64_t modified, const std::shared_ptr<UIImage>& thumbnail,
                           std::string* error) const {
    const std::string uri = fileURI(path);
    return writeEntry(sizeFolder(), uri, UIImagePNGRepresentation(thumbnail),
                      {{kURIKey, uri}, {kMTimeKey, std::to_string(modified)}}, error);
}

bool ThumbnailCache::hasFailed(const std::string& path, int64_t modified) const {
    if (folder_.empty()) return false;
    auto bytes = stampedEntry(failureFolder(), fileURI(path), modified);
    return bytes && textValue(*bytes, kPixelLimitKey) == std::to_string(UIImageMaximumPixelCount());
}

bool ThumbnailCache::storeFailure(const std::string& path, int64_t modified, std::string* error) const {
    static const std::vector<uint8_t> dot = UIImagePNGRepresentation(UIImage::imageWithCGImage(
        CGImageCreate(1, 1, 8, 8, 1, CGColorSpaceCreateDeviceGray(), kCGImageAlphaNone, {0})));
    const std::string uri = fileURI(path);
    return writeEntry(failureFolder(), uri, dot,
                      {{kURIKey, uri},
                       {kMTimeKey, std::to_string(modified)},
                       {kPixelLimitKey, std::to_string(UIImageMaximumPixelCount())}},
                      error);
}

std::shared_ptr<UIImage> ThumbnailCache::thumbnailForFile(const std::string& path, std::string* storeError) const {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        NSLog("Thumbnails: cannot read %s: %s", path.c_str(), std::strerror(errno));
        return nullptr;
    }
    const int64_t modified = st.st_mtim.tv_sec;
    if (auto cached = lookup(path, modified)) return cached;
    // Known to fail as it is: decoding it again would only fail again.
    if (hasFailed(path, modified)) return nullptr;
    auto thumbnail = UIImageThumbnailWithContentsOfFile(path, side_);
    if (!folder_.empty()) {
        if (thumbnail) store(path, modified, thumbnail, storeError);
        else storeFailure(path, modified, storeError);
    }
    return thumbnail;
}
