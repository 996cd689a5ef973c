// The photo-editing component: its tools' pixel work, the editor used through the driver as a
// person would, its one report to the delegate, and the rendering of a session's edits on a
// larger picture.
#include "platform/components/PhotoEditor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/host/HeadlessHost.h"
#include "platform/ui/UIKit.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace {

// A picture whose four corners are told apart: red top-left, green top-right, blue
// bottom-left, white bottom-right, grey elsewhere.
cv::Mat cornerPicture(int cols, int rows) {
    // cv::Mat takes rows before columns, and at() takes row then column, so (0, cols - 1) is the
    // top-right corner.
    cv::Mat m(rows, cols, CV_8UC3, cv::Scalar(128, 128, 128));
    m.at<cv::Vec3b>(0, 0) = {255, 0, 0};
    m.at<cv::Vec3b>(0, cols - 1) = {0, 255, 0};
    m.at<cv::Vec3b>(rows - 1, 0) = {0, 0, 255};
    m.at<cv::Vec3b>(rows - 1, cols - 1) = {255, 255, 255};
    return m;
}

// The same channel triples that cornerPicture writes, for comparing corners after an edit.
const cv::Vec3b kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

struct Corners {
    cv::Vec3b topLeft, topRight, bottomLeft, bottomRight;
};

// Read in the order of the Corners fields: top-left, top-right, bottom-left, bottom-right.
Corners cornersOf(const cv::Mat& m) {
    return {m.at<cv::Vec3b>(0, 0), m.at<cv::Vec3b>(0, m.cols - 1), m.at<cv::Vec3b>(m.rows - 1, 0),
            m.at<cv::Vec3b>(m.rows - 1, m.cols - 1)};
}

struct TurnCase {
    const char* name;
    PhotoEdit edit;
    cv::Size size;  // of the result, from 60 x 40
    Corners corners;
};

// Lets gtest name a case by its name instead of dumping its bytes.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class OrientationTool : public ::testing::TestWithParam<TurnCase> {};

TEST_P(OrientationTool, MovesEveryCornerWhereTheTurnTakesIt) {
    const TurnCase& c = GetParam();
    const cv::Mat source = cornerPicture(60, 40);
    const cv::Mat result = applyPhotoEdit(source, c.edit);
    EXPECT_EQ(result.size(), c.size);
    const Corners got = cornersOf(result);
    EXPECT_EQ(got.topLeft, c.corners.topLeft);
    EXPECT_EQ(got.topRight, c.corners.topRight);
    EXPECT_EQ(got.bottomLeft, c.corners.bottomLeft);
    EXPECT_EQ(got.bottomRight, c.corners.bottomRight);
    // The source keeps its red corner: the edit does not write into its input.
    EXPECT_EQ(source.at<cv::Vec3b>(0, 0), kRed) << "the input is left alone";
}

// cv::Size is width then height, so {40, 60} is 40 wide and 60 tall. Turning right brings the
// bottom-left (blue) to the top-left and the top-left (red) to the top-right. Turning left brings
// the top-right (green) to the top-left. The mirror swaps left and right and keeps the size.
INSTANTIATE_TEST_SUITE_P(
    Turns, OrientationTool,
    ::testing::Values(TurnCase{"TurnRight", PhotoEdit::turnRight(), {40, 60}, {kBlue, kRed, kWhite, kGreen}},
                      TurnCase{"TurnLeft", PhotoEdit::turnLeft(), {40, 60}, {kGreen, kWhite, kRed, kBlue}},
                      TurnCase{"Mirror", PhotoEdit::mirror(), {60, 40}, {kGreen, kRed, kWhite, kBlue}}),
    [](const auto& info) { return std::string(info.param.name); });

struct CropCase {
    const char* name;
    cv::Size picture;
    double width, height;  // proportions
    cv::Size expected;
};

void PrintTo(const CropCase& c, std::ostream* os) { *os << c.name; }

