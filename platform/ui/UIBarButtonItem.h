#pragma once
// Items of toolbars and navigation bars: a title or picture, enabled state, tag, and what a tap
// does (an action on a target, and/or a storyboard segue of a screen). The bar shows each item
// through a small control of its own; a disabled item's control takes no touches.
#include "platform/foundation/NSObject.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UITargetAction.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class UIImage;
class UIViewController;

enum UIBarMetrics : int32_t { UIBarMetricsDefault = 0, UIBarMetricsLandscapePhone = 1 };

class UIBarItem : public NSObject {
public:
    const std::string& title() const { return title_; }
    virtual void setTitle(const std::string& title) { title_ = title; }
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    int32_t tag() const { return tag_; }
    void setTag(int32_t tag) { tag_ = tag; }

private:
    std::string title_;
    std::shared_ptr<UIImage> image_;
    bool enabled_ = true;
    int32_t tag_ = 0;
};

// Only kept (a screen clears its tab bar item); no tab bar exists here.
class UITabBarItem : public UIBarItem {
public:
    std::string description() const override { return "<UITabBarItem>"; }
};

enum UIBarButtonItemStyle : int32_t {
    UIBarButtonItemStylePlain = 0,
    UIBarButtonItemStyleBordered = 1,
    UIBarButtonItemStyleDone = 2,
};

enum UIBarButtonSystemItem : int32_t {
    UIBarButtonSystemItemFlexibleSpace = 5,
    UIBarButtonSystemItemFixedSpace = 6,
};

class UIBarButtonItem : public UIBarItem {
public:
    UIBarButtonItem() = default;

    static std::shared_ptr<UIBarButtonItem> itemWithTitle(const std::string& title,
                                                          UIBarButtonItemStyle style = UIBarButtonItemStylePlain);
    static std::shared_ptr<UIBarButtonItem> itemWithImage(std::shared_ptr<UIImage> image,
                                                          UIBarButtonItemStyle style = UIBarButtonItemStylePlain);
    // Flexible spaces share the room left over; fixed spaces take their width.
    static std::shared_ptr<UIBarButtonItem> itemWithBarButtonSystemItem(UIBarButtonSystemItem systemItem);
    // An item that shows the given view (its size kept, centred in its slot).
    static std::shared_ptr<UIBarButtonItem> itemWithCustomView(std::shared_ptr<UIView> view);

    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style) { style_ = style; }
    bool isSpace() const { return isSpace_; }
    bool isFlexibleSpace() const { return isSpace_ && systemItem_ == UIBarButtonSystemItemFlexibleSpace; }
    // Width of the item's slot in its bar; 0 lets the item size itself from title or picture.
    CGFloat width() const { return width_; }
    void setWidth(CGFloat width) { width_ = width; }
    const std::shared_ptr<UIView>& customView() const { return customView_; }

    // setTarget_action(this, &Screen::graphcut) — the action gets the item as sender.
    template <class T, class F>
    void setTarget_action(T* target, F action) {
        action_ = UITargetAction::make(target, action);
    }
    template <class T, class F>
    void setTarget_action(const std::shared_ptr<T>& target, F action) {
        action_ = UITargetAction::make(target.get(), action);
    }
    void setHandler(UIActionHandler handler) { action_ = UITargetAction::handler(std::move(handler)); }
    std::shared_ptr<NSObject> target() const { return action_.target(); }
    // A storyboard segue that a tap performs from the given screen, with the item as sender.
    void setSegue(const std::shared_ptr<UIViewController>& source, const std::string& identifier);
    const std::string& segueIdentifier() const { return segueIdentifier_; }

    // What a tap on an enabled item does: the action, then the segue.
    void performTap();

    void setBackgroundImage_forState_barMetrics(std::shared_ptr<UIImage> image, UIControlState state,
                                                UIBarMetrics metrics);
    std::shared_ptr<UIImage> backgroundImageForState_barMetrics(UIControlState state, UIBarMetrics metrics) const;
    // Used only when the item serves as a back button.
    void setBackButtonBackgroundImage_forState_barMetrics(std::shared_ptr<UIImage> image, UIControlState state,
                                                          UIBarMetrics metrics);
    std::shared_ptr<UIImage> backButtonBackgroundImageForState_barMetrics(UIControlState state,
                                                                          UIBarMetrics metrics) const;

    // The control that shows this item in its bar, while it is in one.
    std::shared_ptr<UIControl> itemView() const { return itemView_.lock(); }
    // The width the item asks for in a bar (spaces: 0).
    CGFloat preferredWidth() const;

    std::string description() const override;

private:
    friend class UIBarButtonItemView;
    friend class UIToolbar;
    friend class UINavigationBar;

    using StateKey = std::pair<UIControlState, UIBarMetrics>;
    static std::shared_ptr<UIImage> lookup(const std::map<StateKey, std::shared_ptr<UIImage>>& table,
                                           UIControlState state, UIBarMetrics metrics);

    UIBarButtonItemStyle style_ = UIBarButtonItemStylePlain;
    bool isSpace_ = false;
    UIBarButtonSystemItem systemItem_ = UIBarButtonSystemItemFixedSpace;
    CGFloat width_ = 0;
    std::shared_ptr<UIView> customView_;
    UITargetAction action_;
    std::weak_ptr<UIViewController> segueSource_;
    std::string segueIdentifier_;
    std::map<StateKey, std::shared_ptr<UIImage>> backgrounds_;
    std::map<StateKey, std::shared_ptr<UIImage>> backButtonBackgrounds_;
    std::weak_ptr<UIControl> itemView_;
};

// The control a bar uses to show one item: background picture for the state, then the picture
// or the title; dimmed while disabled or pressed. A back button draws its own title.
class UIBarButtonItemView : public UIControl {
public:
    UIBarButtonItemView(const std::shared_ptr<UIBarButtonItem>& item, bool backButton);

    std::shared_ptr<UIBarButtonItem> item() const { return item_.lock(); }
    bool isBackButton() const { return backButton_; }
    std::string caption() const;

    bool acceptsTouches() const override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

private:
    std::weak_ptr<UIBarButtonItem> item_;
    bool backButton_;
};
