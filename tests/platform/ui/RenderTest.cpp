// The renderer draws what a person sees: a sample screen with a bar, buttons, a picture and
// Chinese and English captions; the text must show as glyphs where the labels are.
#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// The sample screen: a bottom toolbar with three items, a caption label under each, a picture
// in the middle and a title bar at the top with a right-hand button.
class SampleScreen : public UIViewController {
public:
    // The test reads these labels' frames after launch to find where their text should be drawn.
    std::shared_ptr<UILabel> chineseLabel, englishLabel, emptyLabel;
    std::shared_ptr<UIImageView> picture;

    void viewDidLoad() override {
        auto v = view();
        // The toolbar and its captions are placed from this height, so they sit at the bottom
        // whatever the screen's height.
        CGFloat H = v->bounds().size.height;
        v->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("bg_home@2x.jpg")));

        // The frame is 240 by 180 at (40, 120), which keeps the picture clear of both caption
        // labels below it.
        picture = std::make_shared<UIImageView>(CGRectMake(40, 120, 240, 180));
        picture->setImage(UIImage::imageNamed("logo1.jpg"));
        picture->layer()->setBorderWidth(2);
        picture->layer()->setBorderColor(UIColor::whiteColor());
        picture->layer()->setCornerRadius(12);
        picture->layer()->setMasksToBounds(true);
        v->addSubview(picture);

        chineseLabel = std::make_shared<UILabel>(CGRectMake(20, 320, 280, 40));
        chineseLabel->setText("前景图 背景图 抠图 融合");
        chineseLabel->setFont(UIFont::systemFontOfSize(24));
        chineseLabel->setTextColor(UIColor::blackColor());
        chineseLabel->setTextAlignment(NSTextAlignmentCenter);
        v->addSubview(chineseLabel);

        englishLabel = std::make_shared<UILabel>(CGRectMake(20, 370, 280, 40));
        englishLabel->setText("Front Pic  Back Pic  Blend");
        englishLabel->setFont(UIFont::boldSystemFontOfSize(20));
        englishLabel->setTextColor(UIColor::colorWithRed_green_blue_alpha(35 / 255.0, 101 / 255.0, 250 / 255.0, 1));
        englishLabel->setTextAlignment(NSTextAlignmentCenter);
        v->addSubview(englishLabel);

        // This label has no text, so the test expects no ink inside its frame.
        emptyLabel = std::make_shared<UILabel>(CGRectMake(20, 420, 280, 40));
        v->addSubview(emptyLabel);

        // The toolbar is 44 points tall and sits at H - 44, so its bottom edge is the bottom of
        // the view.
        auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, H - 44, 320, 44));
        toolbar->setBackgroundImage_forToolbarPosition_barMetrics(UIImage::imageNamed("help04@2x.jpg"),
                                                                  UIToolbarPositionBottom, UIBarMetricsDefault);
        auto a = UIBarButtonItem::itemWithImage(UIImage::imageNamed("album.png"));
        a->setWidth(106);
        auto b = UIBarButtonItem::itemWithTitle("Cut");
        b->setWidth(108);
        // The middle item is disabled, so it is drawn faded (the third test checks this for a
        // picture item).
        b->setEnabled(false);
        auto c = UIBarButtonItem::itemWithTitle("分享");
        c->setWidth(106);
        toolbar->setItems({a, b, c});
        v->addSubview(toolbar);
        const char* captions[] = {"  相册", "Cut out", "  分享"};
        for (int i = 0; i < 3; ++i) {
            // The captions start at x 106 * i + 28, which is 28, 134 and 240. They sit at H - 10
            // and are 10 points tall, so they fill the bottom 10 points of the toolbar.
            auto caption = std::make_shared<UILabel>(CGRectMake(106 * i + 28, H - 10, 50, 10));
            caption->setText(captions[i]);
            caption->setFont(UIFont::systemFontOfSize(10));
            caption->setTextAlignment(NSTextAlignmentCenter);
            caption->setTextColor(UIColor::colorWithRed_green_blue_alpha(35 / 255.0, 101 / 255.0, 250 / 255.0, 1));
            v->addSubview(caption);
        }

        auto title = std::make_shared<UILabel>(CGRectMake(110, 0, 100, 44));
        title->setText("选择图片");
        title->setFont(UIFont::boldSystemFontOfSize(20));
        title->setTextColor(UIColor::blueColor());
        title->setTextAlignment(NSTextAlignmentCenter);
        // These navigation items only show because the test places the screen inside a navigation
        // controller.
        navigationItem()->setTitleView(title);
        navigationItem()->setRightBarButtonItem(UIBarButtonItem::itemWithTitle("Done"));
    }
};

