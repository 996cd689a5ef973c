#pragma once
// Internal to the graphics layer: what a context holds, for the image-context and text code.
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGPixelLayout.h"

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

class UIImage;

struct CGPaint {
    CGFloat r = 0, g = 0, b = 0, a = 1;
    std::shared_ptr<UIImage> pattern;
};

struct CGGState {
    CGPaint fill, stroke;
    CGFloat alpha = 1;
    CGBlendMode blendMode = kCGBlendModeNormal;
    CGInterpolationQuality interpolation = kCGInterpolationDefault;
    bool antialias = true;
    bool singular = false; // the CTM was made singular: nothing draws until the state is restored
    std::string fontName = "Helvetica";
    CGFloat fontSize = 12;
    CGTextDrawingMode textMode = kCGTextFill;
};

// A rectangle of whole device pixels, [x0, x1) x [y0, y1).
struct CGDeviceBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
};

class CGContext {
public:
    // Over `data` with the layout, or its own zeroed buffer when data is null. Check ok().
    CGContext(uint8_t* data, size_t width, size_t height, size_t bytesPerRow, const CGPixelLayout& layout,
              CGColorSpaceRef space, CGBitmapInfo info, cairo_matrix_t baseTransform);
    ~CGContext();
    CGContext(const CGContext&) = delete;
    CGContext& operator=(const CGContext&) = delete;

    bool ok() const { return cr_ != nullptr; }
    cairo_t* cr() const { return cr_; }

    // Runs one drawing step that touches at most `box` (device pixels). The caller's buffer
    // holds the result afterwards.
    void paint(CGDeviceBox box, const std::function<void()>& draw);
    // Device box of a user-space rectangle's four corners under the current CTM, clipped to the
    // clip and the bitmap, one pixel of margin for antialiasing.
    CGDeviceBox deviceBox(double x0, double y0, double x1, double y1) const;
    CGDeviceBox clipBox() const;

    // Sets Cairo's source to the paint at the state's alpha. Returns false when the alpha could
    // not be folded into the source (a pattern): the caller then paints through a group.
    bool setSource(const CGPaint& paint);
    cairo_filter_t filter() const;
    cairo_operator_t op() const;
    bool canDraw() const { return !gs.singular; }

    // Draws the bitmap with its raw pixel (x right, y down from the first row) mapped to user space.
    void drawImage(const CGImageRef& image, const cairo_matrix_t& pixelToUser);

    uint8_t* data = nullptr;
    size_t width = 0, height = 0, bytesPerRow = 0;
    CGPixelLayout layout;
    CGColorSpaceRef space;
    CGBitmapInfo info = 0;
    CGGState gs;
    std::vector<CGGState> saved;

private:
    std::vector<uint8_t> own_;
    cairo_surface_t* surface_ = nullptr;
    bool direct_ = false; // Cairo draws straight into the buffer
    cairo_t* cr_ = nullptr;
};

// An image context's bitmap: Cairo's own layout, base transform from the caller.
CGContextRef CGImageContextCreate(size_t pixelWidth, size_t pixelHeight, bool opaque, cairo_matrix_t baseTransform);
