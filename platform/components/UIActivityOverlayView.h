#pragma once
// The busy overlay: a dimmed layer over a whole view with a rounded box in the middle holding a
// spinning indicator and a line of text. While it shows it takes every touch on that area and
// passes none on. One overlay exists at a time: showing another first removes the current one
// at once; removal fades the current one out (0.3 s on the run loop's clock) and lets touches
// through from the moment it starts.
#include "platform/ui/UIView.h"

#include <memory>
#include <string>

class UIActivityIndicatorView;
class UILabel;

class UIActivityOverlayView : public UITouchSwallowingView {
public:
    // Covers view (nullptr: nothing is shown) and returns the new current overlay.
    static std::shared_ptr<UIActivityOverlayView> showInView_withText(const std::shared_ptr<UIView>& view,
                                                                      const std::string& text);
    // Takes the current overlay away, wherever it is; nothing happens when there is none.
    static void removeCurrentOverlay(bool animated);
    static std::shared_ptr<UIActivityOverlayView> currentOverlay();

    explicit UIActivityOverlayView(CGRect frame);
    std::string text() const;
    const std::shared_ptr<UIActivityIndicatorView>& activityIndicator() const { return indicator_; }
    const std::shared_ptr<UILabel>& textLabel() const { return label_; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

private:
    CGRect boxRect() const;

    std::shared_ptr<UIActivityIndicatorView> indicator_;
    std::shared_ptr<UILabel> label_;
};
