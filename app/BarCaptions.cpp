#include "app/BarCaptions.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/ui/UILabel.h"

bool isForeignMode() { return NSLocalizedString("foregin") == "yes"; }

std::shared_ptr<UILabel> barCaption(CGRect frame, const std::string& text) {
    auto label = std::make_shared<UILabel>(frame);
    label->setBackgroundColor(UIColor::clearColor());
    label->setText(text);
    label->setTextColor(UIColor::colorWithRed_green_blue_alpha(35 / 255.0, 101 / 255.0, 250 / 255.0, 1));
    label->setFont(UIFont::systemFontOfSize(10));
    label->setTextAlignment(NSTextAlignmentCenter);
    return label;
}
