/*
 * Draws one picture in a view, either stretched over the bounds or fitted inside them with its
 * aspect kept. drawRect asks imageRect where the picture lands, so drawing and any caller that
 * needs the picture's placement use the same rule.
 */
#include "platform/ui/UIImageView.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIImage.h"

#include <algorithm>

UIImageView::UIImageView() : UIImageView(CGRectZero) {}

UIImageView::UIImageView(CGRect frame) : UIView(frame) { setUserInteractionEnabled(false); }

// The frame comes from the picture before image_ is set, because the delegated constructor runs
// first; a null image gives a zero frame.
UIImageView::UIImageView(std::shared_ptr<UIImage> image)
    : UIImageView(image ? CGRect{{0, 0}, image->size()} : CGRectZero) {
    image_ = std::move(image);
}

CGRect UIImageView::imageRect() const {
    CGRect b = bounds();
    // Every content mode except scale-aspect-fit, and a view with no image, uses the whole bounds.
    if (!image_ || contentMode() != UIViewContentModeScaleAspectFit) return b;
    CGSize s = image_->size();
    // A zero or negative side would make the scale meaningless, so the bounds are returned
    // instead.
    if (s.width <= 0 || s.height <= 0 || b.size.width <= 0 || b.size.height <= 0) return b;
    // Example: bounds 200×100 and picture 50×50 give scale min(4, 2) = 2, a 100×100 rect at x =
    // 50, y = 0.
    CGFloat scale = std::min(b.size.width / s.width, b.size.height / s.height);
    CGSize fitted{s.width * scale, s.height * scale};
    return {{b.origin.x + (b.size.width - fitted.width) / 2, b.origin.y + (b.size.height - fitted.height) / 2}, fitted};
}

CGSize UIImageView::sizeThatFits(CGSize) const { return image_ ? image_->size() : CGSizeZero; }

void UIImageView::drawRect(CGRect) {
    if (image_) image_->drawInRect(imageRect());
}

std::string UIImageView::description() const {
    CGRect f = frame();
    return NSStringWithFormat("<UIImageView frame = (%g %g; %g %g) image = %s>", f.origin.x, f.origin.y, f.size.width,
                              f.size.height, image_ ? image_->description().c_str() : "(null)");
}