// Pixels that differ clearly from the background sampled just outside the rectangle.
int inkPixels(const std::shared_ptr<UIImage>& shot, CGRect rect) {
    // Counts pixels in the rectangle whose first three bytes differ from the rectangle's top-left
    // pixel by more than 120 in total. The rectangle is scaled from points to pixels, and an empty
    // rectangle gives zero.
    const CGImageRef& cg = shot->CGImage();
    std::vector<uint8_t> data = CGImageCopyData(cg);
    CGFloat scale = shot->scale();
    size_t x0 = static_cast<size_t>(rect.origin.x * scale), y0 = static_cast<size_t>(rect.origin.y * scale);
    size_t x1 = static_cast<size_t>(CGRectGetMaxX(rect) * scale), y1 = static_cast<size_t>(CGRectGetMaxY(rect) * scale);
    size_t bpr = cg->bytesPerRow();
    // Each pixel is 4 bytes, and rows are bytesPerRow apart, which may be wider than 4 times the
    // width.
    auto pixel = [&](size_t x, size_t y) { return data.data() + y * bpr + x * 4; };
    const uint8_t* ref = pixel(x0, y0); // a corner of the label: background
    int count = 0;
    for (size_t y = y0; y < y1; ++y)
        for (size_t x = x0; x < x1; ++x) {
            const uint8_t* p = pixel(x, y);
            int d = std::abs(p[0] - ref[0]) + std::abs(p[1] - ref[1]) + std::abs(p[2] - ref[2]);
            // The limit of 120 in summed differences ignores slight shading. Anti-aliased glyph
            // strokes against the background still pass it.
            if (d > 120) ++count;
        }
    return count;
}

struct Rgb {
    int r, g, b;
};

// The colour at a point of the picture (points, scale applied), whatever the byte layout.
Rgb colorAt(const std::shared_ptr<UIImage>& shot, CGFloat x, CGFloat y) {
    const CGImageRef& cg = shot->CGImage();
    std::vector<uint8_t> data = CGImageCopyData(cg);
    size_t px = static_cast<size_t>(x * shot->scale()), py = static_cast<size_t>(y * shot->scale());
    const uint8_t* p = data.data() + py * cg->bytesPerRow() + px * 4;
    // Finds red, green and blue from the alpha position and the byte order. Alpha first with
    // little-endian order stores B,G,R,A, so red is p[2]. Alpha first with big-endian order stores
    // A,R,G,B. Alpha last with little-endian order stores A,B,G,R. Any other layout is read as
    // R,G,B,A.
    uint32_t alpha = cg->bitmapInfo() & kCGBitmapAlphaInfoMask;
    bool little = (cg->bitmapInfo() & kCGBitmapByteOrderMask) == kCGBitmapByteOrder32Little;
    bool first = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaNoneSkipFirst ||
                 alpha == kCGImageAlphaFirst;
    if (first && little) return {p[2], p[1], p[0]};
    if (first) return {p[1], p[2], p[3]};
    if (little) return {p[3], p[2], p[1]};
    return {p[0], p[1], p[2]};
}

void expectColor(const std::shared_ptr<UIImage>& shot, CGPoint at, Rgb expected, const char* what) {
    Rgb got = colorAt(shot, at.x, at.y);
    // A tolerance of 6 per channel allows for rounding in blending and for anti-aliased edges.
    EXPECT_NEAR(got.r, expected.r, 6) << what;
    EXPECT_NEAR(got.g, expected.g, 6) << what;
    EXPECT_NEAR(got.b, expected.b, 6) << what;
}

