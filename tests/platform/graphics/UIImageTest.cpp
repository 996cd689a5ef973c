// Pictures: decoding files as stored with their EXIF orientation, refusing broken input,
// encoding what a person sees, and resource lookup.
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace fs = std::filesystem;

namespace {

const cv::Vec4b kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255);

void expectNear(cv::Vec4b actual, cv::Vec4b expected, int tolerance, const std::string& what) {
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(actual[k], expected[k], tolerance) << what << " channel " << k;
}

struct FileCase {
    const char* file;
    UIImageOrientation orientation;
    int rawWidth, rawHeight;
    // Raw bitmap colour at the centre of the stored top-left and bottom-right quadrants.
    cv::Vec4b topLeft, bottomRight;
    int tolerance;
};
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

// The quadrant frame (red, green / blue, white) stored as is or turned.
const FileCase kFiles[] = {
    {"orientation6.jpg", UIImageOrientationRight, 32, 48, kGreen, kBlue, 24},
    {"orientation8.jpg", UIImageOrientationLeft, 32, 48, kBlue, kGreen, 24},
    {"gray.png", UIImageOrientationUp, 48, 32, {54, 54, 54, 255}, kWhite, 1}, // red as luma 0.2126
    {"palette.png", UIImageOrientationUp, 48, 32, kRed, kWhite, 0},
    {"rgb16.png", UIImageOrientationUp, 48, 32, kRed, kWhite, 0},
    {"alpha.png", UIImageOrientationUp, 48, 32, kRed, {0, 0, 0, 0}, 0},
    {"cmyk.jpg", UIImageOrientationUp, 48, 32, kRed, kWhite, 24},
    {"quad.webp", UIImageOrientationUp, 48, 32, kRed, kWhite, 24},
};

class DecodeFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(DecodeFileTest, DecodesAsStoredWithTheOrientationAsAFlag) {
    const FileCase& p = GetParam();
    auto image = UIImage::imageWithContentsOfFile(graphicsFixture(p.file));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageOrientation(), p.orientation);
    EXPECT_EQ(CGImageGetWidth(image->CGImage()), static_cast<size_t>(p.rawWidth));
    EXPECT_EQ(CGImageGetHeight(image->CGImage()), static_cast<size_t>(p.rawHeight));
    const bool turned = p.orientation == UIImageOrientationLeft || p.orientation == UIImageOrientationRight;
    EXPECT_EQ(image->size(), turned ? CGSizeMake(p.rawHeight, p.rawWidth) : CGSizeMake(p.rawWidth, p.rawHeight));
    expectNear(rgbaAt(image->CGImage(), p.rawWidth / 4, p.rawHeight / 4), p.topLeft, p.tolerance, "top-left");
    expectNear(rgbaAt(image->CGImage(), p.rawWidth * 3 / 4, p.rawHeight * 3 / 4), p.bottomRight, p.tolerance,
               "bottom-right");
}

INSTANTIATE_TEST_SUITE_P(Files, DecodeFileTest, ::testing::ValuesIn(kFiles), [](const auto& info) {
    std::string name = info.param.file;
    for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

TEST(UIImageDecode, BrokenInputGivesNoPictureAndALogLine) {
    std::vector<uint8_t> jpeg;
    cv::imencode(".jpg", cv::Mat(64, 64, CV_8UC3, cv::Scalar(10, 200, 30)), jpeg);
    std::vector<uint8_t> png;
    cv::imencode(".png", cv::Mat(64, 64, CV_8UC3, cv::Scalar(10, 200, 30)), png);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"jpeg cut in half", {jpeg.begin(), jpeg.begin() + jpeg.size() / 2}},
        {"jpeg cut before its end marker", {jpeg.begin(), jpeg.end() - 2}},
        {"png cut in half", {png.begin(), png.begin() + png.size() / 2}},
        {"png signature only", {png.begin(), png.begin() + 8}},
        {"not a picture", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"jpeg start only", {0xFF, 0xD8, 0xFF}},
        {"riff without webp data", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'E', 'B', 'P'}},
    };
    for (const Case& k : cases) {
        LogCapture log;
        EXPECT_FALSE(UIImage::imageWithData(k.bytes)) << k.what;
        EXPECT_EQ(log.lines().size(), 1u) << k.what;
    }
    for (const char* file : {"truncated.jpg", "corrupt.png", "empty.png", "no-such-file.png"}) {
        LogCapture log;
        EXPECT_FALSE(UIImage::imageWithContentsOfFile(graphicsFixture(file))) << file;
        EXPECT_TRUE(log.contains(file)) << file;
    }
}

