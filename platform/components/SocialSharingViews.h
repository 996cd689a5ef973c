#pragma once
// The local sharing component's own screens: the share edit view, the authorisation page, the
// network picker sheet and the short status tip. Each takes what it shows and calls back with
// the user's answer; the component decides what follows. Main thread.
#include "platform/components/ShareContent.h"
#include "platform/ui/UIViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UITextView;
class UIWindow;

// Modal, inside a navigation controller: the network's name and icon, the text for the person to
// edit, the picture; Cancel (or Escape) on the left, Send on the right of the bar. Send hands on
// the text as edited. The text has focus when the view appears only when asked (the share
// options' "show keyboard on appear"); otherwise a tap on it gives it focus.
class ShareEditViewController : public UIViewController {
public:
    ShareEditViewController(int32_t shareType, NSDictionary fields, bool powerByHidden, bool showKeyboardOnAppear,
                            std::function<void(const std::string& text)> onSend, std::function<void()> onCancel);
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool accessibilityPerformEscape() override;
    int32_t shareType() const { return shareType_; }
    // The text as the person has edited it.
    std::string text() const;

private:
    int32_t shareType_;
    NSDictionary fields_;
    bool powerByHidden_;
    bool showKeyboardOnAppear_;
    std::function<void(const std::string&)> onSend_;
    std::function<void()> onCancel_;
    std::shared_ptr<UITextView> textView_;
};

// Asks the user to let the application use the network's account: Authorise or Cancel (Escape).
class ShareAuthViewController : public UIViewController {
public:
    ShareAuthViewController(int32_t shareType, bool powerByHidden, std::function<void()> onAuthorise,
                            std::function<void()> onCancel);
    void viewDidLoad() override;
    bool accessibilityPerformEscape() override;
    int32_t shareType() const { return shareType_; }

private:
    int32_t shareType_;
    bool powerByHidden_;
    std::function<void()> onAuthorise_, onCancel_;
};

// A list of entries (icon and name) with an optional title and Cancel (Escape); a tap reports the
// index.
class ShareSheetViewController : public UIViewController {
public:
    struct Row {
        std::string title;
        std::shared_ptr<UIImage> icon;
    };
    ShareSheetViewController(std::optional<std::string> title, std::vector<Row> rows, bool powerByHidden,
                             std::function<void(size_t index)> onPick, std::function<void()> onCancel);
    void viewDidLoad() override;
    bool accessibilityPerformEscape() override;
    const std::vector<Row>& rows() const { return rows_; }

private:
    std::optional<std::string> title_;
    std::vector<Row> rows_;
    bool powerByHidden_;
    std::function<void(size_t)> onPick_;
    std::function<void()> onCancel_;
};

// The screen on top of the key window, from which the component presents; nullptr when none.
std::shared_ptr<UIViewController> SocialSharingPresenter();

// A short text over the top of the key window that goes by itself after two seconds.
void SocialSharingShowStatusTip(const std::string& text);
inline constexpr double kSocialSharingStatusTipSeconds = 2.0;
