// Controls fire their target/action pairs on the events a person causes (touch down 1, touch up
// inside 64, value changed 4096); bar buttons fire when enabled and do nothing when not; sliders
// follow a drag within their range; action sheets report the tapped button and go away.
#include "UITestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// A target whose actions count their calls and keep the sender.
class Target : public NSObject {
public:
    // Action names in the order they fired, so tests can check both the order and the count.
    std::vector<std::string> calls;
    std::shared_ptr<NSObject> lastSender;
    void down(const std::shared_ptr<NSObject>& sender) { calls.push_back("down"), lastSender = sender; }
    void up(const std::shared_ptr<NSObject>& sender) { calls.push_back("up"), lastSender = sender; }
    void changed(const std::shared_ptr<NSObject>& sender) { calls.push_back("changed"), lastSender = sender; }
    void plain() { calls.push_back("plain"); }
};

// Each test gets a fresh host with a RecordingScreen root and a fresh Target, so recorded calls
// never carry over between tests.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_shared<RecordingScreen>();
        host.launchWithRootViewController(screen);
    }
    HeadlessHost host;
    std::shared_ptr<RecordingScreen> screen;
    std::shared_ptr<Target> target = std::make_shared<Target>();
};

// The button spans (10,10) to (110,50), so (20,20) lands inside it. Two actions share
// touch-up-inside and fire in the order they were added: up, then plain.
TEST_F(Controls, ButtonFiresTouchDownThenTouchUpInsideWithItselfAsSender) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(10, 10, 100, 40));
    button->addTarget_action_forControlEvents(target, &Target::down, UIControlEventTouchDown);
    button->addTarget_action_forControlEvents(target, &Target::up, UIControlEventTouchUpInside);
    button->addTarget_action_forControlEvents(target, &Target::plain, UIControlEventTouchUpInside);
    screen->view()->addSubview(button);
    auto& ui = host.driver();

    ui.touchDown({20, 20});
    EXPECT_EQ(target->calls, std::vector<std::string>{"down"});
    EXPECT_TRUE(button->isHighlighted());
    ui.touchUp({20, 20});
    EXPECT_EQ(target->calls, (std::vector<std::string>{"down", "up", "plain"}));
    EXPECT_EQ(target->lastSender, button);
    EXPECT_FALSE(button->isHighlighted());

    target->calls.clear();
    // While disabled, the button takes no touches, so the tap falls through to the screen, which
    // records it.
    button->setEnabled(false);
    ui.tapAt({20, 20});
    EXPECT_TRUE(target->calls.empty());
    EXPECT_EQ(screen->touches, (std::vector<std::string>{"began", "ended"})) << "a disabled control lets touches through";

    button->setEnabled(true);
    // Removing the target for touch-up-inside drops both of its actions for that event (up and
    // plain); the touch-down action stays.
    button->removeTarget_forControlEvents(target.get(), UIControlEventTouchUpInside);
    ui.tapAt({20, 20});
    EXPECT_EQ(target->calls, std::vector<std::string>{"down"});
}

// The only owner of the target goes out of scope here, so the button holds an action whose target
// no longer exists.
TEST_F(Controls, ActionsOfATargetThatIsGoneAreSkipped) {
    auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 50, 50));
    screen->view()->addSubview(button);
    {
        auto shortLived = std::make_shared<Target>();
        button->addTarget_action_forControlEvents(shortLived, &Target::up, UIControlEventTouchUpInside);
    }
    host.driver().tapAt({25, 25}); // must not crash
    // The dead action is still registered, so the count stays 1; the tap just skipped it.
    EXPECT_EQ(button->actionCountForControlEvents(UIControlEventTouchUpInside), 1u);
}

