#pragma once
// Text a person types into: what the text views and fields (UITextView, UITextField) share. The
// text, a caret or selection, and the text an input method is composing (marked text, shown
// underlined until it is committed); typing, the editing keys and the pasteboard; the caret
// drawn and blinking on the run loop's clock while the view has focus.
//
// Hosts hand the focused view what the desktop types:
//   auto input = std::dynamic_pointer_cast<UITextInput>(window->firstResponder());
//   input->insertText("你好");            // at the caret, in place of the selection
//   input->setMarkedText("ni", 2);        // an input method's composition so far
//   input->pressKey(UIKey::Backspace);    // one whole character
//   input->pressKey(UIKey::Left, true);   // Shift+Left: the selection grows by a character
//
// Positions are byte offsets into the text, which is always valid UTF-8 (malformed input is
// repaired with replacement marks), and lie only between whole characters as a person sees them.
// Main thread only.
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

class NSTimer;
class UIColor;
class UIFont;
class UITextLayout;
class UIView;
enum class UITextAffinity;

// The keys with a meaning for text: Tab and Escape are the hosts' (the next field, leaving the
// text); SelectAll, Copy, Cut and Paste are Ctrl+A, C, X and V.
enum class UIKey : int32_t {
    Backspace, Delete, Enter, Left, Right, Home, End, Up, Down, Tab, Escape, SelectAll, Copy, Cut, Paste
};

// A key with Shift held or not.
struct UIKeyPress {
    UIKey key;
    bool shift = false;
};

// The key a script names ("Backspace", "enter", "shift+Left", "ctrl+c"...: any case); nullopt for
// any other name.
std::optional<UIKeyPress> UIKeyPressNamed(const std::string& name);
// The names, for messages.
const char* UIKeyNameList();

inline constexpr double kUITextCaretBlinkSeconds = 0.5;

class UITextInput {
public:
    virtual ~UITextInput();

    const std::string& text() const { return text_; }
    // Replaces the text; the caret goes to its end.
    void setText(const std::string& text);
    // The system font of 17 points when never set.
    std::shared_ptr<UIFont> font() const;
    void setFont(std::shared_ptr<UIFont> font);
    // Black when never set.
    std::shared_ptr<UIColor> textColor() const;
    void setTextColor(std::shared_ptr<UIColor> color) { textColor_ = std::move(color); }
    // A text that is not editable still moves its caret but takes no typing.
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isMultiline() const { return multiline_; }

    // The selection [first, second); the caret is an empty one. Set ranges are clamped to the
    // text and moved to whole characters.
    std::pair<size_t, size_t> selectedRange() const { return {selectionStart_, selectionEnd_}; }
    void setSelectedRange(size_t start, size_t end);
    std::string selectedText() const;
    // What an input method is composing ("" when nothing is).
    const std::string& markedText() const { return marked_; }

    // Typing. Each does nothing on a text that is not editable.
    // Inserts at the caret, in place of the selection and of any marked text.
    void insertText(const std::string& text);
    // Shows text as being composed in place of the selection, with the caret after caretBytes
    // of it; "" ends the composition without text.
    void setMarkedText(const std::string& text, size_t caretBytes);
    // Backspace and Delete remove the selection or one whole character, Left and Right move by
    // one (or to the selection's edge), Home and End to the ends of the line shown, Up and Down
    // to the line shown above or below at the caret's place across it (on the first or last line:
    // to the start or end), and Enter starts a new line where the text has lines. With extend
    // (Shift) the moves take the selection's moving end along and leave its other end where the
    // selection started. While an input method composes, the keys are its own and do nothing
    // here; Tab and Escape never do anything here (hosts move focus and leave the text).
    void pressKey(UIKey key, bool extend = false);
    void selectAll();
    // The selection to the general pasteboard; nothing without a selection.
    void copy();
    void cut();
    void paste();

    // The caret in the view's coordinates (at the selection's moving end when there is one).
    CGRect caretRect() const;
    // Whether the caret shows now (it blinks while the view has focus).
    bool isCaretShown() const;

protected:
    explicit UITextInput(bool multiline);

    // Where the text's first line starts, in the view's bounds coordinates.
    virtual CGPoint textOrigin() const = 0;
    // The width lines wrap at (multi-line texts); single lines never wrap.
    virtual CGFloat textWidth() const = 0;
    // After every change of the text, the caret, the marked text or focus: the view keeps the
    // caret in sight. textChanged: the text itself changed.
    virtual void textInputDidChange(bool textChanged) = 0;

    // For the views.
    // The layout of what is shown (the text with any marked text in it) at the view's width.
    const UITextLayout& textLayout() const;
    // Draws the selection, the text, the marked text's underline and the caret.
    void drawTextInput(const CGContextRef& c, CGRect clip) const;
    // A tap at the point (view coordinates): ends any composition and puts the caret there.
    void placeCaretAtPoint(CGPoint point);
    // A finger down on the text (view coordinates): the caret there, or on the second tap of a run
    // the word there.
    void touchDownInText(CGPoint point, int32_t tapCount);
    // A finger dragged from where placeCaretAtPoint put the caret: selects from there to the point.
    void extendSelectionToPoint(CGPoint point);
    // A double tap: selects the word at the point.
    void selectWordAtPoint(CGPoint point);
    // Whether the point (view coordinates) lies on the text's lines, not in the room below them.
    bool isPointInText(CGPoint point) const;
    // Called by the views when they gain or lose focus.
    void focusDidChange(bool focused);

private:
    UIView* owningView() const;
    // The text shown (marked text inside) and where the caret is in it.
    std::string shownText() const;
    size_t shownCaret() const;
    void replaceSelection(const std::string& text);
    void moveCaret(size_t index, bool upstream = false);
    // The selection from the anchor to the moving end (either way round).
    void selectFrom(size_t anchor, size_t active, bool upstream);
    size_t activeEnd() const { return activeAtStart_ ? selectionStart_ : selectionEnd_; }
    size_t anchorEnd() const { return activeAtStart_ ? selectionEnd_ : selectionStart_; }
    size_t stopAtOrBefore(size_t index) const;
    UITextAffinity caretAffinity() const;
    void changed(bool textChanged);
    void restartBlink();
    void scheduleBlink();

    bool multiline_;
    std::string text_;
    size_t selectionStart_ = 0, selectionEnd_ = 0;
    // The caret stands at the end of the line above where its index also starts the next line
    // (set by End and a tap past a line's end; any other move or edit clears it).
    bool caretUpstream_ = false;
    // The moving end of a selection is its start (Shift+Left from a caret).
    bool activeAtStart_ = false;
    // Where across the line Up and Down keep the caret, from the first of a run of them.
    std::optional<CGFloat> goalX_;
    std::string marked_;
    size_t markedCaret_ = 0;
    std::shared_ptr<UIFont> font_;
    std::shared_ptr<UIColor> textColor_;
    bool editable_ = true;
    bool caretShown_ = true;
    std::shared_ptr<NSTimer> blinkTimer_;

    struct LayoutCache;
    mutable std::unique_ptr<LayoutCache> layout_;
};