TEST(Render, LayersClipMaskFadeAndCastShadowsAsTheyShow) {
    HeadlessHost host;
    auto screen = std::make_shared<UIViewController>();
    host.launchWithRootViewController(screen);
    auto root = screen->view();
    root->setBackgroundColor(UIColor::whiteColor());

    auto rounded = std::make_shared<UIView>(CGRectMake(10, 10, 100, 100));
    rounded->setBackgroundColor(UIColor::redColor());
    rounded->layer()->setCornerRadius(30);
    auto inner = std::make_shared<UIView>(CGRectMake(0, 0, 20, 20)); // would show in the corner
    inner->setBackgroundColor(UIColor::blackColor());
    rounded->addSubview(inner);
    // Clipping is turned on, so the black subview in the top-left corner is cut by the 30-point
    // rounding too.
    rounded->setClipsToBounds(true);
    root->addSubview(rounded);

    auto faded = std::make_shared<UIView>(CGRectMake(150, 10, 100, 100));
    faded->setBackgroundColor(UIColor::greenColor());
    faded->setAlpha(0.5);
    root->addSubview(faded);

    auto masked = std::make_shared<UIView>(CGRectMake(10, 150, 100, 100));
    masked->setBackgroundColor(UIColor::blueColor());
    auto oval = CAShapeLayer::layer();
    oval->setFrame(CGRectMake(0, 0, 100, 100));
    oval->setPath(UIBezierPath::bezierPathWithOvalInRect(CGRectMake(0, 0, 100, 100)));
    masked->layer()->setMask(oval);
    root->addSubview(masked);

    auto shadowed = std::make_shared<UIView>(CGRectMake(150, 150, 100, 100));
    shadowed->setBackgroundColor(UIColor::whiteColor());
    shadowed->layer()->setShadowOpacity(1);
    shadowed->layer()->setShadowOffset(CGSizeMake(0, 6));
    shadowed->layer()->setShadowRadius(2);
    shadowed->layer()->setBorderWidth(4);
    shadowed->layer()->setBorderColor(UIColor::blueColor());
    root->addSubview(shadowed);

    auto scroll = std::make_shared<UIScrollView>(CGRectMake(10, 300, 100, 100));
    // The content is 400 points tall in a 100-point frame. The black view at content y 120 would
    // reach window y 420 to 470 if it were not clipped.
    scroll->setContentSize({100, 400});
    auto below = std::make_shared<UIView>(CGRectMake(0, 120, 100, 50)); // outside the visible part
    below->setBackgroundColor(UIColor::blackColor());
    scroll->addSubview(below);
    root->addSubview(scroll);

    auto shot = host.driver().snapshot();
    ASSERT_TRUE(shot);
    // The rounded view spans 10 to 110.
    expectColor(shot, {60, 60}, {255, 0, 0}, "inside the rounded view");
    // Point (11, 11) is local (1, 1), about 41 points from the corner arc's centre at (30, 30).
    // That is beyond the radius of 30, so the white root shows.
    expectColor(shot, {11, 11}, {255, 255, 255}, "its corner is cut away, subviews included");
    // Local (15, 15) is about 21 points from (30, 30), which is inside the rounding and inside the
    // 20 by 20 black subview.
    expectColor(shot, {25, 25}, {0, 0, 0}, "a subview inside the rounding shows");
    // Alpha 0.5 green over white gives red = 0.5 * 255 = 127.5, which is about 128.
    expectColor(shot, {200, 60}, {128, 255, 128}, "half transparent green over white");
    expectColor(shot, {60, 200}, {0, 0, 255}, "inside the oval mask");
    // Local (3, 3) is about 66 points from the oval's centre at (50, 50), outside its radius of
    // 50.
    expectColor(shot, {13, 153}, {255, 255, 255}, "outside the oval mask");
    expectColor(shot, {200, 200}, {255, 255, 255}, "the shadowed view itself");
    // Local x = 1 lies inside the 4-point border.
    expectColor(shot, {151, 200}, {0, 0, 255}, "its border");
    // The view ends at y 250. A shadow offset of 6 and radius of 2 darkens the strip down to about
    // 258, so y 253 is inside the shadow and y 270 is clear of it.
    Rgb shadow = colorAt(shot, 200, 253);
    EXPECT_LT(shadow.r, 200) << "a shadow below the view";
    expectColor(shot, {200, 270}, {255, 255, 255}, "no shadow far away");
    expectColor(shot, {60, 430}, {255, 255, 255}, "content outside a scroll view does not show");

    // Mid-animation the picture shows where the animation has got to.
    UIView::animateWithDuration_delay_options_animations_completion(
        1, 0, UIViewAnimationOptionCurveLinear, [&] { faded->setAlpha(1); }, nullptr);
    // A linear one-second animation of alpha from 0.5 to 1 reaches 0.75 after 0.5 seconds. Red is
    // then 0.25 * 255, about 64.
    host.driver().advance(0.5);
    expectColor(host.driver().snapshot(), {200, 60}, {64, 255, 64}, "three quarters green half-way");
}