// Appends a PNG chunk before IEND.
std::vector<uint8_t> withPngChunk(std::vector<uint8_t> png, const char* type, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> chunk = {0, 0, 0, static_cast<uint8_t>(body.size())};
    for (int i = 0; i < 4; ++i) chunk.push_back(static_cast<uint8_t>(type[i]));
    for (uint8_t b : body) chunk.push_back(b);
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int s = 24; s >= 0; s -= 8) chunk.push_back(static_cast<uint8_t>(crc >> s));
    std::vector<uint8_t> out(png.begin(), png.end() - 12);
    out.insert(out.end(), chunk.begin(), chunk.end());
    out.insert(out.end(), png.end() - 12, png.end());
    return out;
}

TEST(UIImageDecode, PngExifChunkSetsTheOrientation) {
    std::vector<uint8_t> png;
    cv::imencode(".png", cv::Mat(3, 5, CV_8UC3, cv::Scalar(0, 0, 255)), png);
    // Little-endian TIFF block: one IFD entry, orientation 3.
    const std::vector<uint8_t> tiff = {'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0};
    auto image = UIImage::imageWithData(withPngChunk(png, "eXIf", tiff));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientationDown);
    // A broken EXIF block is ignored, the picture still loads upright.
    auto broken = UIImage::imageWithData(withPngChunk(png, "eXIf", {'M', 'M', 0, 42, 0xFF, 0xFF}));
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->imageOrientation(), UIImageOrientationUp);
}

TEST(UIImageDecode, WebPExifChunkSetsTheOrientation) {
    std::vector<uint8_t> webp;
    cv::imencode(".webp", cv::Mat(3, 5, CV_8UC3, cv::Scalar(0, 0, 255)), webp);
    // Big-endian TIFF block with the "Exif" prefix some writers keep: orientation 8.
    const std::vector<uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12,
                                       0, 3, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> file = webp;
    for (uint8_t b : std::vector<uint8_t>{'E', 'X', 'I', 'F', static_cast<uint8_t>(exif.size()), 0, 0, 0}) file.push_back(b);
    for (uint8_t b : exif) file.push_back(b);
    const uint32_t riffSize = static_cast<uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    auto image = UIImage::imageWithData(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->imageOrientation(), UIImageOrientationLeft);
    EXPECT_EQ(image->size(), CGSizeMake(3, 5));
}

// A real picture whose header is made to declare another size: what a picture bomb looks like to
// the reader, in a few hundred bytes.
std::vector<uint8_t> pngDeclaring(uint32_t width, uint32_t height, int depth) {
    std::vector<uint8_t> png;
    cv::imencode(".png", cv::Mat(8, 8, depth == 16 ? CV_16UC3 : CV_8UC3, cv::Scalar::all(90)), png);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<uint8_t>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(crc32(0, nullptr, 0), png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    return png;
}

std::vector<uint8_t> jpegDeclaring(uint16_t width, uint16_t height) {
    std::vector<uint8_t> jpeg;
    cv::imencode(".jpg", cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(90)), jpeg);
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8), jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8), jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

// RIFF/WEBP around the chunks, each given as a type and a body.
std::vector<uint8_t> webpOf(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    for (const auto& [type, body] : chunks) {
        file.insert(file.end(), type.begin(), type.end());
        for (int i = 0; i < 4; ++i) file.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
        file.insert(file.end(), body.begin(), body.end());
        if (body.size() & 1) file.push_back(0);
    }
    const auto size = static_cast<uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<uint8_t>(size >> (8 * i));
    return file;
}

// A lossless bitstream header of the size, then bytes that decode to nothing sensible.
std::vector<uint8_t> losslessWebpDeclaring(uint32_t width, uint32_t height) {
    const uint32_t bits = (width - 1) | (height - 1) << 14;
    std::vector<uint8_t> body = {0x2F};
    for (int i = 0; i < 4; ++i) body.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    body.resize(10 * 1024, 0x55);
    return webpOf({{"VP8L", body}});
}

