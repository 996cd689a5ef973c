// The picture size check against the image library under arbitrary bytes: whatever the check lets
// through decodes, if at all, to exactly the size it read, whole as a picked picture is and
// reduced as an album thumbnail is. A decoder that allocates for more than the check read, and
// then gives up, trips the allocation limit the fuzz test runs with.
#include "platform/foundation/NSLog.h"
#include "platform/graphics/PictureHeader.h"
#include "platform/graphics/UIImage.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <zlib.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Small enough that every picture let through decodes in a moment and stays far below the
// allocation limit; the property does not depend on the limit.
constexpr uint64_t kLimit = 1 << 20;

// Decodes with the program's own flags; a picture of another size than the check read aborts.
void expectSize(const cv::Mat& encoded, int flags, const PictureHeader& header, uint32_t reduction) {
    cv::Mat decoded;
    try {
        decoded = cv::imdecode(encoded, flags);
    } catch (const cv::Exception&) {
        return; // refused by the library: nothing decoded
    }
    if (decoded.empty()) return;
    // The codec rounds reduced sides up.
    const uint32_t width = (header.width + reduction - 1) / reduction;
    const uint32_t height = (header.height + reduction - 1) / reduction;
    if (static_cast<uint32_t>(decoded.cols) != width || static_cast<uint32_t>(decoded.rows) != height) {
        std::printf("checked %u x %u (1/%u: %u x %u), decoded %d x %d with flags %d\n", header.width, header.height,
                    reduction, width, height, decoded.cols, decoded.rows, flags);
        std::fflush(stdout);
        std::abort();
    }
}

uint32_t readBE32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// libpng stops at the first chunk whose checksum is wrong, which is nearly every mutated chunk, and
// the image library allocates only once libpng has read every chunk before the pixels: with the
// checksums made right the mutations reach that allocation and the decoder.
void fixPngChecksums(uint8_t* d, size_t n) {
    for (size_t pos = 8; pos + 12 <= n;) {
        const size_t length = readBE32(d + pos);
        if (length > n - pos - 12) return;
        const uLong crc = crc32(crc32(0, nullptr, 0), d + pos + 4, static_cast<uInt>(length + 4));
        for (int i = 0; i < 4; ++i) d[pos + 8 + length + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        pos += 12 + length;
    }
}

} // namespace

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (PictureIsPNG(data, size)) fixPngChecksums(data, size);
    return size;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    NSLogSetCaptureHook([](const std::string&) {}); // refusals are expected, not news
    UIImageSetMaximumPixelCount(kLimit);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > INT_MAX) return 0;
    const std::optional<PictureHeader> header = PictureHeaderCheck(data, size, "input");
    if (!header) return 0;
    const cv::Mat encoded(1, static_cast<int>(size), CV_8UC1, const_cast<uint8_t*>(data));
    expectSize(encoded, cv::IMREAD_UNCHANGED, *header, 1);
    if (PictureIsJPEG(data, size)) {
        // Thumbnails of a JPEG are decoded at 1/2, 1/4 or 1/8 in the codec; the input picks one.
        const int reduced[] = {cv::IMREAD_REDUCED_COLOR_2, cv::IMREAD_REDUCED_COLOR_4, cv::IMREAD_REDUCED_COLOR_8};
        const size_t pick = size % 3;
        expectSize(encoded, reduced[pick] | cv::IMREAD_IGNORE_ORIENTATION, *header, 2u << pick);
    }
    return 0;
}