class CropTool : public ::testing::TestWithParam<CropCase> {};

TEST_P(CropTool, PresetsCutTheLargestCentredRectangleOfTheirProportions) {
    const CropCase& c = GetParam();
    const cv::Mat picture = cornerPicture(c.picture.width, c.picture.height);
    const cv::Mat result =
        applyPhotoEdit(picture, PhotoEdit::cropTo(centredCropForProportions(picture.size(), c.width, c.height)));
    EXPECT_EQ(result.size(), c.expected);
    // Centred: the same margin is cut on both sides (to a pixel).
    const int marginX = (c.picture.width - result.cols), marginY = (c.picture.height - result.rows);
    EXPECT_LE(marginX % 2 + marginY % 2, 2);
    // The middle is cut from the source at half the margins, rounding down. A NORM_INF of 0 means
    // every pixel equals the result's.
    const cv::Mat middle = picture(cv::Rect(marginX / 2, marginY / 2, result.cols, result.rows));
    EXPECT_LE(cv::norm(middle, result, cv::NORM_INF), 0) << "pixels cut out, not resampled";
}

// The largest rectangle of the proportions that fits is cut. For 300 x 600 at 6:4, the width 300
// limits it and the height is 300 * 4 / 6 = 200. For 700 x 200 at 7:5, the height limits it and
// the width is 200 * 7 / 5 = 280. Proportions 0:0 keep the whole picture.
INSTANTIATE_TEST_SUITE_P(
    Presets, CropTool,
    ::testing::Values(CropCase{"SquareOfALandscape", {300, 200}, 1, 1, {200, 200}},
                      CropCase{"SquareOfAPortrait", {120, 300}, 1, 1, {120, 120}},
                      CropCase{"SixByFourOfAPortrait", {300, 600}, 6, 4, {300, 200}},
                      CropCase{"SevenByFiveOfAWidePicture", {700, 200}, 7, 5, {280, 200}},
                      CropCase{"NoProportionsKeepTheWhole", {70, 50}, 0, 0, {70, 50}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CropFraction, IsClippedToThePictureAndKeepsAPixel) {
    const cv::Size picture(100, 50);
    // Fractions of the picture become pixels: x 0.25 * 100 = 25, y 0.5 * 50 = 25, width 0.5 * 100
    // = 50, height 0.5 * 50 = 25.
    EXPECT_EQ(pixelRectForFraction(picture, {0.25, 0.5, 0.5, 0.5}), cv::Rect(25, 25, 50, 25));
    EXPECT_EQ(pixelRectForFraction(picture, {-1, -1, 3, 3}), cv::Rect(0, 0, 100, 50));
    // A zero size grows to one pixel, and an origin at the far corner is pulled back to the last
    // pixel, (99, 49).
    EXPECT_EQ(pixelRectForFraction(picture, {0.5, 0.5, 0, 0}), cv::Rect(50, 25, 1, 1));
    EXPECT_EQ(pixelRectForFraction(picture, {1, 1, 1, 1}), cv::Rect(99, 49, 1, 1));
    // An area of 50 is one column of the picture's 50 rows.
    EXPECT_EQ(pixelRectForFraction(picture, {NAN, 0, INFINITY, 1}).area(), 50) << "one column, not a crash";
}

TEST(EnhanceTool, AutomaticLevelsStretchALowContrastPictureToTheFullRange) {
    // Each channel between 100 and 150, in a different order per channel, with three stray
    // pixels at the extremes that the stretch must look past.
    cv::Mat picture(100, 100, CV_8UC3);
    // randu's upper bound is exclusive, so every channel lies between 100 and 150.
    cv::randu(picture, cv::Scalar(100, 100, 100), cv::Scalar(151, 151, 151));
    picture.at<cv::Vec3b>(0, 0) = {0, 0, 0};
    picture.at<cv::Vec3b>(0, 1) = {255, 255, 255};
    picture.at<cv::Vec3b>(0, 2) = {255, 255, 255};
    const cv::Mat result = applyPhotoEdit(picture, PhotoEdit::autoLevels());
    std::vector<cv::Mat> channels;
    cv::split(result, channels);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        // Look past the stray pixels in the result too.
        cv::Mat body = channels[c](cv::Rect(0, 1, 100, 99));
        double low = 0, high = 0;
        cv::minMaxLoc(body, &low, &high);
        // Up to three levels of slack at each end of 0 to 255.
        EXPECT_LE(low, 3);
        EXPECT_GE(high, 252);
    }
    // Order is kept: a darker input pixel never comes out lighter.
    for (int i = 0; i < 200; ++i) {
        // 200 pairs of points, all from row 1 and column 3 on, so the strays in row 0 are never
        // used. For each channel where a is darker than b in the input, a must not come out
        // lighter.
        const cv::Point a(3 + i % 97, 1 + i / 97), b(3 + (i * 7) % 97, 1 + (i * 3) % 99);
        for (int c = 0; c < 3; ++c)
            if (picture.at<cv::Vec3b>(a)[c] < picture.at<cv::Vec3b>(b)[c]) {
                ASSERT_LE(result.at<cv::Vec3b>(a)[c], result.at<cv::Vec3b>(b)[c]);
            }
    }
}

TEST(EnhanceTool, AFlatPictureStaysAsItIs) {
    const cv::Mat flat(20, 20, CV_8UC3, cv::Scalar(90, 20, 200));
    // A flat picture has no range to stretch, so every pixel must come out equal to its input.
    EXPECT_EQ(cv::norm(applyPhotoEdit(flat, PhotoEdit::autoLevels()), flat, cv::NORM_INF), 0);
}

TEST(AdjustTool, BrightnessShiftsAndContrastPivotsOnMidGrey) {
    const cv::Mat grey(4, 4, CV_8UC3, cv::Scalar(100, 128, 200));
    // Brightness 20 adds 20 to each channel: 100 gives 120, 128 gives 148, 200 gives 220.
    EXPECT_EQ(applyPhotoEdit(grey, PhotoEdit::adjust(20, 1)).at<cv::Vec3b>(0, 0), cv::Vec3b(120, 148, 220));
    // Contrast 2 doubles each channel's distance from 128: 128 + (100 - 128) * 2 = 72, 128 stays,
    // and 128 + 72 * 2 = 272 is held at 255.
    EXPECT_EQ(applyPhotoEdit(grey, PhotoEdit::adjust(0, 2)).at<cv::Vec3b>(0, 0), cv::Vec3b(72, 128, 255));
    EXPECT_EQ(applyPhotoEdit(grey, PhotoEdit::adjust(NAN, INFINITY)).at<cv::Vec3b>(0, 0), cv::Vec3b(100, 128, 200))
        << "values that are not numbers change nothing";
}

TEST(PhotoEditTools, AnEmptyPictureGivesAnEmptyResult) {
    // A rotation, a crop and the levels stretch each return an empty picture for an empty input.
    for (const auto& edit : {PhotoEdit::turnLeft(), PhotoEdit::cropTo({0, 0, 1, 1}), PhotoEdit::autoLevels()})
        EXPECT_TRUE(applyPhotoEdit(cv::Mat(), edit).empty());
}

// ---- The editor on screen ----

class Recorder : public PhotoEditorControllerDelegate {
public:
    // Reports in the order they came, so the tests can check that the delegate hears exactly one.
    std::vector<std::string> calls;
    std::shared_ptr<UIImage> finished;
    void photoEditor_finishedWithImage(const std::shared_ptr<PhotoEditorController>&,
                                       const std::shared_ptr<UIImage>& image) override {
        calls.push_back("finished");
        finished = image;
    }
    void photoEditorCanceled(const std::shared_ptr<PhotoEditorController>&) override { calls.push_back("canceled"); }
};

// Two presets have no name and one is named "Square". The settings test below expects the unnamed
// ones to be titled width:height, "6:4" and "7:5", though their keys list height first.
std::vector<std::shared_ptr<NSDictionary>> presets() {
    auto number = [](double v) { return NSNumber::numberWithDouble(v); };
    return {std::make_shared<NSDictionary>(NSDictionary{{"height", number(4)}, {"width", number(6)}}),
            std::make_shared<NSDictionary>(NSDictionary{{"height", number(5)}, {"width", number(7)}}),
            std::make_shared<NSDictionary>(NSDictionary{
                {"name", NSString::stringWithString("Square")}, {"height", number(1)}, {"width", number(1)}})};
}

class PhotoEditorScreen : public ::testing::Test {
protected:
    void SetUp() override {
        host.launchWithRootViewController(root);
        component = std::make_shared<LocalPhotoEditorComponent>();
        // Most of these names are tools the editor lacks. The first screen test shows that only
        // its own tools are shown.
        component->setToolOrder({"effects", "focus", "frames", "stickers", "enhance", "orientation", "crop", "adjust",
                                 "splash", "draw", "text", "redeye", "whiten", "blemish", "meme"});
        // The picture's own proportions are off and a custom rectangle is on; the first screen
        // test checks both.
        component->setCropToolOriginalEnabled(false);
        component->setCropToolCustomEnabled(true);
        component->setCropToolPresets(presets());
    }
    // Opens an editor on a 300 x 200 picture and lets the presentation finish.
    void open() {
        editor = component->editorControllerWithImage(PhotoEditorImageOfPixels(cornerPicture(300, 200), 1));
        editor->setDelegate(recorder);
        root->presentModalViewController_animated(editor, true);
        // Advancing lets the animated presentation finish before any tap.
        ui.advance(1);
    }
    // The pixel size of the picture the editor holds now.
    cv::Size shownSize() const { return PhotoEditorPixelsOfImage(editor->image()).size(); }

    // The cases tap the English captions; a Chinese run sets its own language on top.
    ScopedEnv lang_{"PELLORA_LANG", "en"};
    // Members are built in declaration order, so the language variable is already set when the
    // host is built.
    HeadlessHost host;
    UIDriver& ui = host.driver();
    std::shared_ptr<UIViewController> root = std::make_shared<UIViewController>();
    std::shared_ptr<LocalPhotoEditorComponent> component;
    std::shared_ptr<PhotoEditorController> editor;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(PhotoEditorScreen, ShowsOnlyItsOwnToolsInTheConfiguredOrderAndTheCropOptions) {
    // "meme" and "focus" are dropped as not the editor's own, and "crop" is shown once, so the
    // editor shows adjust, crop and enhance in the given order.
    component->setToolOrder({"meme", "adjust", "focus", "crop", "enhance", "crop"});
    open();
    EXPECT_EQ(editor->shownTools(), (std::vector<std::string>{"adjust", "crop", "enhance"}));
    EXPECT_TRUE(ui.find("Adjust"));
    EXPECT_FALSE(ui.find("Orientation"));
    ui.tap("Crop");
    for (const char* option : {"6:4", "7:5", "Square", "Custom"}) EXPECT_TRUE(ui.find(option)) << option;
    EXPECT_FALSE(ui.find("Original")) << "the picture's own proportions are switched off";
}

// In Chinese every caption of the editor is Chinese, and the tools work by those captions; the
// crop presets keep the names the settings give them.
TEST_F(PhotoEditorScreen, SpeaksChineseInAChineseRun) {
    // Set after the fixture's English, so this test's editor opens in Chinese.
    ScopedEnv lang("PELLORA_LANG", "zh-Hans");
    open();
    for (const char* caption : {"取消", "完成", "增强", "方向", "裁剪", "调整"}) EXPECT_TRUE(ui.find(caption)) << caption;
    for (const char* english : {"Cancel", "Done", "Enhance", "Orientation", "Crop", "Adjust"})
        EXPECT_FALSE(ui.find(english)) << english;
    ui.tap("方向");
    ui.tap("向右旋转");
    // Turning 300 x 200 to the right gives 200 x 300.
    EXPECT_EQ(shownSize(), cv::Size(200, 300));
    ui.tap("调整");
    for (const char* option : {"调亮", "调暗", "对比度 +", "对比度 -"}) EXPECT_TRUE(ui.find(option)) << option;
    ui.tap("增强");
    EXPECT_TRUE(ui.find("自动色阶"));
    ui.tap("裁剪");
    // The preset keeps the name the settings give it, untranslated.
    EXPECT_TRUE(ui.find("Square"));
    ui.tap("自定");
    EXPECT_TRUE(ui.find("应用裁剪"));
    ui.tap("返回");
    EXPECT_TRUE(ui.find("自定")) << "back among the crop options";
    ui.tap("取消");
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"canceled"});
}