std::vector<uint8_t> lossyWebpDeclaring(uint16_t width, uint16_t height) {
    std::vector<uint8_t> webp;
    cv::imencode(".webp", cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(90)), webp, {cv::IMWRITE_WEBP_QUALITY, 80});
    // "VP8 " chunk at 12; its frame tag (3 bytes) and start code (3) come before the size.
    EXPECT_EQ(std::string(webp.begin() + 12, webp.begin() + 16), "VP8 ");
    webp[26] = static_cast<uint8_t>(width), webp[27] = static_cast<uint8_t>(width >> 8);
    webp[28] = static_cast<uint8_t>(height), webp[29] = static_cast<uint8_t>(height >> 8);
    return webp;
}

// The extended header: flags, three reserved bytes, the canvas size less one in 24 bits each.
std::vector<uint8_t> extendedHeader(uint8_t flags, uint32_t width, uint32_t height) {
    std::vector<uint8_t> body = {flags, 0, 0, 0};
    for (uint32_t v : {width - 1, height - 1})
        for (int i = 0; i < 3; ++i) body.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return body;
}

TEST(UIImageDecode, PicturesDeclaringTooManyPixelsOrAnimationAreRefusedBeforeDecoding) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    const Case cases[] = {
        {"png 30000 x 30000", pngDeclaring(30000, 30000, 8), "30000 x 30000 pixels is more than the limit"},
        {"16-bit png 16000 x 16000", pngDeclaring(16000, 16000, 16), "16000 x 16000 pixels is more than"},
        {"jpeg 60000 x 60000", jpegDeclaring(60000, 60000), "60000 x 60000 pixels is more than"},
        {"lossless webp 16383 x 16383", losslessWebpDeclaring(16383, 16383), "16383 x 16383 pixels is more than"},
        {"lossy webp 16383 x 16383", lossyWebpDeclaring(16383, 16383), "16383 x 16383 pixels is more than"},
        {"extended webp canvas 20000 x 20000",
         webpOf({{"VP8X", extendedHeader(0, 20000, 20000)}, {"VP8L", {0x2F, 0, 0, 0, 0}}}),
         "20000 x 20000 pixels is more than"},
        {"animated webp", webpOf({{"VP8X", extendedHeader(0x02, 8, 8)}, {"ANIM", std::vector<uint8_t>(6, 0)}}),
         "an animated WebP"},
    };
    for (const Case& k : cases) {
        LogCapture log;
        EXPECT_FALSE(UIImage::imageWithData(k.bytes)) << k.what;
        ASSERT_EQ(log.lines().size(), 1u) << k.what;
        EXPECT_TRUE(log.contains(k.says)) << k.what << ": " << log.lines().front();
    }
    // At the sizes the headers were made from, the same files decode (the lossy one keeps its
    // size bits in the frame header only).
    EXPECT_TRUE(UIImage::imageWithData(pngDeclaring(8, 8, 16)));
    EXPECT_TRUE(UIImage::imageWithData(jpegDeclaring(8, 8)));
    EXPECT_TRUE(UIImage::imageWithData(lossyWebpDeclaring(8, 8)));
}

TEST(UIImageDecode, ThePixelLimitIsASetting) {
    const auto file = graphicsFixture("quad.webp"); // 48 x 32
    UIImageSetMaximumPixelCount(48 * 32 - 1);
    {
        LogCapture log;
        EXPECT_FALSE(UIImage::imageWithContentsOfFile(file));
        EXPECT_TRUE(log.contains("48 x 32 pixels is more than the limit of 1535 pixels"));
    }
    UIImageSetMaximumPixelCount(48 * 32);
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(file));
    UIImageSetMaximumPixelCount(0);
    EXPECT_EQ(UIImageMaximumPixelCount(), kUIImageDefaultMaximumPixelCount);
}

// The offset of the first segment with this marker, walking the segments as a writer lays them.
size_t jpegSegmentAt(const std::vector<uint8_t>& jpeg, uint8_t marker) {
    for (size_t pos = 2; pos + 4 <= jpeg.size(); pos += 2 + (jpeg[pos + 2] << 8 | jpeg[pos + 3]))
        if (jpeg[pos + 1] == marker) return pos;
    ADD_FAILURE() << "no segment FF " << std::hex << int(marker);
    return 2;
}

