#pragma once
// A flat button with depth: a face raised over a side by `depth` points, the face lowered onto
// the side while the button is pressed. Face and side colours are set for all states at once or
// per state; a class-wide appearance gives colours for a state that every button takes unless it
// sets that state itself. Everything else is a UIButton's: background picture and title per
// state, title font, glow on touch, targets and actions.
//
//   UIFlatButton::appearance().setFaceColor_forState(UIColor::colorWithWhite_alpha(0.75, 1),
//                                                    UIControlStateDisabled);
//   auto button = std::make_shared<UIFlatButton>(CGRectMake(60, 80, 200, 48));
//   button->setDepth(6);
//   button->setFaceColor(UIColor::colorWithRed_green_blue_alpha(0.34, 0.63, 0.85, 1));
//   button->setSideColor(UIColor::colorWithRed_green_blue_alpha(0.67, 0.41, 0, 1));
//
// A colour is looked up, for the button's current state, in this order: the button's own colour
// for that state, the appearance's for that state, the button's colour for all states, the
// default (face: a mid blue, side: a darker blue). Main thread.
#include "platform/ui/UIButton.h"

#include <map>
#include <memory>

class UIColor;

class UIFlatButtonAppearance {
public:
    void setFaceColor_forState(std::shared_ptr<UIColor> color, UIControlState state) { face_[state] = std::move(color); }
    void setSideColor_forState(std::shared_ptr<UIColor> color, UIControlState state) { side_[state] = std::move(color); }
    std::shared_ptr<UIColor> faceColorForState(UIControlState state) const;
    std::shared_ptr<UIColor> sideColorForState(UIControlState state) const;
    void reset();

private:
    std::map<UIControlState, std::shared_ptr<UIColor>> face_, side_;
};

class UIFlatButton : public UIButton {
public:
    UIFlatButton();
    explicit UIFlatButton(CGRect frame);

    // The process-wide appearance; ProcessStateReset empties it.
    static UIFlatButtonAppearance& appearance();

    static constexpr CGFloat kDefaultDepth = 4;
    CGFloat depth() const { return depth_; }
    void setDepth(CGFloat depth) { depth_ = depth < 0 ? 0 : depth; }
    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius) { cornerRadius_ = radius < 0 ? 0 : radius; }

    // For all states.
    void setFaceColor(std::shared_ptr<UIColor> color) { faceColor_ = std::move(color); }
    void setSideColor(std::shared_ptr<UIColor> color) { sideColor_ = std::move(color); }
    void setFaceColor_forState(std::shared_ptr<UIColor> color, UIControlState state) { faces_[state] = std::move(color); }
    void setSideColor_forState(std::shared_ptr<UIColor> color, UIControlState state) { sides_[state] = std::move(color); }
    std::shared_ptr<UIColor> faceColorForState(UIControlState state) const;
    std::shared_ptr<UIColor> sideColorForState(UIControlState state) const;

    // Where the face is drawn now, in the button's bounds: raised by the depth, or lowered onto
    // the side while highlighted. The title and the background picture sit on the face.
    CGRect faceRect() const;

    void setHighlighted(bool highlighted) override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

protected:
    CGRect contentRect() const override;

private:
    CGFloat depth_ = kDefaultDepth;
    CGFloat cornerRadius_ = 6;
    std::shared_ptr<UIColor> faceColor_, sideColor_;
    std::map<UIControlState, std::shared_ptr<UIColor>> faces_, sides_;
};
