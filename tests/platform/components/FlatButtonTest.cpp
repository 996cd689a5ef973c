// The flat depth button: its face over its side, lowered while pressed, and where its colours
// come from.
#include "platform/components/UIFlatButton.h"
#include "platform/foundation/ProcessState.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UILabel.h"

#include <gtest/gtest.h>

namespace {

// A 200 x 48 button with depth 6 has a face 48 - 6 = 42 high. The face sits at y 0 while the
// button is up. While it is highlighted, the face moves down by the whole depth to y 6 and keeps
// its height of 42.
TEST(FlatButton, TheFaceIsRaisedByTheDepthAndLoweredWhilePressed) {
    auto button = std::make_shared<UIFlatButton>(CGRectMake(60, 80, 200, 48));
    button->setDepth(6);
    button->setTitle_forState("Save", UIControlStateNormal);
    button->layoutIfNeeded();
    EXPECT_EQ(button->faceRect(), CGRectMake(0, 0, 200, 42));
    // The title's height with the face up, kept so the check below can see it move by the same 6
    // points.
    const CGFloat titleUp = button->titleLabel()->frame().origin.y;

    button->setHighlighted(true);
    button->layoutIfNeeded();
    EXPECT_EQ(button->faceRect(), CGRectMake(0, 6, 200, 42));
    EXPECT_EQ(button->titleLabel()->frame().origin.y, titleUp + 6) << "the title goes down with the face";

    button->setHighlighted(false);
    // A depth of 100 on a 48-high button would give a face height of 48 - 100 = -52, which is
    // expected to stop at zero. A negative depth is expected to read back as 0.
    button->setDepth(100); // deeper than the button: no face height below zero
    EXPECT_EQ(button->faceRect().size.height, 0);
    button->setDepth(-3);
    EXPECT_EQ(button->depth(), 0);
}

TEST(FlatButton, ColoursComeFromTheStateThenTheAppearanceThenAllStates) {
    auto red = UIColor::redColor(), green = UIColor::greenColor(), blue = UIColor::blueColor(),
         grey = UIColor::grayColor();
    // These are set on the shared appearance, before the button is made, and they reach the button
    // below.
    UIFlatButton::appearance().setFaceColor_forState(grey, UIControlStateDisabled);
    UIFlatButton::appearance().setSideColor_forState(grey, UIControlStateDisabled);
    auto button = std::make_shared<UIFlatButton>(CGRectMake(0, 0, 100, 40));
    // Colours set without a state are the all-states colours. They are used where neither the
    // button nor the appearance has a colour for the state.
    button->setFaceColor(red);
    button->setSideColor(green);
    button->setFaceColor_forState(blue, UIControlStateHighlighted);

    struct Case {
        UIControlState state;
        std::shared_ptr<UIColor> face, side;
    };
    // Selected has no colour of its own and none from the appearance, so like Normal it falls back
    // to red and green.
    const Case cases[] = {
        {UIControlStateNormal, red, green},
        {UIControlStateHighlighted, blue, green},  // the button's own state colour
        {UIControlStateDisabled, grey, grey},      // the appearance's, over the all-states colour
        {UIControlStateSelected, red, green},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(button->faceColorForState(c.state), c.face) << c.state;
        EXPECT_EQ(button->sideColorForState(c.state), c.side) << c.state;
    }
    button->setFaceColor_forState(green, UIControlStateDisabled);
    EXPECT_EQ(button->faceColorForState(UIControlStateDisabled), green) << "the button's own state colour wins";

    // The appearance outlives any one button, so it is emptied here and the next button starts
    // with nothing set.
    ProcessStateReset(); // a new run: the appearance is empty again
    auto plain = std::make_shared<UIFlatButton>(CGRectMake(0, 0, 100, 40));
    // Only checks that some colour comes back, not which one.
    EXPECT_TRUE(plain->faceColorForState(UIControlStateDisabled)) << "a default when nothing is set";
}

} // namespace
