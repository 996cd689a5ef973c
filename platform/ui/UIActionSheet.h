#pragma once
// Action sheets: a title and a column of buttons rising from the bottom of the key window over a
// dimmed screen. A tap on a button reports its index (in the order the titles were given, the
// cancel button last when there is one) to the delegate and takes the sheet away; a tap beside
// the buttons does nothing. Main thread only.
#include "platform/ui/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UIActionSheet;
class UIBarButtonItem;
class UIButton;

class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheet_clickedButtonAtIndex(const std::shared_ptr<UIActionSheet>& actionSheet,
                                                  int32_t buttonIndex) = 0;
};

class UIActionSheet : public UITouchSwallowingView {
public:
    // The delegate is held weakly; an empty cancel title means no cancel button.
    UIActionSheet(std::string title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
                  std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles);

    const std::string& title() const { return title_; }
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIActionSheetDelegate>& delegate) { delegate_ = delegate; }
    int32_t numberOfButtons() const { return static_cast<int32_t>(buttonTitles_.size()); }
    int32_t cancelButtonIndex() const { return cancelButtonIndex_; }

    // A phone shows the sheet from the bottom whatever item it comes from; the item is kept.
    void showFromBarButtonItem_animated(const std::shared_ptr<UIBarButtonItem>& item, bool animated);
    bool isVisible() const { return static_cast<bool>(superview()); }
    // Takes the sheet away without telling the delegate (-1: no button).
    void dismissWithClickedButtonIndex_animated(int32_t buttonIndex, bool animated);

    // The button controls, in index order, while the sheet shows.
    const std::vector<std::shared_ptr<UIButton>>& buttons() const { return buttons_; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    std::string description() const override { return "<UIActionSheet \"" + title_ + "\">"; }

private:
    void buttonTapped(int32_t index);

    std::string title_;
    std::weak_ptr<UIActionSheetDelegate> delegate_;
    std::vector<std::string> buttonTitles_;
    int32_t cancelButtonIndex_ = -1;
    std::vector<std::shared_ptr<UIButton>> buttons_;
    CGRect titleRect_{}; // from the last layout
    std::weak_ptr<UIBarButtonItem> shownFrom_;
};
