// The editor right after its view loaded: frames on both phone heights, captions in both
// languages, the view order, and which buttons the user can press.
#include "Vision/CutWorkspace.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIToolbar.h"
#include "tests/app/EditorSession.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One screen height with one language, plus the ten caption texts the editor must show in that
// language.
struct LayoutCase {
    CGFloat screenHeight;
    std::string language;
    std::vector<std::string> captions;  // six bottom, then four top
};
// Builds gtest names such as English480 or Chinese568, made only of letters and digits as gtest
// requires; every language other than "en" is named Chinese.
std::string layoutName(const LayoutCase& c) {
    return (c.language == "en" ? "English" : "Chinese") + std::to_string(static_cast<int>(c.screenHeight));
}
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << layoutName(c); }

// Leading spaces are part of the captions and are compared exactly.
const std::vector<std::string> kEnglish = {"  Front Pic", "Cut out", " Inpainting", "  Back Pic", "     Blend",
                                           " Edit",       "Done",    "Redo",        "Help",       " Share"};
const std::vector<std::string> kChinese = {"  前景图", "  抠图", "      修复", "      背景图", "  融合",
                                           "  编辑",   "确定",   "上一步",     "   帮助",      "  分享"};

// The bar items in the order of their captions.
using ItemOf = std::shared_ptr<UIBarButtonItem> (*)(ViewController&);
// Entry i gives the bar item above caption i; the lambdas capture nothing, so each one converts to
// the plain function pointer ItemOf.
const ItemOf kItems[] = {
    [](ViewController& e) { return e.imageOneButton(); },   [](ViewController& e) { return e.cutImageButton(); },
    [](ViewController& e) { return e.settingButton(); },    [](ViewController& e) { return e.imageTwoButton(); },
    [](ViewController& e) { return e.blendImageButton(); }, [](ViewController& e) { return e.EditImageButton(); },
    [](ViewController& e) { return e.doneButton(); },       [](ViewController& e) { return e.restoreButton(); },
    [](ViewController& e) { return e.helpButton(); },       [](ViewController& e) { return e.shareButton(); }};

class EditorLayout : public ::testing::TestWithParam<LayoutCase> {};

// Builds the editor for one case and checks its view frames, then each caption's text, frame, font
// and colours and the position of its bar item.
TEST_P(EditorLayout, FramesAndCaptions) {
    const LayoutCase& c = GetParam();
    EditorSession session({.screenHeight = c.screenHeight, .language = c.language});
    const auto& editor = *session.editor();
    const CGFloat H = c.screenHeight;

    ASSERT_TRUE(editor.imageView() && editor.backimageView() && editor.drawView() && editor.thumImageView());
    // The image views start under the 44-point top bar and are 88 points shorter than the screen:
    // 392 tall at 480 and 480 tall at 568.
    EXPECT_EQ(editor.imageView()->frame(), CGRectMake(0, 44, 320, H - 88));
    EXPECT_EQ(editor.backimageView()->frame(), CGRectMake(0, 44, 320, H - 88));
    EXPECT_EQ(editor.drawView()->frame(), CGRectMake(0, 44, 320, H));
    EXPECT_EQ(editor.thumImageView()->frame(), CGRectMake(125, 0, 70, 70));
    EXPECT_EQ(editor.imageView()->autoresizingMask(), UIViewAutoresizingNone);

    auto labels = session.captions();
    ASSERT_EQ(labels.size(), 10u);
    // The bars place their item views only during layout, so without this the centres checked
    // below would not be final.
    session.editor()->view()->layoutIfNeeded();  // the bars place their items
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& label = *labels[i];
        EXPECT_EQ(label.text(), c.captions[i]);
        // Bottom captions sit 52 points apart just above the screen's bottom edge, so i = 5 starts
        // at x = 260 and y = H - 10; top captions sit 89 points apart at y = 33, so i = 9 starts
        // at x = 267.
        CGRect expected = i < 6 ? CGRectMake(52.0 * i, H - 10, 50, 10) : CGRectMake(89.0 * (i - 6), 33, 50, 9);
        EXPECT_EQ(label.frame(), expected);
        EXPECT_EQ(label.textAlignment(), NSTextAlignmentCenter);
        EXPECT_EQ(label.font()->pointSize(), 10);
        auto color = label.textColor();
        // The expected colour components are written in 0 to 255 units and divided to match the 0
        // to 1 fractions the colour returns.
        EXPECT_DOUBLE_EQ(color->red(), 35 / 255.0);
        EXPECT_DOUBLE_EQ(color->green(), 101 / 255.0);
        EXPECT_DOUBLE_EQ(color->blue(), 250 / 255.0);
        EXPECT_DOUBLE_EQ(color->alpha(), 1);
        ASSERT_TRUE(label.backgroundColor());
        EXPECT_EQ(label.backgroundColor()->alpha(), 0);
        // The bar item above shows its icon centred over the caption.
        const std::shared_ptr<UIBarButtonItem> item = kItems[i](*session.editor());
        ASSERT_TRUE(item && item->image() && item->itemView());
        // Converts the item's bounds into the editor view's coordinates, the same space as the
        // caption frames, since the captions are direct children of that view.
        const CGRect f = item->itemView()->convertRect_toView(item->itemView()->bounds(), session.editor()->view());
        EXPECT_EQ(CGRectGetMidX(f), CGRectGetMidX(label.frame()));
    }
}

