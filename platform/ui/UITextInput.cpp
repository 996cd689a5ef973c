/*
 * Holds the text, the selection and any input-method composition for a text view or field, and
 * turns typing, keys, taps and the pasteboard into changes of them. Edits go through
 * replaceSelection and selection moves through selectFrom; each change ends in changed, which
 * clears the Up/Down goal, restarts the caret's blink and calls the view's textInputDidChange.
 * Positions are snapped to caret stops using a cached UITextLayout of the shown text, which has
 * any marked text spliced in place of the selection. The blink timer re-arms itself each
 * kUITextCaretBlinkSeconds for as long as the owning view is first responder, and reaches the view
 * only through a weak pointer.
 */
#include "platform/ui/UITextInput.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UITextLayout.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIView.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <strings.h>

namespace {

// Pairs a key with the name a script uses for it; names are matched without regard to case.
struct KeyName {
    UIKey key;
    const char* name;
};
// The keys that can be named alone or after "shift+"; the four shortcut keys are not here, so
// "SelectAll" is not a valid name.
constexpr std::array<KeyName, 11> kKeyNames{{{UIKey::Backspace, "Backspace"},
                                             {UIKey::Delete, "Delete"},
                                             {UIKey::Enter, "Enter"},
                                             {UIKey::Left, "Left"},
                                             {UIKey::Right, "Right"},
                                             {UIKey::Home, "Home"},
                                             {UIKey::End, "End"},
                                             {UIKey::Up, "Up"},
                                             {UIKey::Down, "Down"},
                                             {UIKey::Tab, "Tab"},
                                             {UIKey::Escape, "Escape"}}};
// Ctrl with a letter.
constexpr std::array<KeyName, 4> kShortcuts{
    {{UIKey::SelectAll, "a"}, {UIKey::Copy, "c"}, {UIKey::Cut, "x"}, {UIKey::Paste, "v"}}};

// The lengths are compared first so that strncasecmp compares whole strings: "Ctrl" matches
// "ctrl", but "ct" does not.
bool equalIgnoringCase(const std::string& a, const char* b) {
    return a.size() == std::strlen(b) && strncasecmp(a.c_str(), b, a.size()) == 0;
}

// The caret stop at or before index.
size_t wholeTextStopAtOrBefore(const std::string& text, size_t index) {
    // Stops come from the whole string rather than the layout, for use where the layout shows
    // something else (marked text spliced in) or on the marked text itself.
    const auto stops = UITextCaretStops(text);
    // upper_bound finds the first stop past the index, so the stop before it is the greatest one
    // at or below the index. With stops {0, 1, 4, 5} and index 3, it points at 4 and 1 is
    // returned.
    auto it = std::upper_bound(stops.begin(), stops.end(), std::min(index, text.size()));
    return it == stops.begin() ? 0 : *std::prev(it);
}

std::shared_ptr<UIColor> caretColor() { return UIColor::colorWithRed_green_blue_alpha(0, 0.48, 1, 1); }
std::shared_ptr<UIColor> selectionColor() { return UIColor::colorWithRed_green_blue_alpha(0.7, 0.84, 1, 1); }

} // namespace

// Only the first '+' splits the name, so "shift+ctrl+a" gives modifier "shift" and key "ctrl+a",
// which matches nothing. Ctrl goes only with a, c, x and v and never carries shift; shift goes
// only with the keys in kKeyNames.
std::optional<UIKeyPress> UIKeyPressNamed(const std::string& name) {
    const size_t plus = name.find('+');
    if (plus != std::string::npos) {
        const std::string modifier = name.substr(0, plus), key = name.substr(plus + 1);
        if (equalIgnoringCase(modifier, "ctrl")) {
            for (const auto& entry : kShortcuts)
                if (equalIgnoringCase(key, entry.name)) return UIKeyPress{entry.key};
        } else if (equalIgnoringCase(modifier, "shift")) {
            for (const auto& entry : kKeyNames)
                if (equalIgnoringCase(key, entry.name)) return UIKeyPress{entry.key, true};
        }
        return std::nullopt;
    }
    for (const auto& entry : kKeyNames)
        if (equalIgnoringCase(name, entry.name)) return UIKeyPress{entry.key};
    return std::nullopt;
}

