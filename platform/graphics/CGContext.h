#pragma once
// Drawing contexts on Cairo.
//
// A bitmap context draws into a buffer with a stated layout: its own, or the caller's (for
// example a cv::Mat's pixels). After every drawing call the buffer holds the result in that
// layout, so the caller may read it at any time. Bitmap contexts have the origin at the
// bottom-left with y growing upward; image contexts (UIGraphics.h) are y-down from the top-left.
//
// CGContextDrawImage puts the bitmap's first row at the maximum-y edge of its rectangle, so in a
// y-up context the picture comes out upright and drawing it into the full rectangle keeps the rows
// in order; in a y-down context it comes out upside down unless the caller flips the CTM.
// Every function accepts a null context and then does nothing.
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class UIColor;
class CGContext;
using CGContextRef = std::shared_ptr<CGContext>;

enum CGInterpolationQuality : int32_t {
    kCGInterpolationDefault = 0,
    kCGInterpolationNone = 1,
    kCGInterpolationLow = 2,
    kCGInterpolationMedium = 4,
    kCGInterpolationHigh = 3,
};

enum CGBlendMode : int32_t {
    kCGBlendModeNormal = 0,
    kCGBlendModeMultiply = 1,
    kCGBlendModeScreen = 2,
    kCGBlendModeClear = 16,
    kCGBlendModeCopy = 17,
};

enum CGLineCap : int32_t { kCGLineCapButt = 0, kCGLineCapRound = 1, kCGLineCapSquare = 2 };
enum CGLineJoin : int32_t { kCGLineJoinMiter = 0, kCGLineJoinRound = 1, kCGLineJoinBevel = 2 };
enum CGPathDrawingMode : int32_t {
    kCGPathFill = 0,
    kCGPathEOFill = 1,
    kCGPathStroke = 2,
    kCGPathFillStroke = 3,
    kCGPathEOFillStroke = 4,
};

// A bitmap context of width x height pixels over `data` (the caller's, which must outlive the
// context and hold bytesPerRow * height bytes) or, when data is null, over a zeroed buffer of
// its own (bytesPerRow 0 picks width * bytes per pixel). Supported layouts, 8 bits per
// component: device gray with kCGImageAlphaNone (1 byte per pixel); device RGB, 4 bytes per
// pixel, with PremultipliedLast, PremultipliedFirst, NoneSkipLast or NoneSkipFirst in default,
// 32Big or 32Little order. Anything else gives nullptr and a log line, as does a zero size or a
// row too short for the width.
CGContextRef CGBitmapContextCreate(void* data, size_t width, size_t height, size_t bitsPerComponent,
                                   size_t bytesPerRow, const CGColorSpaceRef& space, CGBitmapInfo bitmapInfo);

void* CGBitmapContextGetData(const CGContextRef& c);
size_t CGBitmapContextGetWidth(const CGContextRef& c);
size_t CGBitmapContextGetHeight(const CGContextRef& c);
size_t CGBitmapContextGetBytesPerRow(const CGContextRef& c);
size_t CGBitmapContextGetBitsPerPixel(const CGContextRef& c);
CGBitmapInfo CGBitmapContextGetBitmapInfo(const CGContextRef& c);
CGColorSpaceRef CGBitmapContextGetColorSpace(const CGContextRef& c);
// A snapshot of the buffer as an image of the same layout (a copy: later drawing does not show).
CGImageRef CGBitmapContextCreateImage(const CGContextRef& c);

// Graphics state: CTM, clip, colours, line settings, alpha, blend mode, interpolation.
void CGContextSaveGState(const CGContextRef& c);
void CGContextRestoreGState(const CGContextRef& c);

void CGContextScaleCTM(const CGContextRef& c, CGFloat sx, CGFloat sy);
void CGContextTranslateCTM(const CGContextRef& c, CGFloat tx, CGFloat ty);
void CGContextRotateCTM(const CGContextRef& c, CGFloat angle);
void CGContextConcatCTM(const CGContextRef& c, CGAffineTransform transform);
// User space to device pixels (device y grows downward from the buffer's first row).
CGAffineTransform CGContextGetCTM(const CGContextRef& c);

void CGContextSetInterpolationQuality(const CGContextRef& c, CGInterpolationQuality quality);
CGInterpolationQuality CGContextGetInterpolationQuality(const CGContextRef& c);
void CGContextSetBlendMode(const CGContextRef& c, CGBlendMode mode);
void CGContextSetAlpha(const CGContextRef& c, CGFloat alpha);
void CGContextSetShouldAntialias(const CGContextRef& c, bool shouldAntialias);

