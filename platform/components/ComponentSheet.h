#pragma once
// The common look of the local compose sheet, mail composer and store sheet: a screen presented
// modally, with a header bar (a heading between the sheet's buttons) and a white page below it
// on which each sheet lays out what it shows. The buttons are registered as outlets by name, so
// drivers and scripts can find them. The first button left of the heading is the sheet's way
// out (Cancel, Close): Escape presses it. The sharing component's edit view has the sheets' text.
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIButton;
class UILabel;
class UITextView;

// An editable text in the components' look (the system font at fontSize, dark grey) on parent, at
// the frame's place and width: as tall as its text needs there, from the frame's height up to
// maxHeight (a taller text scrolls inside it).
std::shared_ptr<UITextView> addComponentTextView(UIView& parent, const std::string& text, CGRect frame,
                                                 CGFloat fontSize, CGFloat maxHeight);

class ComponentSheetViewController : public UIViewController {
public:
    void viewDidLoad() override;

    // The page under the header, in the root view's coordinates of a 320-point screen.
    const std::shared_ptr<UIView>& pageView() const { return page_; }
    const std::shared_ptr<UILabel>& headingLabel() const { return heading_; }
    std::shared_ptr<UIButton> sheetButton(const std::string& outletName) const;
    bool accessibilityPerformEscape() override;

protected:
    struct SheetButton {
        std::string caption;
        std::string outletName;
        bool leading; // left of the heading (else right, in order)
        std::function<void()> action;
    };
    virtual std::string sheetHeading() const = 0;
    virtual std::vector<SheetButton> sheetButtons() = 0;
    // A button calling method on this sheet while the sheet lives (the button does not keep it).
    template <class Sheet>
    SheetButton buttonCalling(std::string caption, std::string outletName, bool leading, void (Sheet::*method)()) {
        std::weak_ptr<Sheet> weak = std::static_pointer_cast<Sheet>(shared_from_this());
        return {std::move(caption), std::move(outletName), leading, [weak, method] {
                    if (auto self = weak.lock()) ((*self).*method)();
                }};
    }
    // Lays out the sheet's own content on the page (width 320).
    virtual void buildPage(UIView& page) = 0;

    // A wrapped text on the page at y, as wide as the page less margins; returns its bottom.
    CGFloat addText(UIView& page, const std::string& text, CGFloat y, CGFloat fontSize, bool bold = false,
                    const std::string& outletName = "");
    // An editable text on the page as addComponentTextView makes it, registered under outletName.
    std::shared_ptr<UITextView> addTextView(UIView& page, const std::string& text, CGRect frame, CGFloat fontSize,
                                            CGFloat maxHeight, const std::string& outletName);

private:
    std::shared_ptr<UIView> page_;
    std::shared_ptr<UILabel> heading_;
    std::vector<std::pair<std::string, std::shared_ptr<UIButton>>> buttons_;
    std::shared_ptr<UIButton> wayOut_;
};
