#include "platform/graphics/UIImage.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/CGContextPrivate.h"
#include "platform/graphics/CGPixelLayout.h"
#include "platform/graphics/PictureHeader.h"
#include "platform/graphics/UIGraphics.h"

#include <libexif/exif-data.h>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

namespace fs = std::filesystem;

#if defined(__SANITIZE_THREAD__)
#define PELLORA_THREAD_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELLORA_THREAD_CHECKED 1
#endif
#endif
#ifdef PELLORA_THREAD_CHECKED
// The image library registers its GDAL codec on first use; GDAL's registration takes its own two
// mutexes in both orders on that one thread, which ThreadSanitizer reports as a lock cycle.
// Pango starts fontconfig on a thread of its own the first time text is laid out; fontconfig is
// not instrumented, so its own locking is invisible and its caches look raced.
extern "C" const char* __tsan_default_suppressions() {
    return "deadlock:libgdal.so\n"
           "called_from_lib:libfontconfig.so\n"
           "race:libfontconfig.so\n";
}
#endif

namespace {

// Far above any photo a phone takes; stops a huge stray file from being read whole.
constexpr size_t kMaxPictureFileBytes = size_t{256} << 20;

bool isValidOrientation(int32_t o) { return o >= 0 && o <= 7; }
bool isQuarterTurn(int32_t o) { return o == 2 || o == 3 || o == 6 || o == 7; }

// Where a raw pixel position (x right, y down from the first row) of a W x H bitmap stands once
// the picture is upright.
cairo_matrix_t uprightFromRaw(int32_t orientation, double W, double H) {
    cairo_matrix_t m; // x' = xx x + xy y + x0, y' = yx x + yy y + y0
    switch (orientation) {
    case UIImageOrientationDown: cairo_matrix_init(&m, -1, 0, 0, -1, W, H); break;
    case UIImageOrientationLeft: cairo_matrix_init(&m, 0, -1, 1, 0, 0, W); break;
    case UIImageOrientationRight: cairo_matrix_init(&m, 0, 1, -1, 0, H, 0); break;
    case UIImageOrientationUpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, W, 0); break;
    case UIImageOrientationDownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, H); break;
    case UIImageOrientationLeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case UIImageOrientationRightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, H, W); break;
    default: cairo_matrix_init_identity(&m); break;
    }
    return m;
}

// ---- EXIF ----

uint32_t readBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t readLE32(const uint8_t* p) { return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0]; }

// The TIFF block of a PNG eXIf chunk or a WebP EXIF chunk; libexif finds a JPEG's on its own.
std::vector<uint8_t> exifBlock(const uint8_t* d, size_t n) {
    std::vector<uint8_t> block;
    auto take = [&](const uint8_t* p, size_t len) {
        static const uint8_t header[6] = {'E', 'x', 'i', 'f', 0, 0};
        if (len >= 6 && std::memcmp(p, header, 6) == 0) p += 6, len -= 6;
        block.assign(header, header + 6);
        block.insert(block.end(), p, p + len);
    };
    if (PictureIsPNG(d, n)) {
        for (size_t pos = 8; pos + 12 <= n;) {
            const size_t len = readBE32(d + pos);
            if (len > n - pos - 12) break;
            const uint8_t* type = d + pos + 4;
            if (std::memcmp(type, "eXIf", 4) == 0) {
                take(d + pos + 8, len);
                break;
            }
            if (std::memcmp(type, "IEND", 4) == 0) break;
            pos += 12 + len;
        }
    } else if (PictureIsWebP(d, n)) {
        for (size_t pos = 12; pos + 8 <= n;) {
            const size_t len = readLE32(d + pos + 4);
            if (len > n - pos - 8) break;
            if (std::memcmp(d + pos, "EXIF", 4) == 0) {
                take(d + pos + 8, len);
                break;
            }
            pos += 8 + len + (len & 1);
        }
    }
    return block;
}

int exifOrientation(const uint8_t* d, size_t n) {
    ExifData* exif = nullptr;
    if (PictureIsJPEG(d, n)) {
        exif = exif_data_new_from_data(d, static_cast<unsigned int>(std::min<size_t>(n, UINT32_MAX)));
    } else {
        std::vector<uint8_t> block = exifBlock(d, n);
        if (block.empty()) return 1;
        exif = exif_data_new_from_data(block.data(), static_cast<unsigned int>(block.size()));
    }
    if (!exif) return 1;
    int value = 1;
    ExifEntry* entry = exif_content_get_entry(exif->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry && entry->format == EXIF_FORMAT_SHORT && entry->components >= 1 && entry->data && entry->size >= 2)
        value = exif_get_short(entry->data, exif_data_get_byte_order(exif));
    exif_data_unref(exif);
    return value;
}