// Every combination of the two screen heights and the two languages.
INSTANTIATE_TEST_SUITE_P(Screens, EditorLayout,
                         ::testing::Values(LayoutCase{480, "en", kEnglish}, LayoutCase{568, "en", kEnglish},
                                           LayoutCase{480, "zh-Hans", kChinese}, LayoutCase{568, "zh-Hans", kChinese}),
                         [](const auto& info) { return layoutName(info.param); });

// Subview index 0 is the back-most view. The >= 16 check comes first so indexing up to 15 is valid
// before the exact count of 17 is asserted.
TEST(EditorView, ChildrenInOrderBottomToTop) {
    EditorSession session;
    auto& editor = *session.editor();
    const auto& children = editor.view()->subviews();
    ASSERT_GE(children.size(), 16u);
    EXPECT_EQ(children[0], editor.topbar());
    EXPECT_EQ(children[1], editor.toolbar());
    EXPECT_EQ(children[2], editor.backimageView());
    EXPECT_EQ(children[3], editor.imageView());
    EXPECT_EQ(children[4], editor.drawView());
    EXPECT_EQ(children[5], editor.thumImageView());
    for (size_t i = 6; i < 16; ++i) EXPECT_TRUE(std::dynamic_pointer_cast<UILabel>(children[i])) << i;
    ASSERT_EQ(children.size(), 17u);
    EXPECT_EQ(children[16], std::static_pointer_cast<UIView>(editor.userResizableViewa));
}

// The pad idiom is set only while the session is built and is restored right after, so later tests
// run as a phone.
TEST(EditorView, OnAPadTheSceneSuppliesTheImageViews) {
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    EditorSession session({.screenHeight = 480});
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPhone);
    auto& editor = *session.editor();
    const auto& children = editor.view()->subviews();
    ASSERT_GE(children.size(), 6u);
    EXPECT_EQ(children[2], editor.backimageView());
    EXPECT_EQ(children[3], editor.imageView());
    EXPECT_EQ(children[4], editor.drawView());
    // 392 is 480 minus the 88 points taken by the two bars.
    EXPECT_EQ(editor.imageView()->frame(), CGRectMake(0, 44, 320, 392));

    editor.addItemViewController_didFinishEnteringItem_buttonTag(nullptr, makePicture(640, 480), 0);
    // A 640 x 480 picture is halved to fit 320 points of width, giving 320 x 240, and is centred
    // in the 392-point area: 44 + (392 - 240) / 2 = 120.
    EXPECT_EQ(editor.imageView()->frame(), CGRectMake(0, 120, 320, 240));
}