// Turning right gives 200 x 300, and Square then crops to the width, 200 x 200. The levels stretch
// keeps that size, and the session holds all three edits.
TEST_F(PhotoEditorScreen, ToolsChangeTheShownPictureAndDoneReportsItOnce) {
    open();
    ui.tap("Orientation");
    ui.tap("Turn right");
    EXPECT_EQ(shownSize(), cv::Size(200, 300));
    ui.tap("Crop");
    ui.tap("Square");
    EXPECT_EQ(shownSize(), cv::Size(200, 200));
    ui.tap("Enhance");
    ui.tap("Auto levels");
    EXPECT_EQ(editor->session()->edits().size(), 3u);
    // The picture view shows the editor's current image.
    EXPECT_EQ(std::dynamic_pointer_cast<UIImageView>(editor->outlet("pictureView"))->image(), editor->image());

    // Done, then Cancel, then Done again: only the first reaches the delegate.
    ui.tap("doneButton");
    ui.tap("cancelButton");
    ui.tap("doneButton");
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"finished"});
    ASSERT_TRUE(recorder->finished);
    EXPECT_EQ(PhotoEditorPixelsOfImage(recorder->finished).size(), cv::Size(200, 200));
    // Done leaves the editor presented.
    EXPECT_EQ(root->presentedViewController(), editor) << "the caller dismisses it";
}

