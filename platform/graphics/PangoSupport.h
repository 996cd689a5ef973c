#pragma once
// Internal to the graphics layer: the Pango context that lays out text for measuring and drawing.
#include "platform/graphics/CGContext.h"

#include <pango/pangocairo.h>

#include <memory>

class UIColor;

namespace pellora {

// One per thread. Metrics are unhinted and glyph positions unrounded, so a layout measures the
// same at every scale and draws exactly where it was measured.
PangoContext* measuringPangoContext();

// Fills the layout's glyphs with their top-left at (x, y) of c's user space, clipped to clip, in
// the colour (nullptr: the context's fill colour) at the context's alpha and blend mode.
void fillLayout(const CGContextRef& c, PangoLayout* layout, double x, double y, CGRect clip,
                const std::shared_ptr<UIColor>& color);

// Lets Pango lay out a long text in time linear in its length (see the definition); call it right
// after pango_layout_set_text with the same text, before any other attributes are set.
void cutIntoShortItems(PangoLayout* layout, const char* text, int length);

} // namespace pellora