TEST(EditorView, PicturesAndInitialState) {
    // Both brushes are set beforehand, so the later check shows that loading the editor clears
    // them rather than simply never setting them.
    cutWorkspace.backgroundBrush = cutWorkspace.foregroundBrush = true;
    EditorSession session;
    auto& editor = *session.editor();

    // Background pattern, bar pictures and the magnifier's mask come from the resources.
    ASSERT_TRUE(editor.view()->backgroundColor());
    EXPECT_TRUE(editor.view()->backgroundColor()->patternImage());
    for (const auto& bar : {editor.toolbar(), editor.topbar()})
        EXPECT_TRUE(bar->backgroundImageForToolbarPosition_barMetrics(UIToolbarPositionBottom, UIBarMetricsDefault));
    EXPECT_TRUE(editor.imageOneButton()->backButtonBackgroundImageForState_barMetrics(UIControlStateNormal,
                                                                                     UIBarMetricsDefault));
    ASSERT_TRUE(editor.maskview);
    EXPECT_EQ(editor.maskview->frame(), CGRectMake(0, 0, 70, 70));
    EXPECT_TRUE(editor.maskview->contents());
    EXPECT_FALSE(editor.maskview->delegateView());

    // The magnifier is there but empty; nothing is shown yet.
    EXPECT_FALSE(editor.thumImageView()->isHidden());
    EXPECT_FALSE(editor.thumImageView()->image());
    EXPECT_FALSE(editor.imageView()->image());

    // Only the foreground-picture button; help is never touched by the workflow.
    EXPECT_EQ(buttonStates(editor), (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
    EXPECT_EQ(editor.OperateState, OperateForeground);
    EXPECT_FALSE(editor.iSclickPopView);
    EXPECT_FALSE(cutWorkspace.backgroundBrush || cutWorkspace.foregroundBrush ||
                 cutWorkspace.probableBackgroundBrush || cutWorkspace.probableForegroundBrush);

    // The selection rectangle exists but is hidden, and is what the editor tracks.
    ASSERT_TRUE(editor.userResizableViewa);
    EXPECT_TRUE(editor.userResizableViewa->isHidden());
    EXPECT_EQ(editor.currentlyEditingView, editor.userResizableViewa);
    EXPECT_EQ(editor.lastEditedView, editor.userResizableViewa);

    // The navigation bar is hidden while the editor shows.
    EXPECT_TRUE(editor.navigationController()->isNavigationBarHidden());
}

// First checks that a disabled bar item takes no touches, then that a tap on the enabled
// foreground button still reaches it beneath its caption and the stroke overlay and opens the
// picture picker.
TEST(EditorView, BarTapsPassThroughTheCaptionsAndDisabledButtonsDoNothing) {
    EditorSession session({.screenHeight = 480});
    auto editor = session.editor();
    auto nav = editor->navigationController();

    // Disabled items take no touches: the background segue does not start.
    session.ui().tapBarButton(editor->imageTwoButton());
    // Gives a segue one step of time to start, so an unchanged top controller means none began.
    session.ui().advance(1);
    EXPECT_EQ(nav->topViewController(), editor);

    // The foreground button lies under its caption and the stroke overlay; the tap still lands.
    session.ui().tapBarButton(editor->imageOneButton());
    session.ui().advance(1);
    auto picker = std::dynamic_pointer_cast<ImagePickerViewController>(nav->topViewController());
    ASSERT_TRUE(picker);
    // Button 0 is the foreground picture, the same tag the tests use when they hand a foreground
    // over.
    EXPECT_EQ(picker->selectedButton(), 0);
    EXPECT_EQ(picker->delegate(), std::static_pointer_cast<ImagePickerViewControllerDelegate>(editor));
    EXPECT_FALSE(nav->isNavigationBarHidden());  // the picture source has the bar again
}

// After viewDidUnload the magnifier is detached from its superview and the listed outlets are
// empty; backimageView and cutImageButton remain set.
TEST(EditorView, UnloadDropsTheViewsAndOutlets) {
    EditorSession session;
    auto editor = session.editor();
    auto magnifier = editor->thumImageView();
    editor->viewDidUnload();
    EXPECT_FALSE(magnifier->superview());
    EXPECT_FALSE(editor->thumImageView());
    EXPECT_FALSE(editor->imageView());
    EXPECT_FALSE(editor->drawView());
    EXPECT_FALSE(editor->toolbar());
    EXPECT_FALSE(editor->imageOneButton());
    EXPECT_FALSE(editor->imageTwoButton());
    EXPECT_FALSE(editor->blendImageButton());
    EXPECT_TRUE(editor->backimageView());  // not among what unloading drops
    EXPECT_TRUE(editor->cutImageButton());
}

}  // namespace