// ---- Decoding ----

// Every picture the application reads passes here, whole or reduced, once PictureHeaderCheck has
// let its bytes through. Pixels as the codec gives them (8-bit, 1, 3 or 4 channels, B, G, R
// order), empty with a log line when the bytes are no usable picture.
cv::Mat decodeCheckedPixels(const uint8_t* d, size_t n, const std::string& what, int flags) {
    cv::Mat decoded;
    try {
        const cv::Mat encoded(1, static_cast<int>(std::min<size_t>(n, INT32_MAX)), CV_8UC1, const_cast<uint8_t*>(d));
        decoded = cv::imdecode(encoded, flags);
    } catch (const cv::Exception& e) {
        NSLog("UIImage: cannot decode %s: %s", what.c_str(), e.what());
        return {};
    }
    if (decoded.empty()) {
        NSLog("UIImage: cannot decode %s: corrupt or truncated", what.c_str());
        return {};
    }
    if (decoded.depth() == CV_16U) decoded.convertTo(decoded, CV_8U, 1.0 / 257);
    if (decoded.depth() != CV_8U || (decoded.channels() != 1 && decoded.channels() != 3 && decoded.channels() != 4)) {
        NSLog("UIImage: %s has an unsupported pixel format", what.c_str());
        return {};
    }
    return decoded;
}

// A bitmap of decoded pixels: gray stays gray; colour is kept in Cairo's own 32-bit layout so
// drawing needs no conversion.
CGImageRef bitmapFromPixels(const cv::Mat& decoded) {
    const size_t w = static_cast<size_t>(decoded.cols), h = static_cast<size_t>(decoded.rows);
    if (decoded.channels() == 1) {
        std::vector<uint8_t> bytes(w * h);
        for (size_t y = 0; y < h; ++y) std::memcpy(bytes.data() + y * w, decoded.ptr(static_cast<int>(y)), w);
        return CGImageCreate(w, h, 8, 8, w, CGColorSpaceCreateDeviceGray(), kCGImageAlphaNone, std::move(bytes));
    }
    const bool little = std::endian::native == std::endian::little;
    std::vector<uint8_t> bytes(w * h * 4);
    bool opaque = true;
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* src = decoded.ptr(static_cast<int>(y));
        uint8_t* dst = bytes.data() + y * w * 4;
        const int n = decoded.channels();
        for (size_t x = 0; x < w; ++x, src += n, dst += 4) {
            const uint32_t a = n == 4 ? src[3] : 255;
            opaque &= a == 255;
            const uint8_t b = static_cast<uint8_t>((src[0] * a + 127) / 255);
            const uint8_t g = static_cast<uint8_t>((src[1] * a + 127) / 255);
            const uint8_t r = static_cast<uint8_t>((src[2] * a + 127) / 255);
            if (little) dst[0] = b, dst[1] = g, dst[2] = r, dst[3] = static_cast<uint8_t>(a);
            else dst[0] = static_cast<uint8_t>(a), dst[1] = r, dst[2] = g, dst[3] = b;
        }
    }
    const CGBitmapInfo order = little ? kCGBitmapByteOrder32Little : kCGBitmapByteOrder32Big;
    return CGImageCreate(w, h, 8, 32, w * 4, CGColorSpaceCreateDeviceRGB(),
                         (opaque ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaPremultipliedFirst) | order,
                         std::move(bytes));
}

std::shared_ptr<UIImage> decode(const uint8_t* d, size_t n, CGFloat scale, const std::string& what) {
    // As stored: the orientation is kept as a flag, never applied to the pixels.
    if (!PictureHeaderCheck(d, n, what)) return nullptr;
    const cv::Mat decoded = decodeCheckedPixels(d, n, what, cv::IMREAD_UNCHANGED);
    if (decoded.empty()) return nullptr;
    CGImageRef image = bitmapFromPixels(decoded);
    if (!image) return nullptr;
    return UIImage::imageWithCGImage_scale_orientation(image, scale, UIImageOrientationFromEXIF(exifOrientation(d, n)));
}

