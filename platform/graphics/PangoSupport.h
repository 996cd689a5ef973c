#pragma once
// Internal to the graphics layer: the Pango context that lays out text for measuring and drawing.
#include <pango/pangocairo.h>

namespace pellora {

// One per thread. Metrics are unhinted and glyph positions unrounded, so a layout measures the
// same at every scale and draws exactly where it was measured.
PangoContext* measuringPangoContext();

} // namespace pellora
