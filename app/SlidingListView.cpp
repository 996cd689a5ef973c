/*
 * Gives the shared sliding machinery the list's geometry and wiring. There are five 300 x 60
 * containers stacked 60 points apart, with the refresh button directly below them. Before each
 * slide, cells are parked to the left of their clip. Each cell button of a new ring is wired to
 * report its touches by ring index. Static helpers build ready-made cell buttons and later swap
 * the picture they hold under tag 1000.
 */
#include "app/SlidingListView.h"

#include "platform/foundation/NSBundle.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

// The base gets five slots, a 0.06 s stagger and gray placeholder spinners, so in a refresh slot 4
// starts sliding 0.24 s after slot 0.
SlidingListView::SlidingListView(CGRect frame) : SlidingView(frame, kSlots, 0.06, UIActivityIndicatorViewStyleGray) {}

std::shared_ptr<SlidingListView> SlidingListView::initWithFrame(CGRect frame) {
    auto list = std::make_shared<SlidingListView>(frame);
    // Creation is finished only once the list is owned by a shared pointer, because making the
    // view the accelerometer's delegate needs shared_from_this.
    list->finishCreation();
    return list;
}

void SlidingListView::prepareArrivingCell(const std::shared_ptr<UIView>& cell) {
    cell->setUserInteractionEnabled(true);
    // The clip is 300 wide, so a 300-wide cell centred at x -450 spans -600..-300 and is fully
    // hidden. It then slides to the shown centre 150, while the old cell goes to 450, spanning
    // 300..600, just past the right edge.
    cell->setCenter(CGPointMake(-450, 30));
}

std::shared_ptr<UIView> SlidingListView::makeContainer(int32_t slot) {
    // Slot i sits at y = 10 + 60 i: slot 0 at 10 and slot 4 at 250, ending at 310, where the
    // refresh button begins.
    auto container = std::make_shared<UIImageView>(CGRectMake(10, 10 + 60 * slot, 300, 60));
    container->setImage(UIImage::imageNamed("ipad-list-element"));
    container->setUserInteractionEnabled(true);
    return container;
}

std::shared_ptr<UIView> SlidingListView::makeClipView() {
    // Same size as the container, at its origin; clipping is what hides the cells parked at x -450
    // and x 450.
    auto clip = std::make_shared<UIView>(CGRectMake(0, 0, 300, 60));
    clip->setClipsToBounds(true);
    clip->setBackgroundColor(UIColor::clearColor());
    clip->setUserInteractionEnabled(true);
    return clip;
}

std::shared_ptr<UIButton> SlidingListView::makeRefreshButton() {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(10, 310, 300, 60));
    button->titleLabel()->setTextAlignment(NSTextAlignmentCenter);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    button->setBackgroundColor(UIColor::clearColor());
    const std::string title = NSLocalizedString("Refresh");
    button->setTitle_forState(title, UIControlStateNormal);
    button->setTitle_forState(title, UIControlStateSelected);
    button->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::darkGrayColor(), UIControlStateSelected);
    button->setBackgroundImage_forState(UIImage::imageNamed("ipad-list-item-selected"), UIControlStateNormal);
    button->setBackgroundImage_forState(UIImage::imageNamed("tabbar"), UIControlStateSelected | UIControlStateHighlighted);
    return button;
}

void SlidingListView::cellsWereHandedOver() {
    // Only cells that are buttons get the target; any other view in the ring is never reported.
    for (const auto& cell : cellSubViews()) {
        if (auto button = std::dynamic_pointer_cast<UIButton>(cell)) {
            // Once per cell however often it is handed over, as the platform keeps one pair.
            button->removeTarget_forControlEvents(this, UIControlEventTouchUpInside);
            button->addTarget_action_forControlEvents(this, &SlidingListView::cellTouched, UIControlEventTouchUpInside);
        }
    }
}

void SlidingListView::cellTouched(const std::shared_ptr<NSObject>& sender) {
    // With the same button at two ring positions, the first one is reported. A sender no longer in
    // the ring, for example after a new ring, gives -1 and no report.
    const int32_t k = ringIndexOf(sender.get());
    if (k < 0) return;
    // The delegate is weak; once the owning screen is gone, the touch is dropped.
    if (auto receiver = delegate())
        receiver->didSelectCellIn_selectedCellIndex(std::static_pointer_cast<SlidingListView>(shared_from_this()), k);
}

void SlidingListView::setShadowForView(const std::shared_ptr<UIView>& view) { setClearShadow(view, 1.0); }

void SlidingListView::setCornerForView(const std::shared_ptr<UIView>& view) {
    const auto& layer = view->layer();
    layer->setCornerRadius(1.0);
    layer->setBorderColor(UIColor::clearColor());
    layer->setBorderWidth(0.5);
}

std::shared_ptr<UIButton> SlidingListView::getSlidingListViewWithText_image_description(
    const std::string& text, const std::shared_ptr<UIImage>& image, const std::string& description) {
    auto cell = UIButton::buttonWithType(UIButtonTypeCustom);
    cell->setFrame(CGRectMake(0, 0, 300, 60));
    cell->setUserInteractionEnabled(true);

    auto picture = std::make_shared<UIImageView>(CGRectMake(5, 5, 50, 50));
    picture->setContentMode(UIViewContentModeScaleAspectFit);
    picture->setImage(image);
    // Tag 1000 is how updateImageForCell_imageToUpdate finds this picture again.
    picture->setTag(1000);
    cell->addSubview(picture);

    // The entries refer to the text and description parameters rather than copying them; both
    // outlive the loop.
    const struct {
        CGFloat y;
        const std::string& text;
        CGFloat size;
        std::shared_ptr<UIColor> colour;
    } lines[] = {{10, text, 16, UIColor::darkGrayColor()}, {30, description, 12, UIColor::grayColor()}};
    for (const auto& line : lines) {
        // Labels start at x 60, right of the picture (5 + 50), and end at 260, left of the arrow
        // centred at 280.
        auto label = std::make_shared<UILabel>(CGRectMake(60, line.y, 200, 25));
        label->setBackgroundColor(UIColor::clearColor());
        label->setText(line.text);
        label->setTextAlignment(NSTextAlignmentLeft);
        label->setFont(UIFont::boldSystemFontOfSize(line.size));
        label->setTextColor(line.colour);
        cell->addSubview(label);
    }

    // Made from the image, so the arrow takes the image's own size; centring it at y 30 puts it in
    // the middle of the 60-high cell.
    auto arrow = std::make_shared<UIImageView>(UIImage::imageNamed("arrow"));
    arrow->setContentMode(UIViewContentModeScaleAspectFit);
    arrow->setCenter(CGPointMake(280, 30));
    cell->addSubview(arrow);
    return cell;
}

void SlidingListView::updateImageForCell_imageToUpdate(const std::shared_ptr<UIView>& cell,
                                                       const std::shared_ptr<UIImage>& image) {
    // A null cell, or one without an image view under tag 1000, is left untouched.
    if (!cell) return;
    if (auto picture = std::dynamic_pointer_cast<UIImageView>(cell->viewWithTag(1000))) {
        picture->setImage(image);
        picture->setNeedsDisplay();
    }
}