// The pixels turned upright for an orientation flag (raw rows as stored, flag as decode gives it).
void turnUpright(cv::Mat& pixels, int32_t orientation) {
    switch (orientation) {
    case UIImageOrientationDown: cv::rotate(pixels, pixels, cv::ROTATE_180); break;
    case UIImageOrientationLeft: cv::rotate(pixels, pixels, cv::ROTATE_90_COUNTERCLOCKWISE); break;
    case UIImageOrientationRight: cv::rotate(pixels, pixels, cv::ROTATE_90_CLOCKWISE); break;
    case UIImageOrientationUpMirrored: cv::flip(pixels, pixels, 1); break;
    case UIImageOrientationDownMirrored: cv::flip(pixels, pixels, 0); break;
    case UIImageOrientationLeftMirrored: cv::transpose(pixels, pixels); break;
    case UIImageOrientationRightMirrored: cv::transpose(pixels, pixels), cv::flip(pixels, pixels, -1); break;
    default: break;
    }
}

// The bytes of a picture file. Only a regular file of bounded size: the album is a folder anyone
// can drop things into. nullopt with a log line when it cannot be read.
std::optional<std::string> readPictureFile(const std::string& path) {
    std::string why;
    auto bytes = readFileContents(path, &why, nullptr, kMaxPictureFileBytes);
    if (!bytes) NSLog("UIImage: cannot read %s: %s", path.c_str(), why.c_str());
    return bytes;
}

CGFloat scaleFromName(const std::string& path) {
    const std::string stem = fs::path(path).stem().string();
    return stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0 ? 2 : 1;
}

// ---- Resources ----

std::mutex& namedMutex() {
    static std::mutex m;
    return m;
}
// The resources folder the cache was filled from: another folder starts an empty cache.
std::string& cachedRoot() {
    static std::string root;
    return root;
}
std::map<std::string, std::shared_ptr<UIImage>>& namedCache() {
    static std::map<std::string, std::shared_ptr<UIImage>> cache;
    return cache;
}

} // namespace

UIImageOrientation UIImageOrientationFromEXIF(int exifOrientation) {
    switch (exifOrientation) {
    case 2: return UIImageOrientationUpMirrored;
    case 3: return UIImageOrientationDown;
    case 4: return UIImageOrientationDownMirrored;
    case 5: return UIImageOrientationLeftMirrored;
    case 6: return UIImageOrientationRight;
    case 7: return UIImageOrientationRightMirrored;
    case 8: return UIImageOrientationLeft;
    default: return UIImageOrientationUp;
    }
}

UIImage::UIImage(CGImageRef image, CGFloat scale, UIImageOrientation orientation)
    : image_(std::move(image)), scale_(std::isfinite(scale) && scale > 0 ? scale : 1), orientation_(orientation) {}

std::shared_ptr<UIImage> UIImage::imageWithCGImage(const CGImageRef& image) {
    return imageWithCGImage_scale_orientation(image, 1, UIImageOrientationUp);
}

std::shared_ptr<UIImage> UIImage::imageWithCGImage_scale_orientation(const CGImageRef& image, CGFloat scale,
                                                                     UIImageOrientation orientation) {
    if (!image) return nullptr;
    return std::make_shared<UIImage>(image, scale, orientation);
}

CGSize UIImage::size() const {
    const double w = static_cast<double>(image_->width()), h = static_cast<double>(image_->height());
    return isQuarterTurn(orientation_) ? CGSizeMake(h / scale_, w / scale_) : CGSizeMake(w / scale_, h / scale_);
}

void UIImage::drawInRect(CGRect rect) const { drawInRect_blendMode_alpha(rect, kCGBlendModeNormal, 1); }

void UIImage::drawInRect_blendMode_alpha(CGRect rect, int32_t blendMode, CGFloat alpha) const {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    rect = CGRectStandardize(rect);
    if (CGRectIsEmpty(rect) || !std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) ||
        !std::isfinite(rect.size.width) || !std::isfinite(rect.size.height))
        return;
    const double W = static_cast<double>(image_->width()), H = static_cast<double>(image_->height());
    const int32_t o = isValidOrientation(orientation_) ? orientation_ : UIImageOrientationUp;
    const double uw = isQuarterTurn(o) ? H : W, uh = isQuarterTurn(o) ? W : H;
    // Raw pixel -> upright pixel -> the rectangle, in the context's (y-down) user space.
    cairo_matrix_t upright = uprightFromRaw(o, W, H), toRect, m;
    cairo_matrix_init(&toRect, rect.size.width / uw, 0, 0, rect.size.height / uh, rect.origin.x, rect.origin.y);
    cairo_matrix_multiply(&m, &upright, &toRect);
    CGContextSaveGState(c);
    CGContextSetBlendMode(c, static_cast<CGBlendMode>(blendMode));
    CGContextSetAlpha(c, c->gs.alpha * alpha);  // on top of the context's own (a faded control's)
    c->drawImage(image_, m);
    CGContextRestoreGState(c);
}