TEST_F(PhotoEditorScreen, CancelReportsOnceAndNothingAfterIt) {
    open();
    ui.tap("cancelButton");
    // After Cancel, Done adds no report, and the session reads as cancelled.
    ui.tap("doneButton");
    EXPECT_EQ(recorder->calls, std::vector<std::string>{"canceled"});
    EXPECT_TRUE(editor->session()->isCancelled());
}

TEST_F(PhotoEditorScreen, ACustomCropCutsWhatTheRectangleCovers) {
    open();
    ui.tap("Crop");
    ui.tap("Custom");
    auto rectangle = std::dynamic_pointer_cast<UIView>(editor->outlet("cropRectangle"));
    ASSERT_TRUE(rectangle);
    // The picture is 300 x 200 pixels shown 320 wide; the rectangle starts inset by a tenth.
    const CGRect start = rectangle->convertRect_toView(rectangle->bounds(), editor->view());
    // The rectangle starts with the picture's own proportions, 300 / 200 = 1.5.
    EXPECT_NEAR(start.size.width / start.size.height, 1.5, 0.01);
    // Pull its top-left corner in to the middle of the picture: a quarter of it is left.
    const CGRect shown = CGRectInset(start, -start.size.width / 8, -start.size.height / 8);
    ui.drag({start.origin.x + 2, start.origin.y + 2},
            {shown.origin.x + shown.size.width / 2, shown.origin.y + shown.size.height / 2}, 10);
    ui.tap("Apply crop");
    const cv::Size size = shownSize();
    // The rectangle now runs from the middle (150, 100) to its untouched bottom-right inset (270,
    // 180), giving 120 x 80. Six pixels of slack allow for screen-to-pixel rounding.
    EXPECT_NEAR(size.width, 150 - 30, 6);
    EXPECT_NEAR(size.height, 100 - 20, 6);
}