// The list is written by hand and must follow kKeyNames and kShortcuts when they change.
const char* UIKeyNameList() {
    return "Backspace, Delete, Enter, Left, Right, Home, End, Up, Down, Tab or Escape, each also with shift+, "
           "or ctrl+a, ctrl+c, ctrl+x, ctrl+v";
}

// One layout together with the width and set font it was built for. A change of text alone reuses
// it through setText.
struct UITextInput::LayoutCache {
    CGFloat width = 0;
    std::shared_ptr<UIFont> font; // as set (nullptr: the default)
    std::unique_ptr<UITextLayout> layout;
};

UITextInput::UITextInput(bool multiline) : multiline_(multiline) {}

// The timer's closure holds the view only weakly, but invalidating it here still stops it from
// firing after the input is gone.
UITextInput::~UITextInput() {
    if (blinkTimer_) blinkTimer_->invalidate();
}

// Casts across from this base to the sibling UIView base; this works because the text views derive
// from both.
UIView* UITextInput::owningView() const { return dynamic_cast<UIView*>(const_cast<UITextInput*>(this)); }

// Malformed UTF-8 is repaired before it is stored, any composition is dropped, and the caret goes
// to the end. changed(true) tells the view that the text itself changed.
void UITextInput::setText(const std::string& text) {
    text_ = UITextValidUTF8(text);
    marked_.clear();
    selectionStart_ = selectionEnd_ = text_.size();
    caretUpstream_ = activeAtStart_ = false;
    changed(true);
}

// With no font set, a new system font is made on every call; textLayout keys its cache on font_
// for that reason.
std::shared_ptr<UIFont> UITextInput::font() const { return font_ ? font_ : UIFont::systemFontOfSize(17); }

void UITextInput::setFont(std::shared_ptr<UIFont> font) {
    font_ = std::move(font);
    changed(false);
}

std::shared_ptr<UIColor> UITextInput::textColor() const { return textColor_ ? textColor_ : UIColor::blackColor(); }

// The start is snapped first, then the end is raised to at least the start and snapped too, so a
// reversed range collapses. For example, (5, 2) becomes a caret at the stop at or before 5.
void UITextInput::setSelectedRange(size_t start, size_t end) {
    start = stopAtOrBefore(start);
    end = stopAtOrBefore(std::max(start, end));
    selectionStart_ = start;
    selectionEnd_ = end;
    caretUpstream_ = activeAtStart_ = false;
    changed(false);
}

size_t UITextInput::stopAtOrBefore(size_t index) const {
    // The layout knows the stops of what it shows, which is the text while nothing is composed.
    return marked_.empty() ? textLayout().caretStopAtOrBefore(index) : wholeTextStopAtOrBefore(text_, index);
}

std::string UITextInput::selectedText() const {
    return text_.substr(selectionStart_, selectionEnd_ - selectionStart_);
}

// The marked text replaces the selection only in what is shown, not in text_. For example, text
// "abcd", selection [1,3) and marked "xy" show as "axyd".
std::string UITextInput::shownText() const {
    if (marked_.empty()) return text_;
    return text_.substr(0, selectionStart_) + marked_ + text_.substr(selectionEnd_);
}

// During a composition the caret lies inside the marked text. In the example above, with
// markedCaret_ 1, it is at 2 in "axyd".
size_t UITextInput::shownCaret() const { return marked_.empty() ? activeEnd() : selectionStart_ + markedCaret_; }

// The caret lands after the inserted bytes, and the insertion commits or ends any composition. For
// example, "abcd" with [1,3) replaced by "XYZ" becomes "aXYZd" with the caret at 4.
void UITextInput::replaceSelection(const std::string& text) {
    text_ = text_.substr(0, selectionStart_) + text + text_.substr(selectionEnd_);
    selectionStart_ = selectionEnd_ = selectionStart_ + text.size();
    marked_.clear();
    caretUpstream_ = activeAtStart_ = false;
    changed(true);
}

void UITextInput::moveCaret(size_t index, bool upstream) { selectFrom(index, index, upstream); }

// The ends are clamped to the text's length but not snapped; callers pass stops from the layout.
// activeAtStart_ records which end moves. For example, anchor 5 and active 2 give [2,5) with its
// start moving.
void UITextInput::selectFrom(size_t anchor, size_t active, bool upstream) {
    anchor = std::min(anchor, text_.size());
    active = std::min(active, text_.size());
    selectionStart_ = std::min(anchor, active);
    selectionEnd_ = std::max(anchor, active);
    activeAtStart_ = active < anchor;
    caretUpstream_ = upstream;
    changed(false);
}