// Both images must load from the test resources, or none of the cases below mean anything. The
// ASSERT stops the test there if either is missing.
TEST_F(Controls, ButtonShowsTheValuesOfItsStateFallingBackToNormal) {
    auto normal = UIImage::imageNamed("bj_btn.png");
    auto pressed = UIImage::imageNamed("xg_btn.png");
    ASSERT_TRUE(normal && pressed);
    auto button = std::make_shared<UIButton>(CGRectMake(0, 0, 100, 40));
    button->setTitle_forState("Save", UIControlStateNormal);
    button->setTitle_forState("Saving", UIControlStateHighlighted);
    button->setBackgroundImage_forState(normal, UIControlStateNormal);
    button->setBackgroundImage_forState(pressed, UIControlStateSelected);
    // The disabled title colour is checked below as red = 1 and green = 0.
    button->setTitleColor_forState(UIColor::redColor(), UIControlStateDisabled);

    struct Case {
        bool highlighted, selected, enabled;
        std::string title;
        std::shared_ptr<UIImage> background;
        bool redTitle;
    } cases[] = {
        {false, false, true, "Save", normal, false},
        {true, false, true, "Saving", normal, false},
        {false, true, true, "Save", pressed, false},
        {true, true, true, "Save", normal, false}, // a combined state without values shows normal
        {false, false, false, "Save", normal, true},
    };
    // Highlighted, selected and enabled are all set on every pass, so each case is independent of
    // the one before it.
    for (const auto& c : cases) {
        button->setHighlighted(c.highlighted);
        button->setSelected(c.selected);
        button->setEnabled(c.enabled);
        SCOPED_TRACE(c.title + (c.selected ? " selected" : "") + (c.enabled ? "" : " disabled"));
        EXPECT_EQ(button->currentTitle(), c.title);
        EXPECT_EQ(button->currentBackgroundImage(), c.background);
        EXPECT_EQ(button->currentTitleColor()->red() == 1 && button->currentTitleColor()->green() == 0, c.redTitle);
        // Layout copies the current title into the title label, so the label is checked only after
        // it.
        button->layoutIfNeeded();
        EXPECT_EQ(button->titleLabel()->text(), c.title);
    }
}

// After sizeToFit the bar style must give a height of 30. The frame keeps that size while moving
// to y = 100, so y = 115 is the control's middle.
TEST_F(Controls, SegmentedControlReportsValueChangedOnlyForANewSegment) {
    auto segments = std::make_shared<UISegmentedControl>(std::vector<std::string>{"Landmark", "Animal", "Humor", "Occasions"});
    segments->setSegmentedControlStyle(UISegmentedControlStyleBar);
    segments->sizeToFit();
    segments->setSelectedSegmentIndex(0);
    segments->setFrame({{0, 100}, segments->frame().size});
    segments->addTarget_action_forControlEvents(target, &Target::changed, UIControlEventValueChanged);
    screen->view()->addSubview(segments);
    EXPECT_EQ(segments->frame().size.height, 30);
    // The four segments share the width equally. w*2.5 is the middle of the third segment, index
    // 2.
    CGFloat w = segments->frame().size.width / 4;
    auto& ui = host.driver();

    ui.tapAt({w * 2.5, 115});
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    EXPECT_EQ(target->calls, std::vector<std::string>{"changed"});
    ui.tapAt({w * 2.5, 115});
    EXPECT_EQ(target->calls.size(), 1u) << "the same segment again changes nothing";
    segments->setSelectedSegmentIndex(3);
    EXPECT_EQ(target->calls.size(), 1u) << "setting the index in code fires nothing";
    // An index past the last segment (there are 4, index 9 given) leaves no segment selected
    // rather than keeping the old one.
    segments->setSelectedSegmentIndex(9);
    EXPECT_EQ(segments->selectedSegmentIndex(), UISegmentedControlNoSegment);
}

// The flexible space comes first, so cut and blend are pushed to the right end of the 320-wide
// toolbar.
TEST_F(Controls, BarButtonsFireWhenEnabledAndDisabledOnesDoNothing) {
    auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, 524, 320, 44));
    auto cut = UIBarButtonItem::itemWithTitle("Cut");
    auto blend = UIBarButtonItem::itemWithTitle("Blend");
    cut->setTag(3);
    cut->setTarget_action(target, &Target::up);
    blend->setTarget_action(target, &Target::plain);
    toolbar->setItems({UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFlexibleSpace), cut, blend});
    screen->view()->addSubview(toolbar);
    // The outlet name lets the driver find cut by "cutImageButton"; blend is found by its title
    // "Blend".
    screen->registerOutlet("cutImageButton", cut);
    auto& ui = host.driver();

    ui.tap("cutImageButton");
    EXPECT_EQ(target->calls, std::vector<std::string>{"up"});
    EXPECT_EQ(target->lastSender, cut);
    ui.tap("Blend");
    EXPECT_EQ(target->calls, (std::vector<std::string>{"up", "plain"}));

    // Once cut is disabled, neither a lookup by outlet name nor tapBarButton fires it, so the call
    // count stays at 2.
    cut->setEnabled(false);
    ui.tap("cutImageButton");
    ui.tapBarButton(cut);
    EXPECT_EQ(target->calls.size(), 2u);
    EXPECT_TRUE(screen->touches.empty()) << "the bar keeps touches that land on it";

    // Items lie left to right; the flexible space takes what the others leave.
    toolbar->layoutIfNeeded();
    CGRect cutFrame = cut->itemView()->frame(), blendFrame = blend->itemView()->frame();
    EXPECT_EQ(CGRectGetMaxX(cutFrame), blendFrame.origin.x);
    EXPECT_EQ(CGRectGetMaxX(blendFrame), 320);
}

