/*
 * Keeps a button's titles, title colours, pictures and background pictures in maps keyed by
 * control state, and resolves the current entry through lookup. Setters that change what layout
 * shows call setNeedsLayout. layoutSubviews then copies the current title, colour and picture into
 * the label and image view and centres them as one row. drawRect paints only the background
 * picture and the highlight glow.
 */
#include "platform/ui/UIButton.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <cmath>

// The type argument is ignored; every call returns a plain button.
std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType) { return std::make_shared<UIButton>(); }

UIButton::UIButton() : UIButton(CGRectZero) {}

UIButton::UIButton(CGRect frame) : UIControl(frame) {
    // The label and image view exist from construction but join the view tree only through
    // ensureSubviews.
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::systemFontOfSize(15));
    imageView_ = std::make_shared<UIImageView>();
}

template <class V>
V UIButton::lookup(const std::map<UIControlState, V>& table, UIControlState state) {
    // A state without a value of its own (combined states included) shows the normal one.
    auto it = table.find(state);
    if (it != table.end()) return it->second;
    // With no normal entry either, the default value is returned: an empty title or a null
    // pointer.
    it = table.find(UIControlStateNormal);
    return it != table.end() ? it->second : V{};
}

void UIButton::ensureSubviews() {
    // Checking superview keeps repeated calls from adding the views twice, and a view taken out of
    // the button is added back on the next call.
    if (!imageView_->superview()) addSubview(imageView_);
    if (!titleLabel_->superview()) addSubview(titleLabel_);
}

void UIButton::setTitle_forState(const std::string& title, UIControlState state) {
    titles_[state] = title;
    setNeedsLayout();
}

std::string UIButton::titleForState(UIControlState state) const { return lookup(titles_, state); }

void UIButton::setTitleColor_forState(std::shared_ptr<UIColor> color, UIControlState state) {
    titleColors_[state] = std::move(color);
    setNeedsLayout();
}

std::shared_ptr<UIColor> UIButton::titleColorForState(UIControlState state) const {
    auto color = lookup(titleColors_, state);
    // When neither the state nor normal has a colour, white is used, so the label never gets a
    // null colour from here.
    return color ? color : UIColor::whiteColor();
}

void UIButton::setImage_forState(std::shared_ptr<UIImage> image, UIControlState state) {
    images_[state] = std::move(image);
    setNeedsLayout();
}

std::shared_ptr<UIImage> UIButton::imageForState(UIControlState state) const { return lookup(images_, state); }

void UIButton::setBackgroundImage_forState(std::shared_ptr<UIImage> image, UIControlState state) {
    backgroundImages_[state] = std::move(image);
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(UIControlState state) const {
    return lookup(backgroundImages_, state);
}

std::shared_ptr<UILabel> UIButton::titleLabel() {
    ensureSubviews();
    return titleLabel_;
}

std::shared_ptr<UIImageView> UIButton::imageView() {
    ensureSubviews();
    return imageView_;
}

void UIButton::setEnabled(bool enabled) {
    // Title, colour and picture are chosen per state in layoutSubviews, so each state change asks
    // for a new layout.
    UIControl::setEnabled(enabled);
    setNeedsLayout();
}

void UIButton::setSelected(bool selected) {
    UIControl::setSelected(selected);
    setNeedsLayout();
}

void UIButton::setHighlighted(bool highlighted) {
    UIControl::setHighlighted(highlighted);
    setNeedsLayout();
}

void UIButton::layoutSubviews() {
    ensureSubviews();
    titleLabel_->setText(currentTitle());
    titleLabel_->setTextColor(currentTitleColor());
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    auto image = currentImage();
    imageView_->setImage(image);

    CGRect b = contentRect();
    CGSize imageSize = image ? image->size() : CGSizeZero;
    CGSize titleSize = titleLabel_->text().empty() ? CGSizeZero : titleLabel_->sizeThatFits(b.size);
    // The title gets only the width left beside the picture, never below 0: in bounds 100 wide, a
    // 90-wide picture caps it at 10.
    titleSize.width = std::min(titleSize.width, std::max<CGFloat>(0, b.size.width - imageSize.width));
    // Picture and title are centred as one row: bounds 100 wide, a picture 20 wide and a title 50
    // wide give x = floor(30 / 2) = 15, with the title at 35.
    CGFloat x = b.origin.x + std::floor((b.size.width - imageSize.width - titleSize.width) / 2);
    imageView_->setHidden(!image);
    imageView_->setFrame({{x, b.origin.y + std::floor((b.size.height - imageSize.height) / 2)}, imageSize});
    titleLabel_->setHidden(titleLabel_->text().empty());
    titleLabel_->setFrame({{x + imageSize.width, b.origin.y + std::floor((b.size.height - titleSize.height) / 2)},
                           titleSize});
}

CGSize UIButton::sizeThatFits(CGSize size) const {
    auto image = currentImage();
    CGSize imageSize = image ? image->size() : CGSizeZero;
    UITextStyle style;
    style.font = titleLabel_->font();
    // Measures the current title with the label's font directly, because the label's text is only
    // set in layoutSubviews.
    CGSize titleSize = currentTitle().empty() ? CGSizeZero : UITextMeasure(currentTitle(), style, 0);
    CGSize out{imageSize.width + titleSize.width, std::max(imageSize.height, titleSize.height)};
    // A background picture makes the size at least as large as the picture; the proposed size is
    // not used.
    if (auto background = currentBackgroundImage()) {
        out.width = std::max(out.width, background->size().width);
        out.height = std::max(out.height, background->size().height);
    }
    (void)size;
    return out;
}

void UIButton::drawRect(CGRect) {
    if (auto background = currentBackgroundImage()) background->drawInRect(contentRect());
    if (showsTouchWhenHighlighted_ && isHighlighted()) {
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGRect b = contentRect();
        CGPoint mid{CGRectGetMidX(b), CGRectGetMidY(b)};
        // A soft spot: stacked discs of faint white, densest at the centre.
        for (CGFloat r = 20; r > 2; r -= 3) {
            CGContextSetRGBFillColor(c, 1, 1, 1, 0.12);
            CGContextFillEllipseInRect(c, {{mid.x - r, mid.y - r}, {2 * r, 2 * r}});
        }
    }
}

std::string UIButton::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<UIButton frame = (%g %g; %g %g) title = '%s'%s>", f.origin.x, f.origin.y, f.size.width,
                              f.size.height, currentTitle().c_str(), isEnabled() ? "" : " disabled");
}