// However far the crop rectangle is dragged or pulled, it stays on the picture: it never covers
// the option strip, so "Apply crop" still takes the tap and cuts what the rectangle covers.
TEST_F(PhotoEditorScreen, TheCropRectangleStaysOnThePicture) {
    struct Drag {
        const char* what;
        bool byCorner;  // else by the middle
        CGPoint by;
        cv::Size cropped;  // of the 300 x 200 picture
    };
    // Moved by the middle, the rectangle keeps its 0.8 size of 240 x 160. Pulled by the corner, it
    // grows only to the picture's edge: from (30, 20) to (300, 200), which is 270 x 180.
    const Drag drags[] = {
        {"moved down over the options and the tools", false, {0, 400}, {240, 160}},
        {"moved up over the top bar", false, {0, -400}, {240, 160}},
        {"its corner pulled down and right off the screen", true, {400, 400}, {270, 180}},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.what);
        open();
        ui.tap("Crop");
        ui.tap("Custom");
        auto rectangle = std::dynamic_pointer_cast<UIView>(editor->outlet("cropRectangle"));
        ASSERT_TRUE(rectangle);
        auto pictureView = std::dynamic_pointer_cast<UIImageView>(editor->outlet("pictureView"));
        // The picture's rectangle in the editor view's coordinates. The crop rectangle must stay
        // inside it, within half a point.
        const CGRect picture = pictureView->convertRect_toView(pictureView->imageRect(), editor->view());
        const auto onScreen = [&] { return rectangle->convertRect_toView(rectangle->bounds(), editor->view()); };
        const CGRect start = onScreen();
        const CGPoint from = d.byCorner ? CGPointMake(CGRectGetMaxX(start) - 2, CGRectGetMaxY(start) - 2)
                                        : CGPointMake(CGRectGetMidX(start), CGRectGetMidY(start));
        ui.drag(from, {from.x + d.by.x, from.y + d.by.y}, 10);
        const CGRect moved = onScreen();
        EXPECT_GE(CGRectGetMinX(moved), CGRectGetMinX(picture) - 0.5);
        EXPECT_GE(CGRectGetMinY(moved), CGRectGetMinY(picture) - 0.5);
        EXPECT_LE(CGRectGetMaxX(moved), CGRectGetMaxX(picture) + 0.5);
        EXPECT_LE(CGRectGetMaxY(moved), CGRectGetMaxY(picture) + 0.5);
        ui.tap("Apply crop");
        const cv::Size size = shownSize();
        EXPECT_NEAR(size.width, d.cropped.width, 3);
        EXPECT_NEAR(size.height, d.cropped.height, 3);
        // Dismissed so that the next pass can present a fresh editor.
        root->dismissModalViewControllerAnimated(false);
        ui.advance(1);
    }
}

