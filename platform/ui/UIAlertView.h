#pragma once
// Alerts: a title, a message and buttons, shown modally over the key window. The cancel button
// (when given) has index 0 and the others follow in order. A tap on a button reports its index
// to the delegate and takes the alert away; while an alert shows, nothing else takes touches.
// A second alert shown over a first one covers it until it is answered.
#include "platform/ui/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UIAlertView;
class UIButton;
class UIColor;

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView, int32_t buttonIndex) = 0;
};

// Touches outside the box go nowhere.
class UIAlertView : public UITouchSwallowingView {
public:
    // The delegate is held weakly; empty titles mean none.
    UIAlertView(std::string title, std::string message, const std::shared_ptr<UIAlertViewDelegate>& delegate,
                std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& delegate) { delegate_ = delegate; }

    int32_t addButtonWithTitle(const std::string& title);
    int32_t numberOfButtons() const { return static_cast<int32_t>(buttonTitles_.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(int32_t index) const;
    int32_t cancelButtonIndex() const { return cancelButtonIndex_; }

    // Shows the alert over the key window; asked for before there is one, it waits and shows as
    // soon as a window becomes key. The box always fits the screen: a title or message too long
    // for it is cut with "…".
    void show();
    // For the platform: a window became key / the application was reset.
    static void showWaitingAlerts();
    static void dropWaitingAlerts();
    bool isVisible() const;
    // Takes the alert away without telling the delegate (only a person's tap on a button does).
    void dismissWithClickedButtonIndex_animated(int32_t buttonIndex, bool animated);

    // The button controls, in index order, once the alert is shown.
    std::vector<std::shared_ptr<UIButton>> buttons() const;

    // An alert's background colour is its box's: the view itself covers the whole window, which
    // stays dimmed around the box. Nil gives the standard near-white box.
    void setBackgroundColor(std::shared_ptr<UIColor> color) override { boxColor_ = std::move(color); }
    const std::shared_ptr<UIColor>& boxColor() const { return boxColor_; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

    // The alert box in the alert's (the window's) coordinates.
    CGRect boxFrame() const { return box_; }

private:
    void buildButtons();
    void buttonTapped(int32_t index);

    std::string title_, message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int32_t cancelButtonIndex_ = -1;
    std::vector<std::shared_ptr<UIButton>> buttons_;
    CGRect box_{};
    CGRect titleRect_{}, messageRect_{};
    bool shown_ = false;
    std::shared_ptr<UIColor> boxColor_;
};
