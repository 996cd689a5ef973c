/*
 * Helpers the screens share for their bar captions. One reads the language choice from the string
 * table. One makes caption labels. One spaces equal-width bar items with fixed spaces between
 * them. One turns an outlet name into an icon resource name.
 */
#include "app/BarCaptions.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UILabel.h"

// Only the exact text "yes" counts as foreign, and the table is read on each call because nothing
// here caches the answer.
bool isForeignMode() { return NSLocalizedString("foregin") == "yes"; }

std::shared_ptr<UILabel> barCaption(CGRect frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setText(text);
    // The components are divided by 255 to bring 0..255 values into the 0..1 range the colour call
    // takes.
    label->setTextColor(UIColor::colorWithRed_green_blue_alpha(35 / 255.0, 101 / 255.0, 250 / 255.0, 1));
    label->setFont(UIFont::systemFontOfSize(10));
    label->setTextAlignment(NSTextAlignmentCenter);
    return label;
}

std::vector<std::shared_ptr<UIBarButtonItem>> barItemsOnPitch(const std::vector<std::shared_ptr<UIBarButtonItem>>& items,
                                                              CGFloat width, CGFloat pitch) {
    std::vector<std::shared_ptr<UIBarButtonItem>> laid;
    for (const auto& item : items) {
        // Spacers go only between items, so n items get n-1 spacers and an empty list gives an
        // empty result. With width 50 and pitch 52, each spacer is 2 points and item i starts 52*i
        // points after the first.
        if (!laid.empty()) {
            auto space = UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFixedSpace);
            space->setWidth(pitch - width);
            laid.push_back(space);
        }
        // The width is set on the caller's own items, not on copies.
        item->setWidth(width);
        laid.push_back(item);
    }
    return laid;
}

void setBarIcon(UIBarButtonItem& item, const std::string& outlet) {
    item.setImage(UIImage::imageNamed("bar_" + outlet + "@2x.png"));
}