// ---- Rendering a session's edits on a larger picture ----

class HighResolution : public PhotoEditorScreen {};

TEST_F(HighResolution, RendersTheSessionsEditsOnTheLargerPictureOnceTheUserIsDone) {
    open();
    const cv::Mat large = cornerPicture(1200, 800);
    auto context = editor->session()->createContextWithImage(PhotoEditorImageOfPixels(large, 1));
    std::vector<std::shared_ptr<UIImage>> rendered;
    // The context is made before any edit and asked twice to render; only one result is expected.
    context->render([&](std::shared_ptr<UIImage> image) { rendered.push_back(image); });
    context->render([&](std::shared_ptr<UIImage> image) { rendered.push_back(image); });

    ui.tap("Orientation");
    ui.tap("Turn left");
    ui.tap("Crop");
    ui.tap("6:4");
    // Turning left gives 200 x 300, and 6:4 then keeps the width: 200 * 4 / 6 = 133.3, so 133.
    ASSERT_EQ(shownSize(), cv::Size(200, 133));
    ui.runUntilIdle();
    EXPECT_TRUE(rendered.empty()) << "the user is still editing";

    editor->done();
    EXPECT_TRUE(rendered.empty()) << "it renders on the main queue, not inside the call";
    ui.runUntilIdle();
    ASSERT_EQ(rendered.size(), 1u) << "a second call is ignored";
    ASSERT_TRUE(rendered[0]);
    const cv::Mat result = PhotoEditorPixelsOfImage(rendered[0]);
    // 1200 x 800 turned is 800 x 1200, and 6:4 of that is 800 x 533.
    EXPECT_EQ(result.size(), cv::Size(800, 533));
    // The same edits on the large picture by hand.
    const cv::Mat expected = applyPhotoEdit(applyPhotoEdit(large, PhotoEdit::turnLeft()),
                                            PhotoEdit::cropTo(centredCropForProportions({800, 1200}, 6, 4)));
    EXPECT_EQ(cv::norm(result, expected, cv::NORM_INF), 0);

    // A context made after the session closed renders at once.
    auto late = editor->session()->createContextWithImage(PhotoEditorImageOfPixels(large, 1));
    late->render([&](std::shared_ptr<UIImage> image) { rendered.push_back(image); });
    ui.runUntilIdle();
    ASSERT_EQ(rendered.size(), 2u);
    EXPECT_EQ(PhotoEditorPixelsOfImage(rendered[1]).size(), cv::Size(800, 533));
}