// Each failed lookup throws NSException: a name that matches nothing, an outlet whose view is
// hidden, and an alert answer when no alert is showing.
TEST_F(Controls, LookupsThatFindNothingSaySo) {
    auto& ui = host.driver();
    EXPECT_THROW(ui.tap("noSuchButton"), NSException);
    auto hidden = std::make_shared<UIButton>(CGRectMake(0, 0, 10, 10));
    hidden->setHidden(true);
    screen->view()->addSubview(hidden);
    screen->registerOutlet("hidden", hidden);
    EXPECT_THROW(ui.tap("hidden"), NSException);
    EXPECT_THROW(ui.answerAlert(0), NSException);
}


// ---- sliders and action sheets ----

TEST_F(Controls, SliderKeepsItsValueInRangeAndFollowsADrag) {
    // The min and max are set after construction, and the value reads 10, the new minimum. The
    // sets of 25 and -3 that follow are clamped to 20 and 10.
    auto slider = std::make_shared<UISlider>(CGRectMake(20, 100, 228, 30)); // 200 points of track
    slider->setMinimumValue(10);
    slider->setMaximumValue(20);
    EXPECT_EQ(slider->value(), 10);
    slider->setValue(25);
    EXPECT_EQ(slider->value(), 20);
    slider->setValue(-3);
    EXPECT_EQ(slider->value(), 10);
    int changes = 0;
    slider->addHandler_forControlEvents([&](const std::shared_ptr<NSObject>&) { ++changes; }, UIControlEventValueChanged);
    screen->view()->addSubview(slider);

    // The drag starts at x = 34, where the value is the minimum. Moving 100 of the 200 track
    // points gives 10 + (100/200)*10 = 15. Each of the 4 drag steps reports a value change.
    host.driver().drag(CGPointMake(34, 115), CGPointMake(134, 115), 4); // from the start to the middle
    EXPECT_FLOAT_EQ(slider->value(), 15);
    EXPECT_EQ(changes, 4);
    // Dragging past the track's end clamps the value to the maximum of 20.
    host.driver().drag(CGPointMake(134, 115), CGPointMake(400, 115), 2); // beyond the end
    EXPECT_FLOAT_EQ(slider->value(), 20);
}

// Records each button index the sheet reports, in order.
struct Answers : UIActionSheetDelegate {
    std::vector<int32_t> indexes;
    void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>&, int32_t index) override {
        indexes.push_back(index);
    }
};

// The sheet has two other buttons plus a cancel button: 3 in all, with cancel last at index 2. The
// cancel button sits below the others.
TEST_F(Controls, SheetReportsTheTappedButtonAndGoesAway) {
    auto answers = std::make_shared<Answers>();
    auto sheet = std::make_shared<UIActionSheet>("Share the picture", answers, "Cancel",
                                                 std::vector<std::string>{"Mail", "Album"});
    EXPECT_EQ(sheet->numberOfButtons(), 3);
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    sheet->showFromBarButtonItem_animated(nullptr, true);
    ASSERT_TRUE(sheet->isVisible());
    ASSERT_EQ(sheet->buttons().size(), 3u);
    EXPECT_EQ(sheet->buttons()[2]->currentTitle(), "Cancel");
    EXPECT_LT(sheet->buttons()[0]->frame().origin.y, sheet->buttons()[2]->frame().origin.y);
    // A screenshot is written only when the environment variable names a directory; otherwise the
    // step is skipped.
    if (const char* dir = std::getenv("PELLORA_SCREENSHOT_DIR")) host.driver().screenshot(std::string(dir) + "/sheet.png");

    host.driver().tapAt(CGPointMake(160, 100)); // beside the buttons: nothing
    EXPECT_TRUE(sheet->isVisible());
    // Tapping the button at index 1 reports 1 to the delegate and hides the sheet.
    host.driver().tapView(sheet->buttons()[1]);
    EXPECT_EQ(answers->indexes, std::vector<int32_t>{1});
    EXPECT_FALSE(sheet->isVisible());

    sheet->showFromBarButtonItem_animated(nullptr, true);
    // Dismissing in code with index -1 hides the sheet without telling the delegate.
    sheet->dismissWithClickedButtonIndex_animated(-1, true);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(answers->indexes.size(), 1u); // a dismissal tells nobody
    EXPECT_TRUE(screen->touches.empty());    // nothing reached the screen under the sheet
}

} // namespace
