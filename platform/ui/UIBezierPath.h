#pragma once
// Paths in points, kept as a list of elements so they can be replayed into any context (layer
// masks, shadows, clips).
#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

#include <cstdint>
#include <memory>
#include <vector>

using UIRectCorner = uint32_t;
inline constexpr UIRectCorner UIRectCornerTopLeft = 1 << 0;
inline constexpr UIRectCorner UIRectCornerTopRight = 1 << 1;
inline constexpr UIRectCorner UIRectCornerBottomLeft = 1 << 2;
inline constexpr UIRectCorner UIRectCornerBottomRight = 1 << 3;
inline constexpr UIRectCorner UIRectCornerAllCorners = 0xF;

class UIBezierPath : public NSObject {
public:
    static std::shared_ptr<UIBezierPath> bezierPath();
    static std::shared_ptr<UIBezierPath> bezierPathWithRect(CGRect rect);
    static std::shared_ptr<UIBezierPath> bezierPathWithOvalInRect(CGRect rect);
    static std::shared_ptr<UIBezierPath> bezierPathWithRoundedRect_cornerRadius(CGRect rect, CGFloat cornerRadius);
    // Radii larger than half a side are reduced to it, as the platform does.
    static std::shared_ptr<UIBezierPath> bezierPathWithRoundedRect_byRoundingCorners_cornerRadii(
        CGRect rect, UIRectCorner corners, CGSize cornerRadii);

    void moveToPoint(CGPoint p);
    void addLineToPoint(CGPoint p);
    void addCurveToPoint_controlPoint1_controlPoint2(CGPoint p, CGPoint c1, CGPoint c2);
    void closePath();
    bool isEmpty() const { return elements_.empty(); }
    // Bounding box of the end and control points.
    CGRect bounds() const;

    // Replays the path into the context's current path (points in the context's user space).
    void addToContext(const CGContextRef& c) const;
    void fill() const;   // into the current UIGraphics context with its fill colour
    void stroke() const; // likewise with the stroke colour and line width
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat width) { lineWidth_ = width; }

    std::string description() const override { return "<UIBezierPath>"; }

private:
    enum class Kind { Move, Line, Curve, Close };
    struct Element {
        Kind kind;
        CGPoint p, c1, c2;
    };
    std::vector<Element> elements_;
    CGFloat lineWidth_ = 1;
};
