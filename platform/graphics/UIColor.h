#pragma once
// Colours: RGBA components (stored as given, clamped to 0..1 where drawing uses them) or a
// pattern picture tiled across the filled area.
#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>

class UIImage;

class UIColor : public NSObject {
public:
    static std::shared_ptr<UIColor> colorWithRed_green_blue_alpha(CGFloat red, CGFloat green, CGFloat blue,
                                                                  CGFloat alpha);
    static std::shared_ptr<UIColor> colorWithWhite_alpha(CGFloat white, CGFloat alpha);
    // nullptr for a null picture.
    static std::shared_ptr<UIColor> colorWithPatternImage(const std::shared_ptr<UIImage>& image);

    static std::shared_ptr<UIColor> clearColor();     // 0, 0, 0, 0
    static std::shared_ptr<UIColor> blackColor();     // 0, 0, 0
    static std::shared_ptr<UIColor> whiteColor();     // 1, 1, 1
    static std::shared_ptr<UIColor> grayColor();      // 0.5
    static std::shared_ptr<UIColor> lightGrayColor(); // 2/3
    // The pale blue-grey behind grouped tables (0.94, 0.94, 0.96).
    static std::shared_ptr<UIColor> groupTableViewBackgroundColor();
    static std::shared_ptr<UIColor> darkGrayColor();  // 1/3
    static std::shared_ptr<UIColor> redColor();       // 1, 0, 0
    static std::shared_ptr<UIColor> greenColor();     // 0, 1, 0
    static std::shared_ptr<UIColor> blueColor();      // 0, 0, 1
    static std::shared_ptr<UIColor> yellowColor();    // 1, 1, 0
    static std::shared_ptr<UIColor> orangeColor();    // 1, 0.5, 0

    CGFloat red() const { return red_; }
    CGFloat green() const { return green_; }
    CGFloat blue() const { return blue_; }
    CGFloat alpha() const { return alpha_; }
    // The tiled picture of a pattern colour, else nullptr.
    const std::shared_ptr<UIImage>& patternImage() const { return pattern_; }
    // The same colour with another alpha (a pattern keeps its picture).
    std::shared_ptr<UIColor> colorWithAlphaComponent(CGFloat alpha) const;

    // Make this the fill and/or stroke colour of the current UIGraphics context.
    void set() const;
    void setFill() const;
    void setStroke() const;

    std::string description() const override;

    UIColor(CGFloat red, CGFloat green, CGFloat blue, CGFloat alpha, std::shared_ptr<UIImage> pattern = nullptr)
        : red_(red), green_(green), blue_(blue), alpha_(alpha), pattern_(std::move(pattern)) {}

private:
    CGFloat red_, green_, blue_, alpha_;
    std::shared_ptr<UIImage> pattern_;
};
