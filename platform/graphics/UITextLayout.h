#pragma once
// The layout of a text a person edits: where each character and the caret stand, which caret
// stop a point is nearest to, and drawing. Laid out with Pango as labels are (same font, same
// wrapping), so an edited text looks like the label it replaces.
//
// Positions are byte offsets into the text, which is valid UTF-8. A caret stops only between
// whole characters as a person sees them (grapheme clusters): an emoji of several code points, a
// flag, or a CJK character is one step, and no stop ever falls inside a UTF-8 sequence.
//
//   UITextLayout layout(text, UIFont::systemFontOfSize(16), 228);   // wrapped at 228 points
//   CGRect caret = layout.caretRectForIndex(text.size());
//   size_t index = layout.indexAtPoint(tap);
//   layout.drawAtPoint(c, origin, UIColor::blackColor());
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class UIFont;
class UIColor;
typedef struct _PangoLayout PangoLayout;

// Where a line wraps between two characters with nothing between them (Chinese text, a word
// broken by characters), one index is both the end of the line above and the start of the next.
// Downstream puts the caret at the next line's start, as everywhere else; Upstream keeps it at
// the end of the line above (after End, or a tap past that line's end). Anywhere else the two
// are the same.
enum class UITextAffinity { Downstream, Upstream };

class UITextLayout {
public:
    // maxWidth > 0 wraps lines at that width (words first, a word longer than a line by
    // characters); otherwise each paragraph is one line. nullptr font: the system font of 17.
    UITextLayout(const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat maxWidth);
    ~UITextLayout();
    UITextLayout(const UITextLayout&) = delete;
    UITextLayout& operator=(const UITextLayout&) = delete;

    // The text as laid out (the one given, made valid).
    const std::string& text() const { return text_; }
    // Width of the widest line and height of all lines; an empty text is one line high.
    CGSize size() const;
    int lineCount() const;

    // The caret in front of the byte at index: its line's top and height, no width.
    CGRect caretRectForIndex(size_t index, UITextAffinity affinity = UITextAffinity::Downstream) const;
    // The caret stop nearest to the point (a point past a line's end gives that line's end), and
    // in *affinity the side of a wrap it stands on.
    size_t indexAtPoint(CGPoint point, UITextAffinity* affinity = nullptr) const;
    // The line shown around index: its first byte and where its caret stops at the end, which is
    // before a line break, and before the spaces a line wrapped at (they take no room).
    std::pair<size_t, size_t> lineRangeAtIndex(size_t index, UITextAffinity affinity = UITextAffinity::Downstream) const;
    // Whether index ends one line and starts the next, where the affinity tells them apart.
    bool isWrapBoundary(size_t index) const;
    // One rectangle per line covering the characters of [start, end).
    std::vector<CGRect> rectsForRange(size_t start, size_t end) const;

    // Draws the text with its top-left corner at origin (y-down user space), in the colour
    // (nullptr: the context's fill colour), clipped to clip.
    void drawAtPoint(const CGContextRef& c, CGPoint origin, const std::shared_ptr<UIColor>& color, CGRect clip) const;

private:
    // The line index is on, counting a wrap boundary as the line above when upstream.
    int lineNumberAtIndex(size_t index, UITextAffinity affinity) const;
    size_t lineEnd(int lineNumber) const;

    std::string text_;
    PangoLayout* layout_ = nullptr;
};

// The text with malformed UTF-8 replaced by U+FFFD marks.
std::string UITextValidUTF8(const std::string& text);
// The caret stops of a valid UTF-8 text, in order: 0, each boundary between grapheme clusters,
// and text.size().
std::vector<size_t> UITextCaretStops(const std::string& text);
// The stop before or after index (index itself at either end of the text); an index between
// stops counts as the stop before it.
size_t UITextPreviousCaretStop(const std::string& text, size_t index);
size_t UITextNextCaretStop(const std::string& text, size_t index);
