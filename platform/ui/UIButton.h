#pragma once
// A push button of the custom type: title, title colour, picture and background picture per
// control state (a state without its own value uses the normal state's). The title label and
// image view are subviews laid out centred, picture left of the title.
#include "platform/ui/UIControl.h"

#include <map>
#include <string>

class UIImage;
class UIColor;
class UILabel;
class UIImageView;

enum UIButtonType : int32_t { UIButtonTypeCustom = 0 };

class UIButton : public UIControl {
public:
    static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
    UIButton();
    explicit UIButton(CGRect frame);

    void setTitle_forState(const std::string& title, UIControlState state);
    std::string titleForState(UIControlState state) const;
    void setTitleColor_forState(std::shared_ptr<UIColor> color, UIControlState state);
    // White for the normal state when never set.
    std::shared_ptr<UIColor> titleColorForState(UIControlState state) const;
    void setImage_forState(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> imageForState(UIControlState state) const;
    void setBackgroundImage_forState(std::shared_ptr<UIImage> image, UIControlState state);
    std::shared_ptr<UIImage> backgroundImageForState(UIControlState state) const;

    std::string currentTitle() const { return titleForState(state()); }
    std::shared_ptr<UIColor> currentTitleColor() const { return titleColorForState(state()); }
    std::shared_ptr<UIImage> currentImage() const { return imageForState(state()); }
    std::shared_ptr<UIImage> currentBackgroundImage() const { return backgroundImageForState(state()); }

    // The label that shows the title (its font may be set; text and colour follow the state).
    std::shared_ptr<UILabel> titleLabel();
    std::shared_ptr<UIImageView> imageView();

    // A soft white glow over the centre while the button is highlighted.
    bool showsTouchWhenHighlighted() const { return showsTouchWhenHighlighted_; }
    void setShowsTouchWhenHighlighted(bool shows) { showsTouchWhenHighlighted_ = shows; }

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

protected:
    // Where the background picture, title and picture are laid: the bounds, unless a kind of
    // button draws something of its own around them.
    virtual CGRect contentRect() const { return bounds(); }

private:
    template <class V>
    static V lookup(const std::map<UIControlState, V>& table, UIControlState state);
    void ensureSubviews();

    std::map<UIControlState, std::string> titles_;
    std::map<UIControlState, std::shared_ptr<UIColor>> titleColors_;
    std::map<UIControlState, std::shared_ptr<UIImage>> images_;
    std::map<UIControlState, std::shared_ptr<UIImage>> backgroundImages_;
    std::shared_ptr<UILabel> titleLabel_;
    std::shared_ptr<UIImageView> imageView_;
    bool showsTouchWhenHighlighted_ = false;
};
