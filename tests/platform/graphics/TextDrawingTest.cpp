// Text set with Pango: Chinese glyphs, measuring, wrapping, truncation and alignment.
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIStringDrawing.h"
#include "tests/platform/graphics/GraphicsTestSupport.h"

#include <gtest/gtest.h>
#include <pango/pangocairo.h>

namespace {

// Bounding box of the pixels that text left in an image (alpha above a threshold).
cv::Rect inkBox(const std::shared_ptr<UIImage>& image) {
    const CGImageRef& bitmap = image->CGImage();
    // The minimums start high and the maximums at -1, so x1 < 0 afterwards means no pixel passed
    // the alpha test.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;
    for (int y = 0; y < static_cast<int>(bitmap->height()); ++y)
        for (int x = 0; x < static_cast<int>(bitmap->width()); ++x)
            if (rgbaAt(bitmap, x, y)[3] > 64) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    // Bounds are inclusive, hence + 1: ink only in column 5 gives width 1; no ink gives an empty
    // rect.
    return x1 < 0 ? cv::Rect() : cv::Rect(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
}

std::shared_ptr<UIImage> render(const std::string& text, CGSize size, const UITextStyle& style, CGFloat scale = 1) {
    // Not opaque, so only the text leaves alpha for inkBox to find; at scale 2 a 200 x 40 size is
    // 400 x 80 pixels.
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    UITextDraw(UIGraphicsGetCurrentContext(), text, CGRectMake(0, 0, size.width, size.height), style);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The defaults give one left-aligned line of 16-point black system font, cut at the tail.
UITextStyle style(NSTextAlignment alignment = NSTextAlignmentLeft, int lines = 1,
                  NSLineBreakMode mode = NSLineBreakByTruncatingTail) {
    UITextStyle s;
    s.font = UIFont::systemFontOfSize(16);
    s.color = UIColor::blackColor();
    s.alignment = alignment;
    s.numberOfLines = lines;
    s.lineBreakMode = mode;
    return s;
}

TEST(TextDrawing, ChineseAndLatinHaveRealGlyphs) {
    for (auto font : {UIFont::systemFontOfSize(17), UIFont::boldSystemFontOfSize(17),
                      UIFont::fontWithName_size("Helvetica-Bold", 17)}) {
        // The layout takes its own reference to the new context, so both the context and the
        // layout are released for each font.
        PangoLayout* layout = pango_layout_new(pango_font_map_create_context(pango_cairo_font_map_get_default()));
        pango_layout_set_font_description(layout, font->pangoDescription());
        pango_layout_set_text(layout, "抠图完成 Cut-out 你好", -1);
        // Zero unknown glyphs means the font picked for this description has every character of
        // the mixed string.
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0) << font->fontName();
        g_object_unref(pango_layout_get_context(layout));
        g_object_unref(layout);
    }
    auto drawn = render("你好", CGSizeMake(60, 30), style());
    EXPECT_GT(inkBox(drawn).width, 20);
}

TEST(TextDrawing, MeasureMatchesWhatIsDrawnAtAnyScale) {
    const std::string text = "Pellora 抠图";
    const CGSize measured = UITextMeasure(text, style(), 0);
    EXPECT_GT(measured.width, 40);
    EXPECT_GT(measured.height, 16);
    const cv::Rect one = inkBox(render(text, CGSizeMake(200, 40), style(), 1));
    const cv::Rect two = inkBox(render(text, CGSizeMake(200, 40), style(), 2));
    // Measuring and drawing must agree: the ink at scale 1 ends within one point of the measured
    // size.
    EXPECT_LE(one.br().x, measured.width + 1);
    EXPECT_LE(one.br().y, measured.height + 1);
    // At scale 2 the same layout is drawn in twice as many pixels, so its width and left offset
    // double within a few pixels.
    EXPECT_NEAR(two.width, 2 * one.width, 3);
    EXPECT_NEAR(two.x, 2 * one.x, 2);
}

TEST(TextDrawing, WrappingTruncationAndLineLimits) {
    const std::string text = "一段很长的中文文字需要换行显示 and some English words that go on and on";
    // Height of one line, the unit the cases below count in.
    const double line = UITextMeasure("A", style(), 0).height;
    struct Case {
        const char* what;
        int lines;
        NSLineBreakMode mode;
        double maxHeight;
        int expectedLines; // 0: more than two
    };
    // A height limit of 2.5 lines leaves room for two whole lines only, so the third is dropped.
    const Case cases[] = {
        {"one line, truncated", 1, NSLineBreakByTruncatingTail, 0, 1},
        {"two lines, truncated", 2, NSLineBreakByTruncatingTail, 0, 2},
        {"unlimited word wrap", 0, NSLineBreakByWordWrapping, 0, 0},
        {"unlimited, only what fits two lines", 0, NSLineBreakByWordWrapping, line * 2.5, 2},
        {"char wrap limited to two", 2, NSLineBreakByCharWrapping, 0, 2},
    };
    for (const Case& k : cases) {
        UITextStyle s = style(NSTextAlignmentLeft, k.lines, k.mode);
        const CGSize size = UITextMeasure(text, s, 150, k.maxHeight);
        EXPECT_LE(size.width, 150) << k.what;
        if (k.expectedLines == 0) {
            EXPECT_GT(size.height, line * 2.5) << k.what;
        } else {
            // A tolerance of one point per line plus one.
            EXPECT_NEAR(size.height, line * k.expectedLines, k.expectedLines + 1) << k.what;
        }
    }
    // A truncated line shows the ellipsis within the width.
    const cv::Rect ink = inkBox(render(text, CGSizeMake(150, 40), style()));
    EXPECT_LE(ink.br().x, 150);
    EXPECT_GT(ink.width, 120);
}

TEST(TextDrawing, AlignmentPlacesTheTextInTheRectangle) {
    const std::string text = "居中 Mid";
    const cv::Rect left = inkBox(render(text, CGSizeMake(200, 30), style(NSTextAlignmentLeft)));
    const cv::Rect centre = inkBox(render(text, CGSizeMake(200, 30), style(NSTextAlignmentCenter)));
    const cv::Rect right = inkBox(render(text, CGSizeMake(200, 30), style(NSTextAlignmentRight)));
    // In the 200-wide rect the left ink starts near 0, the centred ink's middle sits near 100 and
    // the right ink ends near 200.
    EXPECT_LT(left.x, 4);
    EXPECT_NEAR(centre.x + centre.width / 2.0, 100, 4);
    EXPECT_GT(right.br().x, 194);
    // Wrapped text aligns each line the same way.
    const cv::Rect wrapped = inkBox(render("右对齐的两行文字 right aligned text", CGSizeMake(120, 60),
                                           style(NSTextAlignmentRight, 2, NSLineBreakByWordWrapping)));
    EXPECT_GT(wrapped.br().x, 114);
}

TEST(TextDrawing, MalformedOrEmptyTextIsSafe) {
    // Bytes that are not valid UTF-8 between plain letters must still measure and draw with some
    // width.
    const std::string bad = std::string("ab\xff\xfe") + "\xe4\xbd" + "cd";
    EXPECT_GT(UITextMeasure(bad, style(), 0).width, 0);
    EXPECT_GT(inkBox(render(bad, CGSizeMake(100, 30), style())).width, 0);
    // Empty text measures to zero, and drawing into a null context draws nothing and returns zero.
    EXPECT_EQ(UITextMeasure("", style(), 100), CGSizeZero);
    EXPECT_EQ(UITextDraw(nullptr, "x", CGRectMake(0, 0, 10, 10), style()), CGSizeZero);
}

TEST(TextDrawing, PlatformStringCallsUseTheCurrentContextsFillColour) {
    UIGraphicsBeginImageContext(CGSizeMake(120, 30));
    // The call below takes no colour, so the red set here on the current context is what it has to
    // use.
    UIColor::redColor()->setFill();
    const CGSize drawn = drawInRect_withFont_lineBreakMode_alignment("Red 红", CGRectMake(0, 0, 120, 30),
                                                                     UIFont::systemFontOfSize(20),
                                                                     NSLineBreakByWordWrapping, NSTextAlignmentLeft);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    EXPECT_EQ(drawn, sizeWithFont("Red 红", UIFont::systemFontOfSize(20)));
    const cv::Rect ink = inkBox(image);
    ASSERT_GT(ink.area(), 0);
    // Some fully covered pixel is pure red.
    bool red = false;
    for (int y = ink.y; y < ink.br().y && !red; ++y)
        for (int x = ink.x; x < ink.br().x && !red; ++x) red = rgbaAt(image->CGImage(), x, y) == cv::Vec4b(255, 0, 0, 255);
    EXPECT_TRUE(red);
}

TEST(TextDrawing, FontMetricsAreInPoints) {
    auto font = UIFont::systemFontOfSize(20);
    EXPECT_EQ(font->pointSize(), 20);
    EXPECT_GT(font->ascender(), 10);
    EXPECT_LT(font->descender(), 0);
    // Line height scales with size: 20 points gives half of 40 within one point.
    EXPECT_NEAR(font->lineHeight(), UIFont::systemFontOfSize(40)->lineHeight() / 2, 1);
    EXPECT_FALSE(UIFont::fontWithName_size("", 12));
    EXPECT_FALSE(UIFont::fontWithName_size("Helvetica", 0));
}

} // namespace

namespace {

TEST(TextDrawing, ByteStringTextStandsUprightOnItsBaselineInYUpContexts) {
    cv::Mat pixels = cv::Mat::zeros(40, 60, CV_8UC4);
    // 60 pixels of 4 bytes give 240 bytes per row over the zeroed matrix, whose row 0 is the top
    // of memory.
    CGContextRef c = CGBitmapContextCreate(pixels.data, 60, 40, 8, 240, CGColorSpaceCreateDeviceRGB(),
                                           kCGImageAlphaPremultipliedLast);
    CGContextSelectFont(c, "Helvetica", 30, kCGEncodingMacRoman);
    CGContextSetTextDrawingMode(c, kCGTextFill);
    CGContextSetRGBFillColor(c, 0, 0, 0, 1);
    CGContextShowTextAtPoint(c, 5, 8, "L", 1);
    // Ink rows in memory order; the baseline y = 8 is memory row 32.
    int top = -1, bottom = -1;
    std::vector<int> widths(40, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (pixels.at<cv::Vec4b>(y, x)[3] > 128) {
                ++widths[y];
                // Rows are scanned in memory order, so the first ink row found is the top and the
                // last one the bottom.
                if (top < 0) top = y;
                bottom = y;
            }
    ASSERT_GE(top, 0);
    // Row 31 is the row just above the baseline row 32.
    EXPECT_NEAR(bottom, 31, 1);
    // A 30-point capital has to reach well above row 15 from a baseline at row 32.
    EXPECT_LT(top, 15);
    // An upright L has its foot at the bottom: the lowest ink row is the widest.
    EXPECT_GT(widths[bottom], 2 * widths[top]);
}

} // namespace
