#pragma once
// The layout of a text a person edits: where each character and the caret stand, which caret
// stop a point is nearest to, and drawing. Laid out with Pango as labels are (same font, same
// wrapping), so an edited text looks like the label it replaces.
//
// Positions are byte offsets into the text, which is valid UTF-8. A caret stops only between
// whole characters as a person sees them (grapheme clusters): an emoji of several code points, a
// flag, or a CJK character is one step, and no stop ever falls inside a UTF-8 sequence.
//
// A long text is laid out in pieces of a few kilobytes (whole paragraphs where they are short
// enough, else cut where a line starts), stacked one under the other, or side by side on one
// line; setText lays out again only the pieces an edit touched, so a key press in a text of
// 100 000 characters costs about what it costs in a short one. A line cut between two pieces
// is not filled up again from the next piece until that piece is edited too.
//
//   UITextLayout layout(text, UIFont::systemFontOfSize(16), 228);   // wrapped at 228 points
//   CGRect caret = layout.caretRectForIndex(text.size());
//   size_t index = layout.indexAtPoint(tap);
//   layout.drawAtPoint(c, origin, UIColor::blackColor());
#include "platform/graphics/CGContext.h"
#include "platform/graphics/CGGeometry.h"

#include <cstddef>
#include <memory>
#include <optional>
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
    // Lays out the text (made valid) in place of the one before, again only where they differ.
    void setText(const std::string& text);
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
    // The caret stop on the line shown above (direction < 0) or below the one of index that is
    // nearest to x, with its affinity in *affinity; nullopt on the first or last line.
    std::optional<size_t> indexOnAdjacentLine(size_t index, UITextAffinity affinity, int direction, CGFloat x,
                                              UITextAffinity* adjacentAffinity = nullptr) const;
    // The word under the point, as the text's word breaks give it ("it's" is one word, a Chinese
    // character is one, and so is a run of blanks).
    std::pair<size_t, size_t> wordRangeAtPoint(CGPoint point) const;

    // Caret stops of the text (as UITextCaretStops gives them), found from the pieces around
    // index only.
    size_t previousCaretStop(size_t index) const;
    size_t nextCaretStop(size_t index) const;
    size_t caretStopAtOrBefore(size_t index) const;

    // Draws the text with its top-left corner at origin (y-down user space), in the colour
    // (nullptr: the context's fill colour), clipped to clip.
    void drawAtPoint(const CGContextRef& c, CGPoint origin, const std::shared_ptr<UIColor>& color, CGRect clip) const;

private:
    struct Piece;
    // Where index falls: its piece, and the line of that piece, counting a wrap boundary as the
    // line above when upstream.
    struct Location {
        size_t piece = 0;
        int line = 0;
    };
    Location locate(size_t index, UITextAffinity affinity) const;
    // The last piece that starts at or before index.
    size_t pieceAt(size_t index) const;
    size_t pieceEnd(size_t piece) const;
    // Where the caret stops at the end of a line of a piece.
    size_t lineEnd(size_t piece, int lineNumber) const;
    bool wrapsAfter(size_t piece, int lineNumber) const;
    // The caret stops of a piece, from its start to its end.
    std::vector<size_t> pieceStops(size_t piece) const;
    // Lays out [start, end) of the text as pieces, the last followed by lastSeparator bytes.
    std::vector<Piece> layOutPieces(size_t start, size_t end, size_t lastSeparator) const;
    Piece makePiece(size_t start, size_t length, size_t separator) const;
    size_t softCut(size_t start, size_t limit) const;
    // Stacks the pieces from the first given on.
    void placePieces(size_t from);
    CGPoint pieceOrigin(size_t piece) const;
    // What lies under a point: the piece across whose span it falls, and Pango's index in that
    // piece with its trailing count.
    struct Hit {
        size_t piece = 0;
        int index = 0;
        int trailing = 0;
    };
    Hit hitAtPoint(CGPoint point) const;

    std::string text_;
    std::shared_ptr<UIFont> font_;
    CGFloat maxWidth_ = 0; // 0: one line
    std::vector<Piece> pieces_;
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