std::vector<uint8_t> jpegSegment(uint8_t marker, const std::string& body) {
    const size_t length = body.size() + 2;
    std::vector<uint8_t> segment = {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
    segment.insert(segment.end(), body.begin(), body.end());
    return segment;
}

std::vector<uint8_t> insertedBefore(std::vector<uint8_t> jpeg, uint8_t marker, const std::vector<uint8_t>& bytes) {
    const size_t at = jpegSegmentAt(jpeg, marker);
    jpeg.insert(jpeg.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
    return jpeg;
}

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The size check reads a header as the codec does: whatever the codec skips to find the frame
// header, the check skips too, so a picture is refused or allowed at the size it decodes to.
TEST(UIImageDecode, TheSizeCheckFindsTheFrameHeaderWhereTheCodecDoes) {
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(150, 200, CV_8UC3, cv::Scalar(40, 90, 200)), jpeg));
    const std::vector<uint8_t> exif = jpegSegment(0xE1, std::string("Exif\0\0MM\0\x2a\0\0\0\x08\0\0", 16));
    const std::vector<uint8_t> icc = jpegSegment(0xE2, "ICC_PROFILE" + std::string(1, '\0') + "\x01\x01" +
                                                            std::string(3000, '\x11'));
    const std::vector<uint8_t> comment = jpegSegment(0xFE, "made by hand");
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"as written", jpeg},
        {"a stray byte before the frame header", insertedBefore(jpeg, 0xC0, {0x00})},
        {"stray bytes before the tables", insertedBefore(jpeg, 0xDB, {0x12, 0x34, 0x56})},
        {"a stuffed zero and fill bytes", insertedBefore(jpeg, 0xC0, {0xFF, 0x00, 0xFF, 0xFF})},
        {"EXIF, ICC and a comment first", insertedBefore(jpeg, 0xC0, joined({exif, icc, comment}))},
        {"EXIF, a stray byte, then a comment", insertedBefore(jpeg, 0xC0, joined({exif, {0x7F}, comment}))},
    };
    for (const Case& k : cases) {
        UIImageSetMaximumPixelCount(200 * 150 - 1);
        {
            LogCapture log;
            EXPECT_FALSE(UIImage::imageWithData(k.bytes)) << k.what;
            EXPECT_TRUE(log.contains("200 x 150 pixels is more than the limit")) << k.what;
        }
        UIImageSetMaximumPixelCount(200 * 150);
        auto image = UIImage::imageWithData(k.bytes);
        ASSERT_TRUE(image) << k.what;
        EXPECT_EQ(image->size(), CGSizeMake(200, 150)) << k.what;
    }
    UIImageSetMaximumPixelCount(0);
}

// The picture: at a limit of 1000 pixels, 200 x 150 is refused with or without a stray
// byte, both when picked and when its thumbnail is made for the album.
TEST(UIImageDecode, AStrayByteDoesNotGetAPicturePastTheLimit) {
    std::vector<uint8_t> jpeg;
    ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(150, 200, CV_8UC3, cv::Scalar(40, 90, 200)), jpeg));
    const fs::path folder = fs::temp_directory_path() / ("pellora-stray-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    UIImageSetMaximumPixelCount(1000);
    for (const auto& [name, bytes] : {std::pair{"plain.jpg", jpeg}, std::pair{"stray.jpg", insertedBefore(jpeg, 0xDB, {0x00})}}) {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        LogCapture log;
        EXPECT_FALSE(UIImage::imageWithContentsOfFile(path)) << name;
        EXPECT_FALSE(UIImageThumbnailWithContentsOfFile(path, 64)) << name;
        EXPECT_EQ(log.lines().size(), 2u) << name;
        for (const std::string& line : log.lines())
            EXPECT_NE(line.find("200 x 150 pixels is more than the limit of 1000"), std::string::npos) << line;
    }
    UIImageSetMaximumPixelCount(0);
    fs::remove_all(folder);
}

