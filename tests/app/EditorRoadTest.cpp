// The editor's whole road through the headless host: Cut, strokes and a refining Cut, Done,
// a background, placing the piece, Blend; the mappings of Done and Blend; the refusals of
// Done and Blend that have nothing to work on.
#include "tests/app/RoadSupport.h"

#include "app/GlobalData.h"
#include "Vision/CutWorkspace.h"
#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "tests/tools/FixturePictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace {

// ---- Done's mapping: cutRect back to the overlay's frame ----

struct PieceFrameCase {
    const char* name;
    CGSize picture;
    CGRect imageView;
    cv::Rect cutRect;
    CGRect expected;
};

// Cases print by name in test listings.
void PrintTo(const PieceFrameCase& c, std::ostream* os) { *os << c.name; }


class PieceFrameMapping : public ::testing::TestWithParam<PieceFrameCase> {};

TEST_P(PieceFrameMapping, PutsTheOverlayWhereTheObjectWas) {
    const PieceFrameCase& c = GetParam();
    EXPECT_EQ(ViewController::pieceFrameForCutRect(c.picture, c.imageView, c.cutRect,
                                                   static_cast<int32_t>(c.picture.width),
                                                   static_cast<int32_t>(c.picture.height)),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PieceFrameMapping,
    ::testing::Values(
        PieceFrameCase{"Centred", {640, 480}, {{0, 120}, {320, 240}}, {160, 120, 320, 240}, {{80, 180}, {160, 120}}},
        PieceFrameCase{"RightPart", {300, 600}, {{85, 44}, {150, 300}}, {130, 112, 170, 200}, {{150, 100}, {85, 100}}},
        // A selection that overhung the left and top edges was moved onto the picture.
        PieceFrameCase{"LeftTopEdge", {300, 600}, {{85, 44}, {150, 300}}, {0, 0, 200, 200}, {{85, 44}, {100, 100}}},
        PieceFrameCase{"RightEdgeCut", {300, 600}, {{85, 44}, {150, 300}}, {230, 112, 70, 200},
                       {{200, 100}, {35, 100}}}),
    [](const ::testing::TestParamInfo<PieceFrameCase>& info) { return std::string(info.param.name); });

// ---- Blend's mapping: the overlay's frame to background pixels ----

struct BlendTargetCase {
    const char* name;
    CGSize picture;
    CGRect backView;
    CGRect overlay;
    cv::Rect expected;
};

// Cases print by name in test listings.
void PrintTo(const BlendTargetCase& c, std::ostream* os) { *os << c.name; }


class BlendTargetMapping : public ::testing::TestWithParam<BlendTargetCase> {};

TEST_P(BlendTargetMapping, PlacesThePieceOnTheBackground) {
    const BlendTargetCase& c = GetParam();
    EXPECT_EQ(ViewController::blendTargetForOverlay(c.picture, c.backView, c.overlay,
                                                    static_cast<int32_t>(c.picture.width),
                                                    static_cast<int32_t>(c.picture.height)),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlendTargetMapping,
    ::testing::Values(
        BlendTargetCase{"Centred", {640, 480}, {{0, 120}, {320, 240}}, {{80, 180}, {160, 120}}, {160, 120, 320, 240}},
        BlendTargetCase{"Inside", {300, 600}, {{85, 44}, {150, 300}}, {{150, 100}, {85, 100}}, {130, 112, 170, 200}},
        // Past the left edge: placed at the edge with its full size.
        BlendTargetCase{"LeftOverhang", {300, 600}, {{85, 44}, {150, 300}}, {{65, 100}, {85, 100}},
                        {0, 112, 170, 200}},
        // Past the right edge: cut there.
        BlendTargetCase{"RightOverhang", {300, 600}, {{85, 44}, {150, 300}}, {{200, 100}, {85, 100}},
                        {230, 112, 70, 200}},
        BlendTargetCase{"TopOverhang", {300, 600}, {{85, 44}, {150, 300}}, {{150, 20}, {85, 100}},
                        {130, 0, 170, 200}},
        // Wholly right of or below the picture: no area, no blend.
        BlendTargetCase{"WhollyRight", {300, 600}, {{85, 44}, {150, 300}}, {{240, 100}, {85, 100}},
                        {310, 112, -10, 200}},
        BlendTargetCase{"WhollyBelow", {300, 600}, {{85, 44}, {150, 300}}, {{150, 350}, {85, 100}},
                        {130, 612, 170, -12}},
        BlendTargetCase{"NoPicture", {0, 0}, {{0, 44}, {320, 392}}, {{80, 180}, {160, 120}}, {0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<BlendTargetCase>& info) { return std::string(info.param.name); });

// ---- The road ----

class RecordingDelegate : public ViewControllerDelegate {
public:
    void ShareImage_share(const std::shared_ptr<ViewController>& controller,
                          const std::shared_ptr<UIImage>& image) override {
        editor = controller;
        images.push_back(image);
    }
    std::shared_ptr<ViewController> editor;
    std::vector<std::shared_ptr<UIImage>> images;
};

class EditorRoadTest : public EditorRoadFixture {
protected:
    // Cut with the selection moved 10 points right: cutRect (180, 120, 320, 240).
    void cutMovedSelection() {
        handOverPhoto();
        moveSelectionBy(10, 0);
        cut();
        ASSERT_EQ(editor().OperateState, OperateCut);
        ASSERT_EQ(cutWorkspace.cutRect, cv::Rect(180, 120, 320, 240));
    }

    cv::Mat region(cv::Rect r) {
        cv::Mat m = cv::Mat::zeros(photo_.picture.size(), CV_8UC1);
        m(r).setTo(1);
        return m;
    }

    double shownKept(const cv::Mat& mask) { return keptFraction(pixelsOf(editor().imageView()->image()), mask); }

    // Strokes with the background brush over the wrongly kept blob, rows two points apart.
    void strokeOverBlob() {
        chooseBrush(ui(), 0);
        const cv::Rect b = photo_.blob;
        for (int y = b.y; y <= b.y + b.height; y += 4)
            ui().drag(onImageView((b.x - 2) / 2.0, y / 2.0), onImageView((b.x + b.width + 2) / 2.0, y / 2.0), 6);
    }

    void handOverBackground(const std::shared_ptr<UIImage>& picture) {
        editor().addItemViewController_didFinishEnteringItem_buttonTag(nullptr, picture, 1);
    }

    // Drags the piece overlay by its middle.
    void movePieceBy(CGFloat dx, CGFloat dy) {
        const CGPoint c = UIDriver::centerOnScreen(editor().imageResizableView);
        ui().drag(c, CGPointMake(c.x + dx, c.y + dy));
    }

    // From the Cut to a placed piece over a 640 x 480 background, moved to (50, 160, 160, 120).
    void roadToPlacedPiece() {
        cutMovedSelection();
        ui().tap("doneButton");
        background_ = makeTexturedPicture(cv::Size(640, 480), 5);
        handOverBackground(pictureOf(background_));
        movePieceBy(-40, -20);
        ASSERT_EQ(editor().imageResizableView->frame(), CGRectMake(50, 160, 160, 120));
    }

    cv::Mat background_;
};

TEST_F(EditorRoadTest, CutRefineLiftPlaceAndBlend) {
    cutMovedSelection();
    const cv::Mat blob = region(photo_.blob);
    ASSERT_GT(shownKept(blob), 0.8) << "the first Cut keeps the blob of the object's colour";

    // Strokes with the background brush over the blob, then Cut again: the blob is gone.
    strokeOverBlob();
    EXPECT_TRUE(editor().cutImageButton()->isEnabled()) << "a stroke with a brush offers Cut again";
    ::testing::internal::CaptureStdout();
    cut();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "<1... 1>\n");
    EXPECT_EQ(cutWorkspace.passCount, 2);
    EXPECT_LT(shownKept(blob), 0.02);
    EXPECT_GT(shownKept(photo_.object), 0.97);

    // Done: the piece sits where the object was, over the (still empty) background view.
    ui().tap("doneButton");
    ASSERT_EQ(editor().OperateState, OperatePiece);
    const auto& overlay = editor().imageResizableView;
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->frame(), CGRectMake(90, 180, 160, 120)) << "the place of the selection rectangle";
    EXPECT_EQ(overlay->superview(), editor().view());
    EXPECT_EQ(editor().view()->subviews().back(), overlay);
    EXPECT_EQ(overlay->contentView(), editor().imageView1);
    const cv::Mat piece = pixelsOf(editor().imageView1->image());
    EXPECT_EQ(cv::norm(piece, editor().CurRes(cutWorkspace.cutRect), cv::NORM_INF), 0);
    ASSERT_EQ(editor().grayMask.size(), cv::Size(320, 240));
    cv::Mat pieceGray;
    cv::cvtColor(piece, pieceGray, cv::COLOR_BGR2GRAY);
    EXPECT_EQ(cv::norm(pieceGray, editor().grayMask, cv::NORM_INF), 0);
    EXPECT_TRUE(editor().imageView()->isHidden());
    EXPECT_FALSE(editor().backimageView()->isHidden());
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 1})) << "the piece set";

    // A background, the piece dragged up and left, Blend.
    background_ = makeTexturedPicture(cv::Size(640, 480), 5);
    handOverBackground(pictureOf(background_));
    ASSERT_EQ(editor().OperateState, OperateBackground);
    movePieceBy(-40, -20);
    ASSERT_EQ(overlay->frame(), CGRectMake(50, 160, 160, 120));
    auto receiver = std::make_shared<RecordingDelegate>();
    editor().setDelegate(receiver);
    ui().tap("blendImageButton");

    ASSERT_EQ(editor().OperateState, OperateBlended);
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_EQ(overlay->superview(), editor().view()) << "hidden, not removed";
    EXPECT_FALSE(editor().imageView1);
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{1, 0, 0, 0, 0, 1, 1, 0, 1, 1})) << "the blend set";
    const std::shared_ptr<UIImage> shown = editor().backimageView()->image();
    ASSERT_TRUE(shown);
    EXPECT_EQ(GlobalData::shareData()->shareImage(), shown);
    ASSERT_EQ(receiver->images.size(), 1u);
    EXPECT_EQ(receiver->images[0], shown);
    EXPECT_EQ(receiver->editor, session_.editor());

    // The object's pixels land in the target rectangle (100, 80, 320, 240), one to one.
    const cv::Rect target(100, 80, 320, 240);
    const cv::Mat result = pixelsOf(shown);
    EXPECT_EQ(cv::norm(result, cutWorkspace.cutBackgroundImage, cv::NORM_INF), 0);
    cv::Mat inner;
    cv::erode(photo_.object, inner, cv::getStructuringElement(cv::MORPH_ELLIPSE, {41, 41}));
    const cv::Mat objectInSource = inner(cutWorkspace.cutRect);
    cv::Mat diff;
    cv::absdiff(result(target), photo_.picture(cutWorkspace.cutRect), diff);
    cv::Scalar meanDiff = cv::mean(diff, objectInSource);
    EXPECT_LT(meanDiff[0] + meanDiff[1] + meanDiff[2], 3.0) << "the object inside the target is the object";
    // Far from the target everything is the background's, up to rounding.
    cv::Mat far = cv::Mat::ones(result.size(), CV_8UC1);
    far(cv::Rect(target.x - 64, target.y - 64, target.width + 128, target.height + 128) &
        cv::Rect(0, 0, result.cols, result.rows))
        .setTo(0);
    cv::absdiff(result, background_, diff);
    cv::Mat channels[3];
    cv::split(diff, channels);
    double maxFar = 0;
    cv::minMaxLoc(cv::max(cv::max(channels[0], channels[1]), channels[2]), nullptr, &maxFar, nullptr, nullptr, far);
    EXPECT_LE(maxFar, 1.0);
    // The stroked-out blob did not travel with the piece.
    cv::absdiff(result(photo_.blob - cutWorkspace.cutRect.tl() + target.tl()),
                background_(photo_.blob - cutWorkspace.cutRect.tl() + target.tl()), diff);
    meanDiff = cv::mean(diff);
    EXPECT_LT(meanDiff[0] + meanDiff[1] + meanDiff[2], 30.0);
}

