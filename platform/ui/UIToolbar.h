#pragma once
// Bars: the toolbar (a row of items) and the navigation bar (back button, title or title view,
// left and right items). Bars take the touches that land on them between items, so a tap on a
// bar never reaches the screen behind it.
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIView.h"

#include <map>
#include <vector>

class UIImage;
class UINavigationController;

enum UIToolbarPosition : int32_t {
    UIToolbarPositionAny = 0,
    UIToolbarPositionBottom = 1,
    UIToolbarPositionTop = 2,
};

enum UIBarStyle : int32_t { UIBarStyleDefault = 0, UIBarStyleBlack = 1 };

// Items are laid out left to right with no margins: each takes its width (set, or sized from
// its title or picture), fixed spaces theirs, and flexible spaces share what is left.
class UIToolbar : public UITouchSwallowingView {
public:
    UIToolbar();
    explicit UIToolbar(CGRect frame);

    const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items);
    void setItems_animated(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool animated) {
        (void)animated;
        setItems(std::move(items));
    }

    // A toolbar counts as being at the bottom, so its picture is the one set for the bottom
    // position, else the one for any position.
    void setBackgroundImage_forToolbarPosition_barMetrics(std::shared_ptr<UIImage> image, UIToolbarPosition position,
                                                          UIBarMetrics metrics);
    std::shared_ptr<UIImage> backgroundImageForToolbarPosition_barMetrics(UIToolbarPosition position,
                                                                         UIBarMetrics metrics) const;
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style) { barStyle_ = style; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

protected:
    bool needsLayoutEveryPass() const override { return true; }

private:
    std::vector<std::shared_ptr<UIBarButtonItem>> items_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
    std::map<std::pair<UIToolbarPosition, UIBarMetrics>, std::shared_ptr<UIImage>> backgrounds_;
    UIBarStyle barStyle_ = UIBarStyleDefault;
};

class UINavigationItem : public NSObject {
public:
    UINavigationItem() = default;
    explicit UINavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }
    // Shown in place of the title: centred in the bar at its own size when that clears the
    // side items, else moved (and if need be narrowed) into the room between them.
    const std::shared_ptr<UIView>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<UIView> view) { titleView_ = std::move(view); }
    const std::shared_ptr<UIBarButtonItem>& leftBarButtonItem() const { return left_; }
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { left_ = std::move(item); }
    const std::shared_ptr<UIBarButtonItem>& rightBarButtonItem() const { return right_; }
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { right_ = std::move(item); }
    // The item that stands for this screen in the next screen's back button.
    const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item) { back_ = std::move(item); }
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides) { hidesBackButton_ = hides; }

    std::string description() const override { return "<UINavigationItem '" + title_ + "'>"; }

private:
    std::string title_;
    std::shared_ptr<UIView> titleView_;
    std::shared_ptr<UIBarButtonItem> left_, right_, back_;
    bool hidesBackButton_ = false;
};

// 44 points high. The back button reads the previous item's back item title, else its title,
// else "Back", and pops the navigation controller.
class UINavigationBar : public UITouchSwallowingView {
public:
    UINavigationBar();
    explicit UINavigationBar(CGRect frame);

    const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return items_; }
    std::shared_ptr<UINavigationItem> topItem() const { return items_.empty() ? nullptr : items_.back(); }
    std::shared_ptr<UINavigationItem> backItem() const {
        return items_.size() < 2 ? nullptr : items_[items_.size() - 2];
    }
    void pushNavigationItem(std::shared_ptr<UINavigationItem> item);
    void popNavigationItem();
    void setItems(std::vector<std::shared_ptr<UINavigationItem>> items);

    void setBackgroundImage_forBarMetrics(std::shared_ptr<UIImage> image, UIBarMetrics metrics);
    std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style) { barStyle_ = style; }

    // The back button's control while one shows, for drivers.
    std::shared_ptr<UIControl> backButtonView() const;

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;
    std::string description() const override { return "<UINavigationBar>"; }

protected:
    bool needsLayoutEveryPass() const override { return true; }

private:
    friend class UINavigationController;
    std::vector<std::shared_ptr<UINavigationItem>> items_;
    std::map<UIBarMetrics, std::shared_ptr<UIImage>> backgrounds_;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    std::weak_ptr<UINavigationController> navigationController_;
    std::shared_ptr<UIBarButtonItem> backButtonItem_;
    std::vector<std::shared_ptr<UIView>> shownViews_;
    std::weak_ptr<UIControl> backButtonView_;
    // The title view the bar last placed, its own size and the size the bar gave it.
    std::weak_ptr<UIView> sizedTitleView_;
    CGSize titleViewSize_{};
    CGSize titleViewGiven_{};
};
