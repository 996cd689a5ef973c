#pragma once
// Drawing the view tree as the screen shows it at this moment: running animations at their
// current point on the run loop's clock, layer corner radius, border, clipping, mask and shadow,
// at the screen's scale. Main thread only.
#include "platform/graphics/CGContext.h"
#include "platform/ui/UIView.h"

#include <memory>
#include <string>

class UIImage;

// A picture of the view's bounds with everything in it. Scale 0 is the screen's (2). A window
// is drawn over black, as a screen with nothing on it looks; other views over transparency.
std::shared_ptr<UIImage> UIViewRenderImage(const std::shared_ptr<UIView>& view, CGFloat scale = 0);

// Draws the view and its subviews into c, whose user space must be the view's own coordinates.
void UIViewDrawHierarchy(const std::shared_ptr<UIView>& view, const CGContextRef& c);

// Writes the view's picture as a PNG file; false, with a log line, when it cannot be written.
bool UIViewWriteScreenshotPNG(const std::shared_ptr<UIView>& view, const std::string& path, CGFloat scale = 0);
