#pragma once
// Internal to the graphics layer: the Pango context that lays out text for measuring and drawing.
#include "platform/graphics/CGContext.h"

#include <pango/pangocairo.h>

#include <memory>
#include <string>

class UIColor;
class UIFont;

namespace pellora {

// One per thread. Metrics are unhinted and glyph positions unrounded, so a layout measures the
// same at every scale and draws exactly where it was measured.
PangoContext* measuringPangoContext();

// Fills the layout's glyphs with their top-left at (x, y) of c's user space, clipped to clip, in
// the colour (nullptr: the context's fill colour) at the context's alpha and blend mode. Only the
// lines that reach into clip are drawn (a long text's glyphs outside it are never traced).
void fillLayout(const CGContextRef& c, PangoLayout* layout, double x, double y, CGRect clip,
                const std::shared_ptr<UIColor>& color);

// A new layout of the text (valid UTF-8) in the font (nullptr: the system font of 17), with no
// width yet, that Pango lays out in time linear in the text's length (see the definition). The
// caller unrefs it.
PangoLayout* newTextLayout(const std::string& validText, const std::shared_ptr<UIFont>& font);

} // namespace pellora
