#pragma once
// A row of segments with one selected; lifting a finger on another segment selects it and
// fires value changed (4096). Setting the index in code fires nothing.
#include "platform/ui/UIControl.h"

#include <string>
#include <vector>

enum UISegmentedControlStyle : int32_t {
    UISegmentedControlStylePlain = 0,
    UISegmentedControlStyleBordered = 1,
    UISegmentedControlStyleBar = 2, // 30 points high
};

inline constexpr int32_t UISegmentedControlNoSegment = -1;

class UISegmentedControl : public UIControl {
public:
    explicit UISegmentedControl(std::vector<std::string> items);

    int32_t numberOfSegments() const { return static_cast<int32_t>(items_.size()); }
    std::string titleForSegmentAtIndex(int32_t index) const;
    int32_t selectedSegmentIndex() const { return selected_; }
    // Out of range selects none.
    void setSelectedSegmentIndex(int32_t index);
    UISegmentedControlStyle segmentedControlStyle() const { return style_; }
    void setSegmentedControlStyle(UISegmentedControlStyle style) { style_ = style; }
    // The segment under a point of the control, or -1.
    int32_t segmentAtPoint(CGPoint point) const;

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

protected:
    void didEndTrackingInside(CGPoint location) override;

private:
    std::vector<std::string> items_;
    int32_t selected_ = UISegmentedControlNoSegment;
    UISegmentedControlStyle style_ = UISegmentedControlStylePlain;
};