// Where the codec finds no size (or would read one the check cannot), the picture is refused
// before the codec sees it, whatever the limit.
TEST(UIImageDecode, AHeaderWithoutAReadableSizeIsRefused) {
    std::vector<uint8_t> jpeg, png;
    ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(90)), jpeg));
    ASSERT_TRUE(cv::imencode(".png", cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(90)), png));
    std::vector<uint8_t> noFrame = jpeg;
    const size_t sof = jpegSegmentAt(noFrame, 0xC0);
    noFrame.erase(noFrame.begin() + static_cast<std::ptrdiff_t>(sof),
                  noFrame.begin() + static_cast<std::ptrdiff_t>(sof + 2 + (noFrame[sof + 2] << 8 | noFrame[sof + 3])));
    // A text chunk ahead of the header chunk, which must come first.
    std::vector<uint8_t> textFirst(png.begin(), png.begin() + 8);
    for (uint8_t b : std::vector<uint8_t>{0, 0, 0, 1, 't', 'E', 'X', 't', 'a', 0, 0, 0, 0}) textFirst.push_back(b);
    textFirst.insert(textFirst.end(), png.begin() + 8, png.end());
    // A lossy frame straight after the file header, without a chunk header, whose first partition
    // runs past byte 32: the whole file gives libwebp a size, its first 32 bytes do not, and on
    // those the image library decides it is no WebP and offers it to its other readers (one of
    // them finds its mark at byte 128).
    std::vector<uint8_t> bareFrame = {'R', 'I', 'F', 'F', 192, 0, 0, 0, 'W', 'E', 'B', 'P',
                                      0x50, 0x04, 0x00, 0x9D, 0x01, 0x2A, 48, 0, 0x25, 0x2D};
    bareFrame.resize(200, 0);
    std::memcpy(bareFrame.data() + 128, "DICM", 4);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"jpeg without a frame header", noFrame},
        {"jpeg of no rows", jpegDeclaring(8, 0)},
        {"png whose header chunk is not first", textFirst},
        {"png of no columns", pngDeclaring(0, 8, 8)},
        {"webp with nothing but its name", webpOf({{"ICCP", {1, 2, 3}}})},
        {"webp sized only past its first 32 bytes", bareFrame},
    };
    for (const Case& k : cases) {
        LogCapture log;
        EXPECT_FALSE(UIImage::imageWithData(k.bytes)) << k.what;
        ASSERT_EQ(log.lines().size(), 1u) << k.what;
        EXPECT_TRUE(log.contains("no picture size can be read from its header")) << k.what << ": " << log.lines().front();
    }
}

// A chunk whose name and length the WebP codec takes for a lossless frame header (it does when no
// extended header comes first) declares 16384 x 16384; the real frame after it is 8 x 8.
TEST(UIImageDecode, AWebPChunkTheCodecReadsAsAFrameIsSizedAsTheCodecReadsIt) {
    std::vector<uint8_t> small;
    ASSERT_TRUE(cv::imencode(".webp", cv::Mat(8, 8, CV_8UC3, cv::Scalar::all(90)), small, {cv::IMWRITE_WEBP_QUALITY, 101}));
    ASSERT_EQ(std::string(small.begin() + 12, small.begin() + 16), "VP8L");
    const std::vector<uint8_t> frame(small.begin() + 20, small.end());
    const std::vector<uint8_t> bomb = webpOf({{std::string("\x2F\xFF\xFF\xFF", 4), std::vector<uint8_t>(15, 0)}, {"VP8L", frame}});
    LogCapture log;
    EXPECT_FALSE(UIImage::imageWithData(bomb));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("16384 x 16384 pixels is more than the limit")) << log.lines().front();
}

TEST(UIImageDecode, ExifValuesMapToFlags) {
    const UIImageOrientation expected[] = {UIImageOrientationUp,           UIImageOrientationUp,
                                           UIImageOrientationUpMirrored,   UIImageOrientationDown,
                                           UIImageOrientationDownMirrored, UIImageOrientationLeftMirrored,
                                           UIImageOrientationRight,        UIImageOrientationRightMirrored,
                                           UIImageOrientationLeft,         UIImageOrientationUp};
    for (int v = 0; v <= 9; ++v) EXPECT_EQ(UIImageOrientationFromEXIF(v), expected[v]) << v;
}

