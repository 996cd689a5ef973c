/*
 * Lays the pages out as full-size image views side by side in a paging scroll view, built once on
 * first show, with one empty page after them and a Skip button over the bottom right. The view is
 * the scroll view's delegate, which is how a swipe that comes to rest past the last page is
 * noticed. Taps, Skip and that swipe all lead to finish(), which tells the delegate, fades the
 * intro out and removes it.
 */
#include "platform/components/UIPagedIntroView.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kFadeSeconds = 0.3;

} // namespace

UIPagedIntroView::UIPagedIntroView(CGRect frame, std::vector<std::shared_ptr<UIPagedIntroPage>> pages)
    : UIView(frame), pages_(std::move(pages)) {
    // Null pages are dropped, so pageCount() and the page views count only real pages.
    pages_.erase(std::remove(pages_.begin(), pages_.end(), nullptr), pages_.end());
    setBackgroundColor(UIColor::blackColor());
    scrollView_ = std::make_shared<UIScrollView>(CGRect{{0, 0}, frame.size});
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    skipButton_ = std::make_shared<UIButton>();
    skipButton_->setTitle_forState(localizedText("IntroSkip", "Skip"), UIControlStateNormal);
    skipButton_->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
    skipButton_->setTitleColor_forState(UIColor::lightGrayColor(), UIControlStateHighlighted);
    // Readable over light and dark pages alike.
    skipButton_->setBackgroundColor(UIColor::colorWithWhite_alpha(0, 0.35));
    skipButton_->layer()->setCornerRadius(6);
}

// Runs once, on first show: the scroll delegate and the Skip handler need the shared self, and the
// page sizes come from the bounds at that moment.
void UIPagedIntroView::build() {
    if (built_) return;
    built_ = true;
    auto self = std::static_pointer_cast<UIPagedIntroView>(selfView());
    CGSize size = bounds().size;
    scrollView_->setFrame({{0, 0}, size});
    // One empty page after the last: swiping onto it finishes the intro.
    scrollView_->setContentSize({size.width * static_cast<CGFloat>(pages_.size() + 1), size.height});
    scrollView_->setDelegate(self);
    for (size_t i = 0; i < pages_.size(); ++i) {
        auto page = std::make_shared<UIImageView>(
            CGRect{{size.width * static_cast<CGFloat>(i), 0}, size});
        page->setImage(pages_[i]->bgImage());
        scrollView_->addSubview(page);
        pageViews_.push_back(page);
    }
    addSubview(scrollView_);
    std::weak_ptr<UIPagedIntroView> weakSelf = self;
    // The button is held by the intro, so the handler holds the intro weakly.
    skipButton_->addHandler_forControlEvents(
        [weakSelf](const std::shared_ptr<NSObject>&) {
            if (auto intro = weakSelf.lock()) intro->skipIntroduction();
        },
        UIControlEventTouchUpInside);
    addSubview(skipButton_);
    layoutSubviews();
}

void UIPagedIntroView::layoutSubviews() {
    CGRect b = bounds();
    // A 60x30 button 10 points from the right edge and 14 from the bottom.
    skipButton_->setFrame({{b.size.width - 70, b.size.height - 44}, {60, 30}});
}

void UIPagedIntroView::drawRect(CGRect) {}

size_t UIPagedIntroView::currentPageIndex() const {
    CGFloat w = bounds().size.width;
    if (w <= 0) return 0;
    // Rounds to the nearest page: offset 500 at width 320 gives 1.56, so page 2. The clamp lets
    // the result reach pageCount() on the empty page; a zero width gives 0.
    CGFloat page = std::round(scrollView_->contentOffset().x / w);
    return static_cast<size_t>(std::clamp<CGFloat>(page, 0, static_cast<CGFloat>(pages_.size())));
}

void UIPagedIntroView::showInView_animateDuration(const std::shared_ptr<UIView>& view, double seconds) {
    if (!view) return;
    build();
    setFrame(view->bounds());
    scrollView_->setFrame({{0, 0}, bounds().size});
    view->addSubview(selfView());
    if (seconds > 0) {
        // Starting at alpha 0 turns the animation into a fade-in.
        setAlpha(0);
        UIView::animateWithDuration_animations(seconds, [&] { setAlpha(1); });
    }
}

void UIPagedIntroView::skipIntroduction() { finish(); }

void UIPagedIntroView::scrollToPage(size_t index, bool animated) {
    if (finished_) return;
    // An index past the last page finishes, so a tap on the last page (index count-1, plus one)
    // ends the intro.
    if (index >= pages_.size()) return finish();
    scrollView_->setContentOffset_animated({bounds().size.width * static_cast<CGFloat>(index), 0}, animated);
}

void UIPagedIntroView::finish() {
    if (finished_) return;
    // Set first so that Skip, a tap and a swipe onto the empty page finish only once; touches are
    // then off for the fade.
    finished_ = true;
    auto self = std::static_pointer_cast<UIPagedIntroView>(selfView());
    setUserInteractionEnabled(false);
    if (auto d = delegate()) d->introDidFinish();
    UIView::animateWithDuration_animations_completion(
        kFadeSeconds, [&] { setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

void UIPagedIntroView::touchesBegan_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) { tapping_ = true; }

void UIPagedIntroView::touchesEnded_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
    if (!tapping_) return;
    tapping_ = false;
    // Only a touch that began and ended here without being cancelled turns the page.
    scrollToPage(currentPageIndex() + 1, true);
}

void UIPagedIntroView::touchesCancelled_withEvent(const UITouchSet&, const std::shared_ptr<UIEvent>&) {
    tapping_ = false;
}

void UIPagedIntroView::scrollViewDidEndDecelerating(const std::shared_ptr<UIScrollView>&) {
    // Coming to rest on the empty page after the last finishes the intro.
    if (currentPageIndex() >= pages_.size()) finish();
}

std::string UIPagedIntroView::description() const {
    // Pages are counted from 1 here.
    return NSStringWithFormat("<UIPagedIntroView page %zu of %zu>", currentPageIndex() + 1, pages_.size());
}
