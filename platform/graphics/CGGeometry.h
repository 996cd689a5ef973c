/*
 * Plain value types for points, sizes, rectangles and 2-D affine transforms, with free functions
 * that build, normalise, intersect and transform them. Rectangles may carry a negative size. The
 * min/max and width/height accessors normalise it, and the functions that build new rectangles
 * standardise their input first. Transforms use the row-vector convention, so
 * CGAffineTransformConcat(t1, t2) applies t1 first, while CGAffineTransformTranslate,
 * CGAffineTransformScale and CGAffineTransformRotate put their new step before the given
 * transform.
 */
#pragma once
// Points, sizes, rectangles and affine transforms in points (or pixels for bitmap work).
#include <cmath>

using CGFloat = double;

struct CGPoint {
    CGFloat x = 0, y = 0;
    bool operator==(const CGPoint&) const = default;
};
struct CGSize {
    CGFloat width = 0, height = 0;
    bool operator==(const CGSize&) const = default;
};
struct CGRect {
    CGPoint origin;
    CGSize size;
    bool operator==(const CGRect&) const = default;
};

inline constexpr CGPoint CGPointMake(CGFloat x, CGFloat y) { return {x, y}; }
inline constexpr CGSize CGSizeMake(CGFloat w, CGFloat h) { return {w, h}; }
inline constexpr CGRect CGRectMake(CGFloat x, CGFloat y, CGFloat w, CGFloat h) { return {{x, y}, {w, h}}; }
inline constexpr CGPoint CGPointZero{};
inline constexpr CGSize CGSizeZero{};
inline constexpr CGRect CGRectZero{};

// Rectangles may carry a negative size; the min/max accessors normalise as the platform does.
inline CGFloat CGRectGetMinX(CGRect r) { return std::fmin(r.origin.x, r.origin.x + r.size.width); }
inline CGFloat CGRectGetMaxX(CGRect r) { return std::fmax(r.origin.x, r.origin.x + r.size.width); }
inline CGFloat CGRectGetMinY(CGRect r) { return std::fmin(r.origin.y, r.origin.y + r.size.height); }
inline CGFloat CGRectGetMaxY(CGRect r) { return std::fmax(r.origin.y, r.origin.y + r.size.height); }
// The midpoint needs no normalising: origin 10 with width -4 gives 8, the same as the standardised
// {6, 4}.
inline CGFloat CGRectGetMidX(CGRect r) { return r.origin.x + r.size.width / 2; }
inline CGFloat CGRectGetMidY(CGRect r) { return r.origin.y + r.size.height / 2; }
// Width and height are magnitudes, so a rectangle with width -4 reports 4.
inline CGFloat CGRectGetWidth(CGRect r) { return std::fabs(r.size.width); }
inline CGFloat CGRectGetHeight(CGRect r) { return std::fabs(r.size.height); }
// Min edges are inside and max edges are outside: {0, 0, 10, 10} holds (0, 0) but not (10, 5).
inline bool CGRectContainsPoint(CGRect r, CGPoint p) {
    return p.x >= CGRectGetMinX(r) && p.x < CGRectGetMaxX(r) && p.y >= CGRectGetMinY(r) &&
           p.y < CGRectGetMaxY(r);
}