// Colour components are clamped to 0..1 when used.
void CGContextSetRGBFillColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetRGBStrokeColor(const CGContextRef& c, CGFloat r, CGFloat g, CGFloat b, CGFloat a);
void CGContextSetGrayFillColor(const CGContextRef& c, CGFloat gray, CGFloat a);
void CGContextSetGrayStrokeColor(const CGContextRef& c, CGFloat gray, CGFloat a);
// A pattern colour fills with its picture tiled from the user-space origin, upright.
void CGContextSetFillColorWithColor(const CGContextRef& c, const std::shared_ptr<UIColor>& color);
void CGContextSetStrokeColorWithColor(const CGContextRef& c, const std::shared_ptr<UIColor>& color);

void CGContextSetLineWidth(const CGContextRef& c, CGFloat width);
void CGContextSetLineCap(const CGContextRef& c, CGLineCap cap);
void CGContextSetLineJoin(const CGContextRef& c, CGLineJoin join);

// Path building (points in user space, fixed by the CTM at the time they are added).
void CGContextBeginPath(const CGContextRef& c);
void CGContextMoveToPoint(const CGContextRef& c, CGFloat x, CGFloat y);
void CGContextAddLineToPoint(const CGContextRef& c, CGFloat x, CGFloat y);
void CGContextAddCurveToPoint(const CGContextRef& c, CGFloat cp1x, CGFloat cp1y, CGFloat cp2x, CGFloat cp2y,
                              CGFloat x, CGFloat y);
void CGContextAddQuadCurveToPoint(const CGContextRef& c, CGFloat cpx, CGFloat cpy, CGFloat x, CGFloat y);
// Arc around (x, y); clockwise = 1 runs toward decreasing angles in y-up terms.
void CGContextAddArc(const CGContextRef& c, CGFloat x, CGFloat y, CGFloat radius, CGFloat startAngle,
                     CGFloat endAngle, int clockwise);
// A line toward (x1, y1) rounded into the line toward (x2, y2) by an arc of the radius.
void CGContextAddArcToPoint(const CGContextRef& c, CGFloat x1, CGFloat y1, CGFloat x2, CGFloat y2, CGFloat radius);
void CGContextAddRect(const CGContextRef& c, CGRect rect);
void CGContextAddEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextClosePath(const CGContextRef& c);
bool CGContextIsPathEmpty(const CGContextRef& c);

// Painting; each consumes the current path.
void CGContextFillPath(const CGContextRef& c);
void CGContextEOFillPath(const CGContextRef& c);
void CGContextStrokePath(const CGContextRef& c);
void CGContextDrawPath(const CGContextRef& c, CGPathDrawingMode mode);
void CGContextFillRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeRectWithWidth(const CGContextRef& c, CGRect rect, CGFloat width);
void CGContextFillEllipseInRect(const CGContextRef& c, CGRect rect);
void CGContextStrokeEllipseInRect(const CGContextRef& c, CGRect rect);
// Pairs of points, each pair one line, stroked together.
void CGContextStrokeLineSegments(const CGContextRef& c, const CGPoint* points, size_t count);
// Makes the rectangle fully transparent (black in a context without alpha).
void CGContextClearRect(const CGContextRef& c, CGRect rect);

// Clipping narrows the current clip; CGContextClip and CGContextEOClip consume the path.
void CGContextClip(const CGContextRef& c);
void CGContextEOClip(const CGContextRef& c);
void CGContextClipToRect(const CGContextRef& c, CGRect rect);
CGRect CGContextGetClipBoundingBox(const CGContextRef& c);

// Draws the bitmap scaled to fill rect, its first row at the rectangle's maximum-y edge.
void CGContextDrawImage(const CGContextRef& c, CGRect rect, const CGImageRef& image);

// Text in the platform's old byte-string interface (plain ASCII shows as written): the font is
// chosen by name and size; glyphs stand upright in y-up user space with the baseline at y.
enum CGTextEncoding : int32_t { kCGEncodingFontSpecific = 0, kCGEncodingMacRoman = 1 };
enum CGTextDrawingMode : int32_t { kCGTextFill = 0, kCGTextStroke = 1, kCGTextFillStroke = 2, kCGTextInvisible = 3 };
void CGContextSelectFont(const CGContextRef& c, const char* name, CGFloat size, CGTextEncoding encoding);
void CGContextSetTextDrawingMode(const CGContextRef& c, CGTextDrawingMode mode);
void CGContextShowTextAtPoint(const CGContextRef& c, CGFloat x, CGFloat y, const char* bytes, size_t length);
