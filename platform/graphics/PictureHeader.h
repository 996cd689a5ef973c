#pragma once
// Internal to the graphics layer: what a picture file says of itself before any pixel is decoded,
// and the checks every picture file passes before the codec sees it.
//
// The size is read by the codec's own header readers (libjpeg, libwebp; for PNG the first chunk,
// where libpng insists the header is), never by a reader of our own beside them: a reader that
// gives up where the codec reads on, or skips what the codec does not, lets a file allocate for a
// size nobody checked. Safe from any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

struct PictureHeader {
    uint32_t width = 0, height = 0; // both at least 1
    bool animated = false;
};

bool PictureIsPNG(const uint8_t* d, size_t n);
bool PictureIsJPEG(const uint8_t* d, size_t n);
bool PictureIsWebP(const uint8_t* d, size_t n);

// The header of a PNG, JPEG or WebP file as its codec reads it; nullopt when no size can be read
// (the codec refuses such a file, or would decode it at a size the check could not see).
std::optional<PictureHeader> PictureHeaderRead(const uint8_t* d, size_t n);

// Every check on outside bytes before they reach the codec: a PNG, JPEG or WebP picture, a JPEG
// that ends, a size that can be read and is within UIImageMaximumPixelCount(), a still picture.
// The header, or nullopt with one log line naming `what`.
std::optional<PictureHeader> PictureHeaderCheck(const uint8_t* d, size_t n, const std::string& what);
