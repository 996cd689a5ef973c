#pragma once
// Covering any view with the busy overlay: a dimmed layer with a spinner and a line of text that
// takes every touch on the view until it is removed. There is one overlay at a time; removal
// acts on the current one wherever it is. Main thread only.
//
//   showActivity(view(), NSLocalizedString("ProcessSymbol"));
//   ...
//   removeActivity(view());
#include "platform/ui/UIView.h"

#include <memory>
#include <optional>
#include <string>

// The heads-up progress view, a second overlay kind that findActivity looks for. Nothing in the
// application shows one; the busy overlay is not of this kind.
class UIProgressHUD : public UIView {
public:
    using UIView::UIView;
    std::string description() const override { return "<UIProgressHUD>"; }
};

// Shows the overlay over view with the text; no text (std::nullopt) shows "加载中". An overlay
// already showing is removed first, without animation.
void showActivity(const std::shared_ptr<UIView>& view, const std::optional<std::string>& text);

// Fades the current overlay out; does nothing when none shows. The receiver does not matter.
void removeActivity(const std::shared_ptr<UIView>& view);

// The first direct subview of view, in subview order, that is a heads-up progress view.
std::shared_ptr<UIView> findActivity(const std::shared_ptr<UIView>& view);

// Shows the overlay with the text, then removes whatever overlay is current after the interval.
void showTip_andTimeInterval(const std::shared_ptr<UIView>& view, const std::string& text, float interval);