TEST_F(EditorRoadTest, BlendWithThePieceOffTheBackgroundIsRefusedAndKeepsTheStep) {
    roadToPlacedPiece();
    const auto backgroundShown = editor().backimageView()->image();
    movePieceBy(0, 300);  // stops at the screen's bottom, below the picture
    ASSERT_GE(editor().imageResizableView->frame().origin.y, 360);

    ui().tap("blendImageButton");

    EXPECT_EQ(topAlertMessage(), NSLocalizedString("messagePlace"));
    EXPECT_NE(topAlertMessage(), "messagePlace") << "the string tables carry the text";
    EXPECT_EQ(editor().OperateState, OperateBackground);
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{0, 1, 0, 1, 0, 0, 0, 0, 0, 1})) << "as before the press";
    EXPECT_FALSE(editor().imageResizableView->isHidden());
    EXPECT_EQ(editor().backimageView()->image(), backgroundShown);
    EXPECT_EQ(GlobalData::shareData()->shareImage(), backgroundShown) << "stored on every press";
    EXPECT_EQ(cv::norm(cutWorkspace.cutBackgroundImage, background_, cv::NORM_INF), 0) << "nothing blended";
    ui().answerAlert(0);

    // Moved back onto the picture, the same piece blends.
    movePieceBy(0, -300);
    ui().tap("blendImageButton");
    EXPECT_EQ(editor().OperateState, OperateBlended);
    EXPECT_FALSE(ui().topAlert());
}