TEST(Render, SampleScreenShowsCaptionsInBothScriptsWhereTheLabelsAre) {
    HeadlessHost host;
    auto screen = std::make_shared<SampleScreen>();
    // The navigation controller is needed for the title view and the Done button to appear.
    host.launchWithRootViewController(UINavigationController::withRootViewController(screen));
    auto shot = host.driver().snapshot();
    ASSERT_TRUE(shot);
    // These are pixel sizes of the snapshot, not points.
    EXPECT_EQ(shot->CGImage()->width(), 640u);
    EXPECT_EQ(shot->CGImage()->height(), 1136u);

    // Text shows inside each label with glyph strokes, and nothing of it outside.
    int chinese = inkPixels(shot, screen->chineseLabel->frame());
    int english = inkPixels(shot, screen->englishLabel->frame());
    EXPECT_GT(chinese, 1500) << "Chinese glyphs missing";
    EXPECT_GT(english, 1000) << "English glyphs missing";
    // Boxes drawn for missing glyphs would fill far more of the label than strokes do.
    EXPECT_LT(chinese, 0.5 * 280 * 40 * 4);
    EXPECT_EQ(inkPixels(shot, screen->emptyLabel->frame()), 0);

    // A screenshot is only written when the environment names a directory, so normal runs leave no
    // files.
    if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR")) {
        EXPECT_TRUE(host.driver().screenshot((std::filesystem::path(dir) / "sample-screen.png").string()));
    }
}

// A bar item with a picture shows whether it works: faded while disabled, as a person expects.
TEST(Render, BarItemPicturesFadeWhileTheirItemIsDisabled) {
    // Draws an opaque 20 by 20 point red image at scale 2. The image must be taken before the
    // context ends.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(20, 20), true, 2);
    CGContextRef c = UIGraphicsGetCurrentContext();
    CGContextSetRGBFillColor(c, 1, 0, 0, 1);
    CGContextFillRect(c, CGRectMake(0, 0, 20, 20));
    auto red = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    ASSERT_TRUE(red);

    HeadlessHost host;
    auto screen = std::make_shared<UIViewController>();
    host.launchWithRootViewController(screen);
    screen->view()->setBackgroundColor(UIColor::whiteColor());
    auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 100, 320, 44));
    // Both items share the same red picture, so only the enabled flag separates them.
    auto on = UIBarButtonItem::itemWithImage(red);
    auto off = UIBarButtonItem::itemWithImage(red);
    on->setWidth(100);
    off->setWidth(100);
    off->setEnabled(false);
    toolbar->setItems({on, off});
    screen->view()->addSubview(toolbar);

    auto shot = host.driver().snapshot();
    ASSERT_TRUE(shot);
    // x 50 and x 150 are the middles of the first two 100-point slots from the bar's left edge.
    expectColor(shot, {50, 122}, {255, 0, 0}, "the enabled item's picture");
    // The bar's own colour is sampled so the expected blend does not depend on how the bar is
    // drawn.
    const Rgb bar = colorAt(shot, 150, 104);  // the bar beside the picture
    const Rgb faded = colorAt(shot, 150, 122);
    // A disabled picture is drawn at 35% over the bar. For a bar red of 200, that gives 0.35 * 255
    // + 0.65 * 200, about 219.
    EXPECT_NEAR(faded.r, 0.35 * 255 + 0.65 * bar.r, 6) << "the disabled item's picture, at 35 %";
    // The picture has no green, so only the bar's share, 0.65 of its green, remains.
    EXPECT_NEAR(faded.g, 0.65 * bar.g, 6);

    // A fresh snapshot is taken after re-enabling, so the check sees the new state rather than the
    // earlier picture.
    off->setEnabled(true);
    expectColor(host.driver().snapshot(), {150, 122}, {255, 0, 0}, "enabled again, drawn in full");
}

} // namespace
