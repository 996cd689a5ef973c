#pragma once
// A slider: a value between a minimum and a maximum, shown as a track with a round thumb; a drag
// along the track changes the value and fires value changed (4096).
#include "platform/ui/UIControl.h"

class UISlider : public UIControl {
public:
    using UIControl::UIControl;

    float value() const { return value_; }
    // Kept within minimum and maximum.
    void setValue_animated(float value, bool animated);
    void setValue(float value) { setValue_animated(value, false); }
    float minimumValue() const { return minimumValue_; }
    void setMinimumValue(float value);
    float maximumValue() const { return maximumValue_; }
    void setMaximumValue(float value);

    void touchesBegan_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void touchesMoved_withEvent(const UITouchSet& touches, const std::shared_ptr<UIEvent>& event) override;
    void drawRect(CGRect rect) override;
    std::string description() const override { return "<UISlider>"; }

private:
    void follow(const UITouchSet& touches);

    float value_ = 0, minimumValue_ = 0, maximumValue_ = 1;
};