void UIImage::drawAtPoint(CGPoint point) const {
    const CGSize s = size();
    drawInRect(CGRectMake(point.x, point.y, s.width, s.height));
}

std::string UIImage::description() const {
    const CGSize s = size();
    return NSStringWithFormat("<UIImage %p> size {%g, %g} scale %g orientation %d", static_cast<const void*>(this),
                              s.width, s.height, scale_, static_cast<int>(orientation_));
}

std::shared_ptr<UIImage> UIImage::imageWithData(const std::vector<uint8_t>& data, CGFloat scale) {
    return decode(data.data(), data.size(), scale, "picture data");
}

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(const std::string& path) {
    auto bytes = readPictureFile(path);
    if (!bytes) return nullptr;
    return decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size(), scaleFromName(path), path);
}

int UIImageJPEGThumbnailReduction(int longerSide, int wantedSide) {
    // The codec rounds reduced sides up.
    for (int reduction : {8, 4, 2})
        if ((int64_t{longerSide} + reduction - 1) / reduction >= wantedSide) return reduction;
    return 1;
}

std::shared_ptr<UIImage> UIImageThumbnailWithContentsOfFile(const std::string& path, size_t maxPixelSide) {
    auto bytes = readPictureFile(path);
    if (!bytes) return nullptr;
    const auto* d = reinterpret_cast<const uint8_t*>(bytes->data());
    const size_t n = bytes->size();
    const int wanted = static_cast<int>(std::clamp<size_t>(maxPixelSide, 1, 1 << 15));
    // Rows as stored: the orientation is applied below, once the picture is small.
    constexpr int kAsStored = cv::IMREAD_IGNORE_ORIENTATION;
    const std::optional<PictureHeader> header = PictureHeaderCheck(d, n, path);
    if (!header) return nullptr;
    cv::Mat pixels;
    if (PictureIsJPEG(d, n)) {
        // libjpeg decodes at 1/2, 1/4 or 1/8 for a fraction of the work; the header's size says
        // how far it may go.
        const int reduction = UIImageJPEGThumbnailReduction(
            static_cast<int>(std::min<uint32_t>(std::max(header->width, header->height), INT32_MAX)), wanted);
        const int flags = reduction == 8   ? cv::IMREAD_REDUCED_COLOR_8
                          : reduction == 4 ? cv::IMREAD_REDUCED_COLOR_4
                          : reduction == 2 ? cv::IMREAD_REDUCED_COLOR_2
                                           : cv::IMREAD_COLOR;
        pixels = decodeCheckedPixels(d, n, path, flags | kAsStored);
    } else {
        pixels = decodeCheckedPixels(d, n, path, cv::IMREAD_UNCHANGED);
    }
    if (pixels.empty()) return nullptr;
    const int longer = std::max(pixels.cols, pixels.rows);
    if (longer > wanted) {
        const double f = static_cast<double>(wanted) / longer;
        const cv::Size size(std::max(1, static_cast<int>(std::lround(pixels.cols * f))),
                            std::max(1, static_cast<int>(std::lround(pixels.rows * f))));
        cv::resize(pixels, pixels, size, 0, 0, cv::INTER_AREA);
    }
    turnUpright(pixels, UIImageOrientationFromEXIF(exifOrientation(d, n)));
    return UIImage::imageWithCGImage(bitmapFromPixels(pixels));
}

std::shared_ptr<UIImage> UIImage::imageNamed(const std::string& name) {
    const fs::path relative(name);
    const bool escapes = name.empty() || relative.is_absolute() ||
                         std::any_of(relative.begin(), relative.end(), [](const fs::path& p) { return p == ".."; });
    if (escapes) {
        NSLog("UIImage imageNamed: refused name \"%s\"", name.c_str());
        return nullptr;
    }
    const std::string root = NSBundle::mainBundle().resourcePath();
    {
        std::lock_guard<std::mutex> lock(namedMutex());
        if (cachedRoot() != root) {
            namedCache().clear();
            cachedRoot() = root;
        }
        if (auto it = namedCache().find(name); it != namedCache().end()) return it->second;
    }
    // Candidates: with an extension as given; without one, .png then .jpg; the @2x file first
    // on a screen of scale 2.
    std::vector<std::string> candidates;
    const std::string ext = relative.extension().string();
    const std::string stem = ext.empty() ? name : name.substr(0, name.size() - ext.size());
    const bool named2x = stem.size() >= 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0;
    for (const std::string& e : ext.empty() ? std::vector<std::string>{".png", ".jpg"} : std::vector<std::string>{ext}) {
        if (!named2x && UIGraphicsGetMainScreenScale() >= 2) candidates.push_back(stem + "@2x" + e);
        candidates.push_back(stem + e);
    }
    for (const std::string& candidate : candidates) {
        const fs::path path = fs::path(root) / candidate;
        std::error_code ec;
        if (!fs::is_regular_file(path, ec)) continue;
        std::shared_ptr<UIImage> image = imageWithContentsOfFile(path.string());
        if (!image) return nullptr;
        std::lock_guard<std::mutex> lock(namedMutex());
        if (cachedRoot() == root) namedCache()[name] = image;
        return image;
    }
    NSLog("UIImage imageNamed: no picture \"%s\" in %s", name.c_str(), root.c_str());
    return nullptr;
}

