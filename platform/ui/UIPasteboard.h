#pragma once
// The general pasteboard: the text that Copy and Cut leave and Paste takes. It lives in the
// process unless a host routes it through the desktop's clipboard (the window host does), so
// headless runs and tests never touch the desktop's. Main thread only.
//
//   UIPasteboard::generalPasteboard()->setString("copied");
//   std::string text = UIPasteboard::generalPasteboard()->string();
#include "platform/foundation/NSObject.h"

#include <functional>
#include <memory>
#include <string>

class UIPasteboard : public NSObject {
public:
    static std::shared_ptr<UIPasteboard> generalPasteboard();

    // "" when it holds no text.
    std::string string() const;
    void setString(const std::string& text);

    // Where the text is kept: a host's clipboard (both functions set), or the process's own
    // (both empty).
    struct Store {
        std::function<std::string()> read;
        std::function<void(const std::string&)> write;
    };
    void setStore(Store store);

    std::string description() const override { return "<UIPasteboard>"; }

private:
    std::string text_;
    Store store_;
};