TEST_F(EditorRoadTest, DoneWithoutACutResultOfThisPictureIsRefused) {
    struct Case {
        const char* name;
        bool cutAnEarlierPicture;
    };
    for (const Case& c : {Case{"no result at all", false}, Case{"result of an earlier picture", true}}) {
        SCOPED_TRACE(c.name);
        if (c.cutAnEarlierPicture) {
            cutMovedSelection();
            ASSERT_FALSE(editor().CurRes.empty());
        }
        // A new picture of the same size; the editor is made to believe a Cut happened.
        handOverPhoto();
        editor().OperateState = OperateCut;
        editor().Done(nullptr);

        EXPECT_EQ(topAlertMessage(), NSLocalizedString("messageCut"));
        EXPECT_EQ(editor().OperateState, OperateCut);
        EXPECT_FALSE(editor().imageResizableView) << "nothing was cropped";
        EXPECT_EQ(buttonStates(editor()), (std::vector<int>{0, 0, 0, 0, 1, 0, 0, 1, 1, 1})) << "the cut set";
        ui().answerAlert(0);
    }
}

TEST_F(EditorRoadTest, ScreenshotsOfCutPieceAndBlend) {
    // A scene picture: the horse fills the middle of a 640 x 480 meadow.
    const std::shared_ptr<UIImage> horse = UIImage::imageNamed("aniamal13.jpg");
    const std::shared_ptr<UIImage> cup = UIImage::imageNamed("occaion0.jpg");
    ASSERT_TRUE(horse && cup);
    editor().addItemViewController_didFinishEnteringItem_buttonTag(nullptr, horse, 0);
    dragSelectionCorner(true, CGPointMake(45, 172));
    dragSelectionCorner(false, CGPointMake(215, 314));
    cut();
    ASSERT_EQ(editor().OperateState, OperateCut);
    const cv::Mat cutShown = pixelsOf(editor().imageView()->image());
    // The horse's body is kept and the sky is black.
    EXPECT_NE(cutShown.at<cv::Vec3b>(200, 250), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(cutShown.at<cv::Vec3b>(20, 20), cv::Vec3b(0, 0, 0));

    // Background strokes over the grass between and beside the legs and the sky by the neck,
    // then a refining Cut (picture pixels halved into the view's points).
    chooseBrush(ui(), 0);
    auto stroke = [&](int y, int fromX, int toX) {
        ui().drag(onImageView(fromX / 2.0, y / 2.0), onImageView(toX / 2.0, y / 2.0), (toX - fromX) / 8);
    };
    for (int y = 290; y <= 370; y += 8) stroke(y, 192, 282);
    for (int y = 280; y <= 360; y += 8) stroke(y, 342, 386);
    for (int y = 205; y <= 240; y += 8) stroke(y, 356, 410);
    for (int y = 330; y <= 385; y += 8) stroke(y, 86, 122);
    cut();
    ASSERT_EQ(cutWorkspace.passCount, 2);
    const cv::Mat refined = pixelsOf(editor().imageView()->image());
    EXPECT_EQ(refined.at<cv::Vec3b>(330, 240), cv::Vec3b(0, 0, 0)) << "the grass between the legs is gone";
    EXPECT_NE(refined.at<cv::Vec3b>(200, 250), cv::Vec3b(0, 0, 0));
    maybeScreenshot(ui(), "road-1-cut.png");

    ui().tap("doneButton");
    handOverBackground(cup);
    movePieceBy(60, 30);
    maybeScreenshot(ui(), "road-2-piece.png");

    ui().tap("blendImageButton");
    ASSERT_EQ(editor().OperateState, OperateBlended);
    EXPECT_EQ(pixelsOf(editor().backimageView()->image()).size(), cv::Size(480, 359));
    maybeScreenshot(ui(), "road-3-blend.png");
}

// After a blend a person sees which bar items work: the icons of the disabled ones are faded.
TEST_F(EditorRoadTest, AfterABlendTheDisabledItemsShowFaded) {
    roadToPlacedPiece();
    ui().tap("blendImageButton");
    ASSERT_EQ(editor().OperateState, OperateBlended);
    maybeScreenshot(ui(), "road-blended-bars.png");

    const cv::Mat screen = pixelsOf(ui().snapshot());
    const std::vector<std::pair<std::string, bool>> items = {
        {"imageOneButton", true},  {"cutImageButton", false}, {"settingButton", false}, {"imageTwoButton", false},
        {"blendImageButton", false}, {"EditImageButton", true}, {"doneButton", false},   {"restoreButton", true},
        {"helpButton", true},      {"shareButton", true}};
    for (const auto& [name, enabled] : items) {
        SCOPED_TRACE(name);
        const auto item = ui().findBarButton(name);
        ASSERT_TRUE(item && item->image()) << "every item has an icon";
        ASSERT_EQ(item->isEnabled(), enabled);
        // The bluest pixel above the caption: caption blue when the item works, pale when not.
        const auto view = item->itemView();
        const CGRect f = view->convertRect_toView(view->bounds(), nullptr);
        const double scale = screen.cols / 320.0;
        const cv::Rect area(int(f.origin.x * scale), int(f.origin.y * scale), int(f.size.width * scale),
                            int((f.size.height - 12) * scale));
        int leastRed = 255;
        for (int y = area.y; y < area.y + area.height && y < screen.rows; ++y)
            for (int x = area.x; x < area.x + area.width && x < screen.cols; ++x) {
                const cv::Vec3b p = screen.at<cv::Vec3b>(y, x);
                if (p[2] > 200 && p[0] < p[2]) leastRed = std::min<int>(leastRed, p[0]);
            }
        if (enabled)
            EXPECT_LT(leastRed, 60) << "drawn in full";
        else
            EXPECT_GT(leastRed, 120) << "drawn faded";
    }
}

}  // namespace
