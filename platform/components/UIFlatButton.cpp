/*
 * Works out face and side colours through a four-step lookup and draws the button as two rounded
 * rectangles, the side first and the face over it, before UIButton's own drawing. The face
 * rectangle is also the content rectangle, so the title and picture move down with the face while
 * the button is pressed.
 */
#include "platform/components/UIFlatButton.h"

#include "platform/foundation/NSLog.h"
#include "platform/foundation/ProcessState.h"
#include "platform/graphics/UIColor.h"
#include "platform/ui/UIBezierPath.h"

#include <algorithm>

namespace {

// The colour stored for exactly this state, or nullptr when the table has none.
template <class Table>
std::shared_ptr<UIColor> find(const Table& table, UIControlState state) {
    auto it = table.find(state);
    return it != table.end() ? it->second : nullptr;
}

} // namespace

std::shared_ptr<UIColor> UIFlatButtonAppearance::faceColorForState(UIControlState state) const {
    return find(face_, state);
}
std::shared_ptr<UIColor> UIFlatButtonAppearance::sideColorForState(UIControlState state) const {
    return find(side_, state);
}
void UIFlatButtonAppearance::reset() {
    face_.clear();
    side_.clear();
}

UIFlatButtonAppearance& UIFlatButton::appearance() {
    // Made on the first call; the hook registered here empties both tables on a process-state
    // reset while the same object stays in use.
    static UIFlatButtonAppearance* shared = [] { // lives until the process ends
        auto* made = new UIFlatButtonAppearance();
        ProcessStateAddReset([made] { made->reset(); });
        return made;
    }();
    return *shared;
}

UIFlatButton::UIFlatButton() : UIFlatButton(CGRectZero) {}
UIFlatButton::UIFlatButton(CGRect frame) : UIButton(frame) {}

std::shared_ptr<UIColor> UIFlatButton::faceColorForState(UIControlState state) const {
    // Each step passes on a null result, so a per-state entry set to nullptr falls through to the
    // next step as if it were unset.
    if (auto color = find(faces_, state)) return color;
    if (auto color = appearance().faceColorForState(state)) return color;
    if (faceColor_) return faceColor_;
    return UIColor::colorWithRed_green_blue_alpha(0.20, 0.60, 0.86, 1);
}

std::shared_ptr<UIColor> UIFlatButton::sideColorForState(UIControlState state) const {
    if (auto color = find(sides_, state)) return color;
    if (auto color = appearance().sideColorForState(state)) return color;
    if (sideColor_) return sideColor_;
    return UIColor::colorWithRed_green_blue_alpha(0.16, 0.50, 0.73, 1);
}

CGRect UIFlatButton::faceRect() const {
    CGRect b = bounds();
    // The depth is cut to the height: bounds 200x48 with depth 6 give a 200x42 face at y 0, or at
    // y 6 while highlighted; a depth over 48 leaves a face of height 0.
    const CGFloat depth = std::min(depth_, b.size.height);
    b.size.height -= depth;
    if (isHighlighted()) b.origin.y += depth;
    return b;
}

void UIFlatButton::setHighlighted(bool highlighted) {
    UIButton::setHighlighted(highlighted);
    setNeedsLayout(); // the title goes down and up with the face
}

void UIFlatButton::drawRect(CGRect rect) {
    const UIControlState now = state();
    const CGRect face = faceRect();
    // The side shows below the face as much as the face is raised; pressed, the face covers it.
    CGRect side = face;
    // The side is the face's size pinned to the bottom: with the face raised at 0..42 in a 48-high
    // button, the side spans 6..48, so 6 points of it show; pressed, the face at 6..48 covers it
    // exactly.
    side.origin.y = bounds().origin.y + bounds().size.height - face.size.height;
    sideColorForState(now)->setFill();
    UIBezierPath::bezierPathWithRoundedRect_cornerRadius(side, cornerRadius_)->fill();
    faceColorForState(now)->setFill();
    UIBezierPath::bezierPathWithRoundedRect_cornerRadius(face, cornerRadius_)->fill();
    UIButton::drawRect(rect);
}

std::string UIFlatButton::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<UIFlatButton frame = (%g %g; %g %g) depth = %g title = '%s'%s>", f.origin.x,
                              f.origin.y, f.size.width, f.size.height, depth_, currentTitle().c_str(),
                              isEnabled() ? "" : " disabled");
}

CGRect UIFlatButton::contentRect() const { return faceRect(); }
