/*
 * Makes colours, either plain RGBA components or a pattern picture, and hands them to the calling
 * thread's current UIGraphics context. Each factory returns a new object. set, setFill and
 * setStroke look up the current context on every call and do nothing when there is none.
 */
#include "platform/graphics/UIColor.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"

std::shared_ptr<UIColor> UIColor::colorWithRed_green_blue_alpha(CGFloat red, CGFloat green, CGFloat blue,
                                                                CGFloat alpha) {
    return std::make_shared<UIColor>(red, green, blue, alpha);
}

std::shared_ptr<UIColor> UIColor::colorWithWhite_alpha(CGFloat white, CGFloat alpha) {
    return std::make_shared<UIColor>(white, white, white, alpha);
}

// A pattern colour keeps its components fixed at 0, 0, 0, 1 beside the picture.
std::shared_ptr<UIColor> UIColor::colorWithPatternImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return nullptr;
    return std::make_shared<UIColor>(0, 0, 0, 1, image);
}

std::shared_ptr<UIColor> UIColor::clearColor() { return colorWithWhite_alpha(0, 0); }
std::shared_ptr<UIColor> UIColor::blackColor() { return colorWithWhite_alpha(0, 1); }
std::shared_ptr<UIColor> UIColor::whiteColor() { return colorWithWhite_alpha(1, 1); }
std::shared_ptr<UIColor> UIColor::grayColor() { return colorWithWhite_alpha(0.5, 1); }
std::shared_ptr<UIColor> UIColor::lightGrayColor() { return colorWithWhite_alpha(2.0 / 3, 1); }
std::shared_ptr<UIColor> UIColor::groupTableViewBackgroundColor() {
    return colorWithRed_green_blue_alpha(0.94, 0.94, 0.96, 1);
}
std::shared_ptr<UIColor> UIColor::darkGrayColor() { return colorWithWhite_alpha(1.0 / 3, 1); }
std::shared_ptr<UIColor> UIColor::redColor() { return colorWithRed_green_blue_alpha(1, 0, 0, 1); }
std::shared_ptr<UIColor> UIColor::greenColor() { return colorWithRed_green_blue_alpha(0, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::blueColor() { return colorWithRed_green_blue_alpha(0, 0, 1, 1); }
std::shared_ptr<UIColor> UIColor::yellowColor() { return colorWithRed_green_blue_alpha(1, 1, 0, 1); }
std::shared_ptr<UIColor> UIColor::orangeColor() { return colorWithRed_green_blue_alpha(1, 0.5, 0, 1); }

// Copies the components and shares the same picture pointer, so for a pattern colour only alpha
// differs from the source.
std::shared_ptr<UIColor> UIColor::colorWithAlphaComponent(CGFloat alpha) const {
    return std::make_shared<UIColor>(red_, green_, blue_, alpha, pattern_);
}

void UIColor::set() const {
    setFill();
    setStroke();
}

void UIColor::setFill() const {
    CGContextRef c = UIGraphicsGetCurrentContext();
    // The context takes a shared pointer, but this const method has only the object, so it hands
    // over a fresh copy.
    if (c) CGContextSetFillColorWithColor(c, std::make_shared<UIColor>(*this));
}

void UIColor::setStroke() const {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (c) CGContextSetStrokeColorWithColor(c, std::make_shared<UIColor>(*this));
}

// A pattern colour is described by its picture alone, and its fixed components are left out.
std::string UIColor::description() const {
    if (pattern_) return "UIColor pattern " + pattern_->description();
    return NSStringWithFormat("UIColor RGBA %g %g %g %g", red_, green_, blue_, alpha_);
}
