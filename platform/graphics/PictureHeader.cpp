#include "platform/graphics/PictureHeader.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/ProcessState.h"
#include "platform/graphics/UIImage.h"

// libjpeg's header needs the standard C declarations before it.
#include <cstdio>
#include <jpeglib.h>
#include <webp/decode.h>

#include <atomic>
#include <csetjmp>
#include <cstring>

namespace {

std::atomic<uint64_t> maximumPixelCount{kUIImageDefaultMaximumPixelCount};

uint32_t readBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// A JPEG whose last scan runs to the end of the data was cut short: the decoder would fill the
// missing rows with gray and call it a picture. Entropy-coded data cannot hold FF D9 or FF DA,
// so the last FF DA is the last scan's start and its end marker must follow. memchr finds the FF
// bytes: a phone photo is megabytes, and this runs before every decode.
bool jpegHasEnd(const uint8_t* d, size_t n) {
    bool scan = false, end = false;
    const uint8_t* const last = d + n - 1; // a marker's first byte stands before it
    for (const uint8_t* p = d + 2; p < last; ++p) {
        p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(last - p)));
        if (!p) break;
        if (p[1] == 0xDA) scan = true, end = false;
        else if (p[1] == 0xD9 && scan) end = true;
    }
    return end;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf failed;
};

// libjpeg's error handler must not return: back to the header reader.
[[noreturn]] void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->failed, 1); }
// The codec warns of what it skips (stray bytes, a missing end); for the size that is no news.
void jpegQuiet(j_common_ptr, int) {}

// libjpeg's own marker reader, stopped at the first scan: it skips stray and fill bytes between
// segments exactly as the decoder will, and refuses what the decoder refuses (no frame header,
// an empty or oversized frame, a second frame header).
std::optional<PictureHeader> jpegHeader(const uint8_t* d, size_t n) {
    jpeg_decompress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFailed;
    errors.manager.emit_message = jpegQuiet;
    // Set only after the last call that can fail, so a failure leaves them as they were.
    JDIMENSION width = 0, height = 0;
    if (setjmp(errors.failed) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, d, static_cast<unsigned long>(n));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) width = info.image_width, height = info.image_height;
    }
    jpeg_destroy_decompress(&info);
    if (width == 0 || height == 0) return std::nullopt;
    return PictureHeader{width, height, false};
}

// The image library takes a file for a WebP only when libwebp finds its features in the first 32
// bytes, and sizes the picture from those; a file whose first 32 bytes give none goes on to its
// other readers, one of which looks for its own mark 128 bytes in. So the size is read from the
// same 32 bytes, by libwebp too: it takes a lone bitstream after the file header for a frame, and
// an extended header's canvas for the size of every frame.
constexpr size_t kWebPHeaderBytes = 32;

std::optional<PictureHeader> webpHeader(const uint8_t* d, size_t n) {
    WebPBitstreamFeatures features;
    if (n < kWebPHeaderBytes || WebPGetFeatures(d, kWebPHeaderBytes, &features) != VP8_STATUS_OK ||
        features.width < 1 || features.height < 1)
        return std::nullopt;
    return PictureHeader{static_cast<uint32_t>(features.width), static_cast<uint32_t>(features.height),
                         features.has_animation != 0};
}

// libpng refuses a file whose first chunk is not the header, so the size stands at a fixed place.
std::optional<PictureHeader> pngHeader(const uint8_t* d, size_t n) {
    if (n < 24 || std::memcmp(d + 12, "IHDR", 4) != 0) return std::nullopt;
    const PictureHeader header{readBE32(d + 16), readBE32(d + 20), false};
    if (header.width == 0 || header.height == 0) return std::nullopt;
    return header;
}

} // namespace

bool PictureIsPNG(const uint8_t* d, size_t n) { return n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0; }
bool PictureIsJPEG(const uint8_t* d, size_t n) { return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF; }
bool PictureIsWebP(const uint8_t* d, size_t n) {
    return n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0;
}

std::optional<PictureHeader> PictureHeaderRead(const uint8_t* d, size_t n) {
    if (PictureIsPNG(d, n)) return pngHeader(d, n);
    if (PictureIsJPEG(d, n)) return jpegHeader(d, n);
    if (PictureIsWebP(d, n)) return webpHeader(d, n);
    return std::nullopt;
}

std::optional<PictureHeader> PictureHeaderCheck(const uint8_t* d, size_t n, const std::string& what) {
    if (n == 0) {
        NSLog("UIImage: %s is empty", what.c_str());
        return std::nullopt;
    }
    if (!PictureIsPNG(d, n) && !PictureIsJPEG(d, n) && !PictureIsWebP(d, n)) {
        NSLog("UIImage: %s is not a PNG, JPEG or WebP picture", what.c_str());
        return std::nullopt;
    }
    if (PictureIsJPEG(d, n) && !jpegHasEnd(d, n)) {
        NSLog("UIImage: cannot decode %s: truncated JPEG", what.c_str());
        return std::nullopt;
    }
    // The size comes from the header, before the decoder allocates for it: a few kilobytes can
    // declare a picture of gigabytes.
    const std::optional<PictureHeader> header = PictureHeaderRead(d, n);
    if (!header) {
        NSLog("UIImage: %s is not read: no picture size can be read from its header", what.c_str());
        return std::nullopt;
    }
    const uint64_t pixels = uint64_t{header->width} * header->height;
    if (pixels > maximumPixelCount.load()) {
        NSLog("UIImage: %s is not read: %u x %u pixels is more than the limit of %llu pixels", what.c_str(),
              header->width, header->height, static_cast<unsigned long long>(maximumPixelCount.load()));
        return std::nullopt;
    }
    if (header->animated) {
        NSLog("UIImage: cannot decode %s: an animated WebP (only still pictures can be read)", what.c_str());
        return std::nullopt;
    }
    return header;
}

void UIImageSetMaximumPixelCount(uint64_t pixels) {
    // A new run starts from the default, whatever an earlier one set.
    static const bool resets = (ProcessStateAddReset([] { maximumPixelCount = kUIImageDefaultMaximumPixelCount; }), true);
    (void)resets;
    maximumPixelCount = pixels > 0 ? pixels : kUIImageDefaultMaximumPixelCount;
}

uint64_t UIImageMaximumPixelCount() { return maximumPixelCount.load(); }

bool UIImageDataIsPastPixelLimit(const uint8_t* bytes, size_t count) {
    const std::optional<PictureHeader> header = PictureHeaderRead(bytes, count);
    return header && uint64_t{header->width} * header->height > maximumPixelCount.load();
}