TEST_F(HighResolution, GivesNothingWhenTheSessionIsCancelledOrLetGo) {
    enum class End { CancelButton, SessionLetGo, EditorLetGo };
    for (End end : {End::CancelButton, End::SessionLetGo, End::EditorLetGo}) {
        SCOPED_TRACE(static_cast<int>(end));
        editor = component->editorControllerWithImage(PhotoEditorImageOfPixels(cornerPicture(40, 30), 1));
        editor->setDelegate(recorder);
        auto session = editor->session();
        session->addEdit(PhotoEdit::mirror());
        auto context = session->createContextWithImage(PhotoEditorImageOfPixels(cornerPicture(80, 60), 1));
        int calls = 0;
        // Starts non-null, so the check below proves that the callback replaced it with null.
        std::shared_ptr<UIImage> got = PhotoEditorImageOfPixels(cornerPicture(2, 2), 1);
        context->render([&](std::shared_ptr<UIImage> image) {
            ++calls;
            got = image;
        });
        LogCapture log;
        if (end == End::CancelButton) {
            editor->cancel();
        } else if (end == End::SessionLetGo) {
            // Nobody keeps the session: it goes with the editor.
            session.reset();
            editor.reset();
        } else {
            editor.reset();  // the editor cancels its session as it goes
        }
        ui.runUntilIdle();
        // Each ending gets exactly one call, with no picture.
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(got);
    }
}

TEST(PhotoEditorComponentSettings, PresetsWithoutProportionsAreLeftOut) {
    LogCapture log;
    LocalPhotoEditorComponent component;
    auto list = presets();
    // The preset without proportions and the null entry are each dropped, with one log line
    // apiece.
    list.push_back(std::make_shared<NSDictionary>(NSDictionary{{"name", NSString::stringWithString("Broken")}}));
    list.push_back(nullptr);
    component.setCropToolPresets(list);
    std::vector<std::string> titles;
    for (const auto& preset : component.settings().cropPresets) titles.push_back(preset.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"6:4", "7:5", "Square"}));
    EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
