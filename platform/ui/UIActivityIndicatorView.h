#pragma once
// A spinning wheel of twelve spokes that turns once a second on the run loop's clock while it
// is animating. Hidden when stopped, unless told otherwise.
#include "platform/ui/UIView.h"

class UIColor;

enum UIActivityIndicatorViewStyle : int32_t {
    UIActivityIndicatorViewStyleWhiteLarge = 0, // 37 points
    UIActivityIndicatorViewStyleWhite = 1,      // 20 points
    UIActivityIndicatorViewStyleGray = 2,       // 20 points
};

class UIActivityIndicatorView : public UIView {
public:
    explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style);

    UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);
    std::shared_ptr<UIColor> color() const;
    void setColor(std::shared_ptr<UIColor> color) { color_ = std::move(color); }

    void drawRect(CGRect rect) override;
    std::string description() const override { return "<UIActivityIndicatorView>"; }

private:
    UIActivityIndicatorViewStyle style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    double startTime_ = 0;
    std::shared_ptr<UIColor> color_;
};