// Only an exactly zero width or height counts as empty; a negative size does not.
inline bool CGRectIsEmpty(CGRect r) { return r.size.width == 0 || r.size.height == 0; }
inline CGRect CGRectStandardize(CGRect r) {
    return {{CGRectGetMinX(r), CGRectGetMinY(r)}, {CGRectGetWidth(r), CGRectGetHeight(r)}};
}
// Positive dx and dy pull every side inward. If the rectangle shrinks past zero it collapses to
// CGRectZero: {0, 0, 10, 4} inset by (1, 3) would be 2 high, so it comes back as CGRectZero.
inline CGRect CGRectInset(CGRect r, CGFloat dx, CGFloat dy) {
    r = CGRectStandardize(r);
    CGRect out{{r.origin.x + dx, r.origin.y + dy}, {r.size.width - 2 * dx, r.size.height - 2 * dy}};
    return out.size.width < 0 || out.size.height < 0 ? CGRectZero : out;
}
inline CGRect CGRectOffset(CGRect r, CGFloat dx, CGFloat dy) {
    return {{r.origin.x + dx, r.origin.y + dy}, r.size};
}
// The common part of two rectangles; CGRectZero when they do not overlap.
inline CGRect CGRectIntersection(CGRect a, CGRect b) {
    CGFloat x0 = std::fmax(CGRectGetMinX(a), CGRectGetMinX(b));
    CGFloat y0 = std::fmax(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat x1 = std::fmin(CGRectGetMaxX(a), CGRectGetMaxX(b));
    CGFloat y1 = std::fmin(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // Rectangles that only touch along an edge give x1 == x0 (or y1 == y0) and so count as not
    // overlapping.
    if (x1 <= x0 || y1 <= y0) return CGRectZero;
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}
// The smallest rectangle with whole-number edges that holds r.
inline CGRect CGRectIntegral(CGRect r) {
    r = CGRectStandardize(r);
    CGFloat x0 = std::floor(r.origin.x), y0 = std::floor(r.origin.y);
    CGFloat x1 = std::ceil(r.origin.x + r.size.width), y1 = std::ceil(r.origin.y + r.size.height);
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// [a b 0; c d 0; tx ty 1] acting on row vectors: x' = a x + c y + tx, y' = b x + d y + ty.
struct CGAffineTransform {
    // The defaults form the identity, so a value-initialised transform changes nothing.
    CGFloat a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const CGAffineTransform&) const = default;
};
inline constexpr CGAffineTransform CGAffineTransformIdentity{};

inline CGAffineTransform CGAffineTransformMake(CGFloat a, CGFloat b, CGFloat c, CGFloat d, CGFloat tx, CGFloat ty) {
    return {a, b, c, d, tx, ty};
}
inline CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return {1, 0, 0, 1, tx, ty}; }
inline CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }
// A positive angle turns +x toward +y: at π/2, a = cos ≈ 0 and b = sin = 1, so (1, 0) maps to (0,
// 1).
inline CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    CGFloat s = std::sin(angle), c = std::cos(angle);
    return {c, s, -s, c, 0, 0};
}
// t1 then t2.
inline CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}
// Each of these applies the new step first, then t.
inline CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
inline CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
inline CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}
inline bool CGAffineTransformIsIdentity(CGAffineTransform t) { return t == CGAffineTransformIdentity; }
// Uses the closed-form inverse of the 2×2 part divided by the determinant. The translation becomes
// minus the original translation pushed through that inverse.
inline CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    CGFloat det = t.a * t.d - t.b * t.c;
    if (det == 0) return t; // singular: returned unchanged, as the platform does
    return {t.d / det,
            -t.b / det,
            -t.c / det,
            t.a / det,
            (t.c * t.ty - t.d * t.tx) / det,
            (t.b * t.tx - t.a * t.ty) / det};
}
inline CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}
// For a rotation the result is the enclosing axis-aligned box, which can be larger than the
// rectangle: a 90° turn of {0, 0, 2, 1} gives {-1, 0, 1, 2}.
inline CGRect CGRectApplyAffineTransform(CGRect r, CGAffineTransform t) {
    // Bounding box of the four transformed corners.
    r = CGRectStandardize(r);
    CGPoint p[4] = {CGPointApplyAffineTransform(r.origin, t),
                    CGPointApplyAffineTransform({r.origin.x + r.size.width, r.origin.y}, t),
                    CGPointApplyAffineTransform({r.origin.x, r.origin.y + r.size.height}, t),
                    CGPointApplyAffineTransform({r.origin.x + r.size.width, r.origin.y + r.size.height}, t)};
    CGFloat x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const CGPoint& q : p) {
        x0 = std::fmin(x0, q.x);
        x1 = std::fmax(x1, q.x);
        y0 = std::fmin(y0, q.y);
        y1 = std::fmax(y1, q.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}
// Sizes are vectors, so the translation is ignored and the result may come out negative, for
// example under a flip.
inline CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}