// ---- Encoding ----

namespace {

// The picture as a person sees it: B, G, R(, A) or gray rows for the encoders.
cv::Mat uprightPixels(const std::shared_ptr<UIImage>& image, bool& hasAlpha) {
    CGImageRef bitmap = image->CGImage();
    const int32_t o = image->imageOrientation();
    if (o != UIImageOrientationUp && isValidOrientation(o)) {
        const double W = static_cast<double>(bitmap->width()), H = static_cast<double>(bitmap->height());
        const CGSize upright = isQuarterTurn(o) ? CGSizeMake(H, W) : CGSizeMake(W, H);
        UIGraphicsBeginImageContextWithOptions(upright, false, 1);
        UIImage(bitmap, 1, static_cast<UIImageOrientation>(o)).drawInRect(CGRectMake(0, 0, upright.width, upright.height));
        std::shared_ptr<UIImage> drawn = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        if (!drawn) return {};
        bitmap = drawn->CGImage();
    }
    CGPixelLayout L;
    if (!CGPixelLayoutFor(bitmap->bitsPerPixel(), CGColorSpaceGetModel(bitmap->colorSpace()), bitmap->bitmapInfo(),
                          false, L))
        return {};
    const int w = static_cast<int>(bitmap->width()), h = static_cast<int>(bitmap->height());
    if (L.gray) {
        hasAlpha = false;
        cv::Mat gray(h, w, CV_8UC1);
        for (int y = 0; y < h; ++y) std::memcpy(gray.ptr(y), bitmap->bytes() + y * bitmap->bytesPerRow(), w);
        return gray;
    }
    cv::Mat bgra(h, w, CV_8UC4);
    for (int y = 0; y < h; ++y) CGPixelRowToBGRA(L, bitmap->bytes() + y * bitmap->bytesPerRow(), bgra.ptr(y), w);
    hasAlpha = L.a >= 0;
    if (hasAlpha) {
        double minAlpha;
        cv::Mat alpha;
        cv::extractChannel(bgra, alpha, 3);
        cv::minMaxLoc(alpha, &minAlpha);
        hasAlpha = minAlpha < 255;
    }
    return bgra;
}

std::vector<uint8_t> encode(const std::shared_ptr<UIImage>& image, const char* ext, const std::vector<int>& params) {
    if (!image || !image->CGImage()) return {};
    bool hasAlpha = false;
    cv::Mat pixels = uprightPixels(image, hasAlpha);
    if (pixels.empty()) return {};
    if (pixels.channels() == 4 && (!hasAlpha || std::strcmp(ext, ".jpg") == 0)) {
        if (hasAlpha) { // JPEG has no alpha: what is transparent comes out black
            for (int y = 0; y < pixels.rows; ++y) {
                auto* p = pixels.ptr<cv::Vec4b>(y);
                for (int x = 0; x < pixels.cols; ++x)
                    for (int k = 0; k < 3; ++k) p[x][k] = static_cast<uint8_t>((p[x][k] * p[x][3] + 127) / 255);
            }
        }
        cv::cvtColor(pixels, pixels, cv::COLOR_BGRA2BGR);
    }
    std::vector<uint8_t> out;
    try {
        if (!cv::imencode(ext, pixels, out, params)) out.clear();
    } catch (const cv::Exception& e) {
        NSLog("UIImage: cannot encode %s: %s", ext, e.what());
        out.clear();
    }
    return out;
}

} // namespace

std::vector<uint8_t> UIImagePNGRepresentation(const std::shared_ptr<UIImage>& image) {
    return encode(image, ".png", {});
}

std::vector<uint8_t> UIImageJPEGRepresentation(const std::shared_ptr<UIImage>& image, CGFloat compressionQuality) {
    const double q = std::isfinite(compressionQuality) ? std::clamp(compressionQuality, 0.0, 1.0) : 0.75;
    return encode(image, ".jpg", {cv::IMWRITE_JPEG_QUALITY, static_cast<int>(std::lround(q * 100))});
}
