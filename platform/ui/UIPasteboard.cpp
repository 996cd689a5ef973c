/*
 * Keeps the general pasteboard's text in the process, or passes reads and writes to a
 * host-supplied pair of functions.
 */
#include "platform/ui/UIPasteboard.h"

std::shared_ptr<UIPasteboard> UIPasteboard::generalPasteboard() {
    static const auto pasteboard = std::make_shared<UIPasteboard>();
    return pasteboard;
}

std::string UIPasteboard::string() const { return store_.read ? store_.read() : text_; }

void UIPasteboard::setString(const std::string& text) {
    if (store_.write) store_.write(text);
    else text_ = text;
}

void UIPasteboard::setStore(Store store) {
    // A store with only one function set is dropped, so reads and writes go back to text_, which
    // keeps its old value.
    store_ = (store.read && store.write) ? std::move(store) : Store{};
}