// Upstream holds only while nothing is composed, because during a composition the caret is placed
// inside the marked text.
UITextAffinity UITextInput::caretAffinity() const {
    return caretUpstream_ && marked_.empty() ? UITextAffinity::Upstream : UITextAffinity::Downstream;
}

void UITextInput::insertText(const std::string& text) {
    if (!editable_) return;
    // Control characters pasted from elsewhere would show as nothing and make what is sent
    // unreadable to other programs (XML cannot carry them); tabs and line breaks stay.
    // (No byte of a longer UTF-8 sequence is below 0x80, so they can go before the text is mended.)
    std::string typed = text;
    // Removes the C0 controls except tab, LF and CR, and also DEL.
    std::erase_if(typed, [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7F;
    });
    // A field holds one line: a pasted line break becomes a blank, so an address or subject
    // pasted with its line's end still reads as typed and cannot fail the mail it goes into.
    if (!multiline_) {
        std::string line;
        for (size_t i = 0; i < typed.size(); ++i) {
            // A CR directly followed by LF is skipped, so the pair becomes a single blank:
            // "a\r\nb" becomes "a b", while "a\n\nb" gives two blanks.
            if (typed[i] == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') continue;
            line += typed[i] == '\r' || typed[i] == '\n' ? ' ' : typed[i];
        }
        typed = std::move(line);
    }
    // Of the rest, what XML cannot hold either (U+FFFE, U+FFFF) goes too.
    replaceSelection(XMLCharactersOnly(UITextValidUTF8(typed)));
}

// Marked text is repaired but not filtered as insertText filters; it does not change text_, so the
// call is changed(false). An empty string ends the composition and leaves the selection as it was.
void UITextInput::setMarkedText(const std::string& text, size_t caretBytes) {
    if (!editable_) return;
    marked_ = UITextValidUTF8(text);
    // Snapped to a whole character of the marked text; a caretBytes past its end is clamped to its
    // size.
    markedCaret_ = wholeTextStopAtOrBefore(marked_, caretBytes);
    caretUpstream_ = false;
    changed(false);
}

void UITextInput::pressKey(UIKey key, bool extend) {
    // Every key, including the pasteboard shortcuts, is ignored while a composition is in
    // progress.
    if (!marked_.empty()) return; // the input method's own keys while it composes
    const bool selection = selectionStart_ != selectionEnd_;
    const UITextLayout& layout = textLayout();
    const size_t active = activeEnd();
    // A move: the caret goes there, or with extend the selection's moving end does.
    auto moveTo = [&](size_t index, bool upstream = false) {
        selectFrom(extend ? anchorEnd() : index, index, upstream);
    };
    switch (key) {
    case UIKey::Backspace:
    case UIKey::Delete:
        if (!editable_) return;
        // With no selection, the range is widened by one whole character on the key's side, and
        // replaceSelection then deletes it. For example, in "héllo" with the caret at 3, right
        // after the two-byte é, Backspace takes [1,3).
        if (!selection) {
            if (key == UIKey::Backspace) {
                if (selectionEnd_ == 0) return;
                selectionStart_ = layout.previousCaretStop(selectionEnd_);
            } else {
                if (selectionEnd_ == text_.size()) return;
                selectionEnd_ = layout.nextCaretStop(selectionEnd_);
            }
        }
        replaceSelection("");
        return;
    case UIKey::Enter:
        // Enter does nothing in a single-line text; insertText also drops it when the text is not
        // editable.
        if (multiline_) insertText("\n");
        return;
    case UIKey::Left:
        // Left and Right do not check editable_, so they move the caret in read-only text too.
        // With a selection and no shift, they go to its edge rather than by one character.
        moveTo(selection && !extend ? selectionStart_ : layout.previousCaretStop(active));
        return;
    case UIKey::Right:
        moveTo(selection && !extend ? selectionEnd_ : layout.nextCaretStop(active));
        return;
    case UIKey::Home:
        // The line range is looked up with the caret's affinity, so a caret at a wrap point takes
        // the line it is drawn on.
        moveTo(multiline_ ? layout.lineRangeAtIndex(active, caretAffinity()).first : 0);
        return;
    case UIKey::End:
        if (!multiline_) {
            moveTo(text_.size());
        } else {
            // Where the line wrapped with nothing between it and the next, its end is the next
            // line's start: the caret stays on the line shown.
            const size_t end = layout.lineRangeAtIndex(active, caretAffinity()).second;
            moveTo(end, layout.isWrapBoundary(end));
        }
        return;
    case UIKey::Up:
    case UIKey::Down: {
        // A run of Up and Down keeps to the place across where it began, over shorter lines too.
        const CGFloat x = goalX_ ? *goalX_ : layout.caretRectForIndex(active, caretAffinity()).origin.x;
        UITextAffinity affinity = UITextAffinity::Downstream;
        const int direction = key == UIKey::Up ? -1 : 1;
        // Without a line above or below, the caret goes to the text's start or end.
        if (auto index = layout.indexOnAdjacentLine(active, caretAffinity(), direction, x, &affinity))
            moveTo(*index, affinity == UITextAffinity::Upstream);
        else
            moveTo(direction < 0 ? 0 : text_.size());
        // Set after moveTo, because moveTo ends in changed, which clears goalX_; setting it
        // earlier would lose it.
        goalX_ = x;
        return;
    }
    case UIKey::SelectAll: selectAll(); return;
    case UIKey::Copy: copy(); return;
    case UIKey::Cut: cut(); return;
    case UIKey::Paste: paste(); return;
    case UIKey::Tab:
    case UIKey::Escape:
        return;
    }
}

void UITextInput::selectAll() {
    marked_.clear();
    selectionStart_ = 0;
    selectionEnd_ = text_.size();
    caretUpstream_ = activeAtStart_ = false;
    changed(false);
}

// Copying works in text that is not editable; only cut and paste edit.
void UITextInput::copy() {
    if (selectionStart_ == selectionEnd_) return;
    UIPasteboard::generalPasteboard()->setString(selectedText());
}

void UITextInput::cut() {
    if (!editable_ || selectionStart_ == selectionEnd_) return;
    copy();
    replaceSelection("");
}

void UITextInput::paste() {
    const std::string text = UIPasteboard::generalPasteboard()->string();
    // Goes through insertText, so pasted text is filtered, has its line breaks replaced in a
    // field, and is ignored when not editable.
    if (!text.empty()) insertText(text);
}

const UITextLayout& UITextInput::textLayout() const {
    // A single line is laid out at width 0, meaning it never wraps; a multi-line text gets at
    // least 1, so a textWidth of 0 becomes 1.
    const CGFloat width = multiline_ ? std::max<CGFloat>(1, textWidth()) : 0;
    const std::string shown = shownText();
    // Keyed on the font as set: font() makes a new default font on every call, which would never
    // match the one laid out with.
    if (!layout_ || layout_->width != width || layout_->font != font_) {
        auto cache = std::make_unique<LayoutCache>();
        cache->layout = std::make_unique<UITextLayout>(shown, font(), width);
        cache->width = width;
        cache->font = font_;
        layout_ = std::move(cache);
    } else if (layout_->layout->text() != shown) {
        layout_->layout->setText(shown); // again only where the text changed
    }
    return *layout_->layout;
}

// The caret is 2 points wide and centred on the caret's x. With origin.x 2 and a caret at 10, it
// covers 11 to 13.
CGRect UITextInput::caretRect() const {
    const CGRect caret = textLayout().caretRectForIndex(shownCaret(), caretAffinity());
    const CGPoint origin = textOrigin();
    return CGRectMake(origin.x + caret.origin.x - 1, origin.y + caret.origin.y, 2, caret.size.height);
}

// Shown only for an empty selection in a focused view, and only during the on phase of the blink.
bool UITextInput::isCaretShown() const {
    return caretShown_ && selectionStart_ == selectionEnd_ && owningView()->isFirstResponder();
}

// Drawn in this order: the selection under the text, then the text, then the underline over it,
// and the caret last.
void UITextInput::drawTextInput(const CGContextRef& c, CGRect clip) const {
    if (!c) return;
    const UITextLayout& layout = textLayout();
    const CGPoint origin = textOrigin();
    auto shifted = [&](CGRect r) { return CGRectOffset(r, origin.x, origin.y); };
    const bool focused = owningView()->isFirstResponder();
    // The selection highlight is left out while unfocused or while composing.
    if (focused && marked_.empty() && selectionStart_ != selectionEnd_) {
        CGContextSetFillColorWithColor(c, selectionColor());
        for (const CGRect& r : layout.rectsForRange(selectionStart_, selectionEnd_)) CGContextFillRect(c, shifted(r));
    }
    layout.drawAtPoint(c, origin, textColor(), clip);
    if (!marked_.empty()) {
        CGContextSetFillColorWithColor(c, textColor());
        // In the shown text the marked text occupies [selectionStart_, selectionStart_ + its
        // size); each of its line rects gets a 1-point underline 1.5 above its bottom.
        for (const CGRect& r : layout.rectsForRange(selectionStart_, selectionStart_ + marked_.size()))
            CGContextFillRect(c, shifted(CGRectMake(r.origin.x, CGRectGetMaxY(r) - 1.5, r.size.width, 1)));
    }
    if (isCaretShown()) {
        CGContextSetFillColorWithColor(c, caretColor());
        CGContextFillRect(c, caretRect());
    }
}

void UITextInput::placeCaretAtPoint(CGPoint point) {
    marked_.clear();
    const CGPoint origin = textOrigin();
    UITextAffinity affinity = UITextAffinity::Downstream;
    // The point is moved into layout coordinates by subtracting the text's origin.
    const size_t index = textLayout().indexAtPoint(CGPointMake(point.x - origin.x, point.y - origin.y), &affinity);
    moveCaret(index, affinity == UITextAffinity::Upstream);
}

void UITextInput::touchDownInText(CGPoint point, int32_t tapCount) {
    // Any tap count of two or more selects a word.
    if (tapCount >= 2) selectWordAtPoint(point);
    else placeCaretAtPoint(point);
}

void UITextInput::extendSelectionToPoint(CGPoint point) {
    marked_.clear();
    const CGPoint origin = textOrigin();
    UITextAffinity affinity = UITextAffinity::Downstream;
    const size_t index = textLayout().indexAtPoint(CGPointMake(point.x - origin.x, point.y - origin.y), &affinity);
    // Extends from the anchor that placeCaretAtPoint left, so a drag selects from where the finger
    // went down.
    selectFrom(anchorEnd(), index, affinity == UITextAffinity::Upstream);
}

void UITextInput::selectWordAtPoint(CGPoint point) {
    marked_.clear();
    const CGPoint origin = textOrigin();
    const auto word = textLayout().wordRangeAtPoint(CGPointMake(point.x - origin.x, point.y - origin.y));
    selectFrom(word.first, word.second, false);
}

bool UITextInput::isPointInText(CGPoint point) const {
    const CGPoint origin = textOrigin();
    // Only the vertical extent is checked: any x on a line's row counts as being in the text.
    return point.y >= origin.y && point.y < origin.y + textLayout().size().height;
}

// Losing focus stops the blink and drops the composition; when focus is gained, changed restarts
// the blink.
void UITextInput::focusDidChange(bool focused) {
    if (!focused) {
        if (blinkTimer_) blinkTimer_->invalidate();
        blinkTimer_.reset();
        marked_.clear();
    }
    changed(false);
}

void UITextInput::changed(bool textChanged) {
    goalX_.reset();
    restartBlink();
    textInputDidChange(textChanged);
}

// Every change shows the caret solid and restarts the timer, so the caret does not blink off right
// after it moves.
void UITextInput::restartBlink() {
    caretShown_ = true;
    if (blinkTimer_) blinkTimer_->invalidate();
    blinkTimer_.reset();
    if (owningView()->isFirstResponder()) scheduleBlink();
}

void UITextInput::scheduleBlink() {
    // The timer holds the view weakly so that it cannot keep the view alive; shared_from_this
    // requires the view to be owned by a shared_ptr.
    std::weak_ptr<NSObject> weak = owningView()->shared_from_this();
    blinkTimer_ = NSTimer::scheduledTimerWithTimeInterval(kUITextCaretBlinkSeconds, [weak] {
        auto view = std::dynamic_pointer_cast<UIView>(weak.lock());
        auto* input = dynamic_cast<UITextInput*>(view.get());
        if (!input) return;
        // This firing is finished, so its timer is dropped before a new one may be scheduled.
        input->blinkTimer_.reset();
        if (!view->isFirstResponder()) return; // it left its window without letting go
        input->caretShown_ = !input->caretShown_;
        input->scheduleBlink();
    });
}
