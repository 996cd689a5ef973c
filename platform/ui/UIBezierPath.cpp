/*
 * Builds paths as a flat list of move, line, cubic-curve and close elements and replays them into
 * a graphics context. The rectangle and oval factories standardize their rectangle, then draw each
 * quarter circle as one cubic whose control points lie kKappa times the radius along the tangents.
 * fill and stroke begin a fresh path in the current UIGraphics context and replay the list through
 * addToContext, and do nothing when no context is current. bounds reads the same list without
 * evaluating any curve.
 */
#include "platform/ui/UIBezierPath.h"

#include "platform/graphics/UIGraphics.h"

#include <algorithm>
#include <cmath>

namespace {
// Control-point distance for a quarter circle drawn as one cubic curve.
constexpr CGFloat kKappa = 0.5522847498;
} // namespace

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPath() { return std::make_shared<UIBezierPath>(); }

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRect(CGRect rect) {
    // A plain rectangle is the rounded one with no corners chosen, so every corner is sharp and
    // the path is four lines from the top-left corner, then closed.
    return bezierPathWithRoundedRect_byRoundingCorners_cornerRadii(rect, 0, CGSizeZero);
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithOvalInRect(CGRect rect) {
    rect = CGRectStandardize(rect);
    auto path = bezierPath();
    CGFloat rx = rect.size.width / 2, ry = rect.size.height / 2;
    CGFloat cx = rect.origin.x + rx, cy = rect.origin.y + ry;
    // For a 100 by 50 rect at the origin: rx 50, ry 25, centre (50, 25), kx about 27.6, ky about
    // 13.8.
    CGFloat kx = rx * kKappa, ky = ry * kKappa;
    // Starts at the rightmost point and goes through bottom, left and top in turn (y grows
    // downward, so cy + ry is the bottom).
    path->moveToPoint({cx + rx, cy});
    path->addCurveToPoint_controlPoint1_controlPoint2({cx, cy + ry}, {cx + rx, cy + ky}, {cx + kx, cy + ry});
    path->addCurveToPoint_controlPoint1_controlPoint2({cx - rx, cy}, {cx - kx, cy + ry}, {cx - rx, cy + ky});
    path->addCurveToPoint_controlPoint1_controlPoint2({cx, cy - ry}, {cx - rx, cy - ky}, {cx - kx, cy - ry});
    path->addCurveToPoint_controlPoint1_controlPoint2({cx + rx, cy}, {cx + kx, cy - ry}, {cx + rx, cy - ky});
    path->closePath();
    return path;
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRoundedRect_cornerRadius(CGRect rect, CGFloat cornerRadius) {
    return bezierPathWithRoundedRect_byRoundingCorners_cornerRadii(rect, UIRectCornerAllCorners,
                                                                   {cornerRadius, cornerRadius});
}

std::shared_ptr<UIBezierPath> UIBezierPath::bezierPathWithRoundedRect_byRoundingCorners_cornerRadii(
    CGRect rect, UIRectCorner corners, CGSize cornerRadii) {
    rect = CGRectStandardize(rect);
    auto path = bezierPath();
    // Radii are clamped to half the side, so a 40 by 20 rect with radii 30 by 30 gets rx 20 and ry
    // 10; standardizing first keeps the upper bound non-negative, which std::clamp needs.
    CGFloat rx = std::clamp(cornerRadii.width, CGFloat(0), rect.size.width / 2);
    CGFloat ry = std::clamp(cornerRadii.height, CGFloat(0), rect.size.height / 2);
    CGFloat x0 = rect.origin.x, y0 = rect.origin.y, x1 = CGRectGetMaxX(rect), y1 = CGRectGetMaxY(rect);
    // A corner is rounded only if its bit is set and both radii are positive, so a zero radius on
    // either axis makes every corner sharp.
    auto r = [&](UIRectCorner corner) { return (corners & corner) && rx > 0 && ry > 0; };
    // Clockwise in y-down terms, from the top-left corner's end.
    path->moveToPoint({x0 + (r(UIRectCornerTopLeft) ? rx : 0), y0});
    // Each side runs to where the next corner's curve begins, and the curve turns that corner; a
    // sharp corner is a single line to the corner point.
    if (r(UIRectCornerTopRight)) {
        path->addLineToPoint({x1 - rx, y0});
        path->addCurveToPoint_controlPoint1_controlPoint2({x1, y0 + ry}, {x1 - rx + rx * kKappa, y0},
                                                          {x1, y0 + ry - ry * kKappa});
    } else {
        path->addLineToPoint({x1, y0});
    }
    if (r(UIRectCornerBottomRight)) {
        path->addLineToPoint({x1, y1 - ry});
        path->addCurveToPoint_controlPoint1_controlPoint2({x1 - rx, y1}, {x1, y1 - ry + ry * kKappa},
                                                          {x1 - rx + rx * kKappa, y1});
    } else {
        path->addLineToPoint({x1, y1});
    }
    if (r(UIRectCornerBottomLeft)) {
        path->addLineToPoint({x0 + rx, y1});
        path->addCurveToPoint_controlPoint1_controlPoint2({x0, y1 - ry}, {x0 + rx - rx * kKappa, y1},
                                                          {x0, y1 - ry + ry * kKappa});
    } else {
        path->addLineToPoint({x0, y1});
    }
    // The top-left corner comes last and ends on the starting point, so closePath adds no visible
    // segment.
    if (r(UIRectCornerTopLeft)) {
        path->addLineToPoint({x0, y0 + ry});
        path->addCurveToPoint_controlPoint1_controlPoint2({x0 + rx, y0}, {x0, y0 + ry - ry * kKappa},
                                                          {x0 + rx - rx * kKappa, y0});
    } else {
        path->addLineToPoint({x0, y0});
    }
    path->closePath();
    return path;
}

void UIBezierPath::moveToPoint(CGPoint p) { elements_.push_back({Kind::Move, p, {}, {}}); }

void UIBezierPath::addLineToPoint(CGPoint p) { elements_.push_back({Kind::Line, p, {}, {}}); }

void UIBezierPath::addCurveToPoint_controlPoint1_controlPoint2(CGPoint p, CGPoint c1, CGPoint c2) {
    elements_.push_back({Kind::Curve, p, c1, c2});
}

void UIBezierPath::closePath() { elements_.push_back({Kind::Close, {}, {}, {}}); }

CGRect UIBezierPath::bounds() const {
    // With no elements, or only Close elements, the result is the zero rect at the origin.
    bool any = false;
    CGFloat x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    auto add = [&](CGPoint p) {
        // The first point seeds all four edges, so a path far from the origin does not stretch the
        // box out to 0,0.
        if (!any) {
            x0 = x1 = p.x;
            y0 = y1 = p.y;
            any = true;
            return;
        }
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    };
    for (const auto& e : elements_) {
        if (e.kind == Kind::Close) continue;
        // Control points are taken as they are, so a curve's box can exceed its drawn shape; the
        // oval's control points stay inside its rect, so its bounds equal that rect.
        add(e.p);
        if (e.kind == Kind::Curve) {
            add(e.c1);
            add(e.c2);
        }
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

void UIBezierPath::addToContext(const CGContextRef& c) const {
    for (const auto& e : elements_) {
        switch (e.kind) {
        case Kind::Move:
            CGContextMoveToPoint(c, e.p.x, e.p.y);
            break;
        case Kind::Line:
            CGContextAddLineToPoint(c, e.p.x, e.p.y);
            break;
        case Kind::Curve:
            CGContextAddCurveToPoint(c, e.c1.x, e.c1.y, e.c2.x, e.c2.y, e.p.x, e.p.y);
            break;
        case Kind::Close:
            CGContextClosePath(c);
            break;
        }
    }
}

void UIBezierPath::fill() const {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextBeginPath(c);
    addToContext(c);
    CGContextFillPath(c);
}

void UIBezierPath::stroke() const {
    CGContextRef c = UIGraphicsGetCurrentContext();
    if (!c) return;
    // Save and restore limit the line width change to this one stroke.
    CGContextSaveGState(c);
    CGContextSetLineWidth(c, lineWidth_);
    CGContextBeginPath(c);
    addToContext(c);
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
}