TEST(UIImageEncode, FilesHoldTheUprightPicture) {
    auto turned = UIImage::imageWithContentsOfFile(graphicsFixture("orientation6.jpg"));
    ASSERT_TRUE(turned);
    for (bool jpeg : {false, true}) {
        std::vector<uint8_t> bytes = jpeg ? UIImageJPEGRepresentation(turned, 0.95) : UIImagePNGRepresentation(turned);
        auto back = UIImage::imageWithData(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->imageOrientation(), UIImageOrientationUp);
        EXPECT_EQ(CGImageGetWidth(back->CGImage()), 48u);
        expectNear(rgbaAt(back->CGImage(), 12, 8), kRed, 30, jpeg ? "jpeg" : "png");
        expectNear(rgbaAt(back->CGImage(), 36, 24), kWhite, 30, jpeg ? "jpeg" : "png");
    }
    // PNG keeps transparency; JPEG makes it black.
    auto alpha = UIImage::imageWithContentsOfFile(graphicsFixture("alpha.png"));
    auto png = UIImage::imageWithData(UIImagePNGRepresentation(alpha));
    auto jpeg = UIImage::imageWithData(UIImageJPEGRepresentation(alpha, 1));
    EXPECT_EQ(rgbaAt(png->CGImage(), 40, 8), cv::Vec4b(0, 0, 0, 0));
    expectNear(rgbaAt(jpeg->CGImage(), 40, 8), cv::Vec4b(0, 0, 0, 255), 8, "jpeg");
    EXPECT_TRUE(UIImagePNGRepresentation(nullptr).empty());
}

class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("pellora-resources-" + std::to_string(::getpid()));
        fs::create_directories(root_ / "sub");
        write("plain.png", cv::Mat(2, 3, CV_8UC3, cv::Scalar(0, 0, 255)));
        write("photo.jpg", cv::Mat(4, 4, CV_8UC3, cv::Scalar(255, 0, 0)));
        write("icon.png", cv::Mat(5, 5, CV_8UC3, cv::Scalar(0, 255, 0)));
        write("icon@2x.png", cv::Mat(10, 10, CV_8UC3, cv::Scalar(0, 255, 0)));
        write("sub/inner.png", cv::Mat(1, 1, CV_8UC3));
        std::ofstream(root_ / "broken.png") << "not a picture";
        NSBundle::mainBundle().setResourcePath(root_.string());
    }
    void TearDown() override {
        NSBundle::mainBundle().setResourcePath("");
        fs::remove_all(root_);
    }
    void write(const std::string& name, const cv::Mat& m) { cv::imwrite((root_ / name).string(), m); }
    fs::path root_;
};

TEST_F(ResourceTest, NamesResolveInTheResourcesFolder) {
    auto plain = UIImage::imageNamed("plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->size(), CGSizeMake(3, 2));
    EXPECT_EQ(UIImage::imageNamed("plain.png"), UIImage::imageNamed("plain.png")); // cached
    EXPECT_TRUE(UIImage::imageNamed("photo"));                                    // .jpg after .png
    EXPECT_TRUE(UIImage::imageNamed("sub/inner"));
    // The screen has scale 2: the @2x file wins and counts double.
    auto icon = UIImage::imageNamed("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale(), 2);
    EXPECT_EQ(icon->size(), CGSizeMake(5, 5));
}

TEST_F(ResourceTest, MissingBrokenOrEscapingNamesGiveNothing) {
    for (const char* name : {"missing", "broken", "../etc/passwd", "/etc/passwd", "sub/../../x", ""}) {
        LogCapture log;
        EXPECT_FALSE(UIImage::imageNamed(name)) << name;
        EXPECT_FALSE(log.lines().empty()) << name;
    }
}

// Only regular files are read: a folder or a pipe that carries a picture's name (in the album, say)
// gives no picture and a log line, and a pipe with no writer does not stall the caller.
TEST_F(ResourceTest, FoldersAndPipesNamedAsPicturesGiveNothing) {
    fs::create_directory(root_ / "folder.png");
    const std::string pipe = (root_ / "pipe.png").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const char* name : {"folder.png", "pipe.png"}) {
        LogCapture log;
        const std::string path = (root_ / name).string();
        auto reading = std::async(std::launch::async, [&] { return UIImage::imageWithContentsOfFile(path); });
        if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << name << ": reading blocks";
            ::close(::open(pipe.c_str(), O_WRONLY | O_NONBLOCK)); // lets a blocked reader go
        }
        EXPECT_FALSE(reading.get()) << name;
        EXPECT_TRUE(log.contains(name)) << name;
    }
}

} // namespace
