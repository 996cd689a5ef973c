/*
 * Implements a control with one equal-width segment per title. sizeThatFits sizes it from the
 * widest title. A tap ending inside selects the segment under it and sends
 * UIControlEventValueChanged. drawRect paints the outline, fills the selected segment and centres
 * each title. selected_ holds the chosen index or UISegmentedControlNoSegment.
 */
#include "platform/ui/UISegmentedControl.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIStringDrawing.h"

#include <algorithm>
#include <cmath>

namespace {

UITextStyle segmentStyle(bool selected) {
    UITextStyle s;
    s.font = UIFont::systemFontOfSize(13);
    s.alignment = NSTextAlignmentCenter;
    // Selected titles are white on the filled segment; the others use the same blue as the
    // outline.
    s.color = selected ? UIColor::whiteColor() : UIColor::colorWithRed_green_blue_alpha(0, 122 / 255.0, 1, 1);
    return s;
}

} // namespace

UISegmentedControl::UISegmentedControl(std::vector<std::string> items)
    : UIControl(CGRectZero), items_(std::move(items)) {
    sizeToFit();
}

std::string UISegmentedControl::titleForSegmentAtIndex(int32_t index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    return items_[static_cast<size_t>(index)];
}

void UISegmentedControl::setSelectedSegmentIndex(int32_t index) {
    // An out-of-range index, for example 5 with 3 segments, clears the selection instead of being
    // clamped.
    selected_ = index >= 0 && index < numberOfSegments() ? index : UISegmentedControlNoSegment;
}

int32_t UISegmentedControl::segmentAtPoint(CGPoint point) const {
    CGRect b = bounds();
    if (items_.empty() || !CGRectContainsPoint(b, point)) return -1;
    CGFloat w = b.size.width / static_cast<CGFloat>(items_.size());
    // Worked example: bounds 300 wide with 3 items gives w = 100, and x = 250 gives 2.5, truncated
    // to segment 2.
    return std::clamp(static_cast<int32_t>((point.x - b.origin.x) / w), 0, numberOfSegments() - 1);
}

CGSize UISegmentedControl::sizeThatFits(CGSize) const {
    // Segments share the width equally, each wide enough for the widest title.
    CGFloat widest = 0;
    for (auto& title : items_) widest = std::max(widest, UITextMeasure(title, segmentStyle(false), 0).width);
    CGFloat height = style_ == UISegmentedControlStyleBar ? 30 : 44;
    // Each segment gets 20 points of padding. A widest title of 40 with 3 items gives 180 wide.
    // The Bar style is 30 tall, the others 44.
    return {std::ceil((widest + 20) * static_cast<CGFloat>(items_.size())), height};
}

void UISegmentedControl::didEndTrackingInside(CGPoint location) {
    int32_t index = segmentAtPoint(location);
    // Tapping the already selected segment, or ending outside the control, sends no event.
    if (index < 0 || index == selected_) return;
    selected_ = index;
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISegmentedControl::drawRect(CGRect) {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c || items_.empty()) return;
    // Inset by half a point so the 1-point stroke lies fully inside the bounds.
    CGRect b = CGRectInset(bounds(), 0.5, 0.5);
    CGFloat w = b.size.width / static_cast<CGFloat>(items_.size());
    CGContextSetRGBStrokeColor(c, 0, 122 / 255.0, 1, 1);
    CGContextSetLineWidth(c, 1);
    // A translucent white background is painted first; the selected segment is then overdrawn in
    // blue before its outline and title.
    CGContextSetRGBFillColor(c, 1, 1, 1, 0.9);
    CGContextFillRect(c, b);
    for (int32_t i = 0; i < numberOfSegments(); ++i) {
        CGRect seg{{b.origin.x + w * i, b.origin.y}, {w, b.size.height}};
        if (i == selected_) {
            CGContextSetRGBFillColor(c, 0, 122 / 255.0, 1, 1);
            CGContextFillRect(c, seg);
        }
        CGContextStrokeRect(c, seg);
        UITextStyle style = segmentStyle(i == selected_);
        CGSize size = UITextMeasure(items_[static_cast<size_t>(i)], style, w);
        UITextDraw(c, items_[static_cast<size_t>(i)],
                   {{seg.origin.x, seg.origin.y + std::floor((seg.size.height - size.height) / 2)}, {w, size.height}},
                   style);
    }
}

std::string UISegmentedControl::description() const {
    return NSStringWithFormat("<UISegmentedControl %d segments, selected %d>", numberOfSegments(), selected_);
}
