/*
 * Lays out UTF-8 text with Pango as a row of pieces, each with its own PangoLayout over a byte
 * range of the text. With a positive maxWidth the pieces stack downwards, and each piece's offset
 * is its top. Without one they sit side by side on one line, and the offset is its left edge. The
 * constructor and setText build pieces with layOutPieces (which uses softCut and makePiece), then
 * placePieces chains their offsets. Every query maps a byte index to a piece with pieceAt and then
 * to a line of that piece's layout. setText lays out again only the pieces an edit touches,
 * shifting the starts of those after it.
 */
#include "platform/graphics/UITextLayout.h"

#include "platform/graphics/CGContextPrivate.h"
#include "platform/graphics/PangoSupport.h"
#include "platform/graphics/UIColor.h"

#include <algorithm>
#include <cmath>

namespace {

// Pango works in fixed-point units of PANGO_SCALE (1024) per point: points(2048) is 2.0, and
// pangoUnits(1.5) rounds to 1536.
double points(int pangoUnits) { return pangoUnits / double(PANGO_SCALE); }
int pangoUnits(CGFloat points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }

// lineEnd uses this to strip break bytes from the end of a line that does not wrap.
bool isLineBreakByte(char c) { return c == '\n' || c == '\r'; }

// A piece takes whole paragraphs up to this size; a longer paragraph is cut into pieces of
// about kCutBytes. Small enough that laying one out again stays far below a frame.
constexpr size_t kPieceBytes = 2048;
// softCut starts looking for a cut this far in and moves back from there, so a cut piece stays
// under kPieceBytes.
constexpr size_t kCutBytes = 1536;

// The bytes of the line break at i (\n, \r or \r\n), 0 where there is none.
size_t separatorAt(const std::string& text, size_t i) {
    // "\r\n" at i gives 2, so the pair is skipped as one break and never splits into two empty
    // paragraphs.
    if (i >= text.size()) return 0;
    if (text[i] == '\n') return 1;
    if (text[i] == '\r') return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    return 0;
}

// Byte offsets of the characters of a layout's text, and its end.
std::vector<size_t> characterOffsets(const char* text, size_t length) {
    std::vector<size_t> offsets;
    // offsets[i] is where character i starts, which lines up with index i of Pango's log attrs
    // (one per character plus one for the end). For "aé" (61 C3 A9) this gives {0, 1, 3}.
    for (const char* p = text; p < text + length; p = g_utf8_next_char(p)) offsets.push_back(static_cast<size_t>(p - text));
    offsets.push_back(length);
    return offsets;
}

} // namespace

// Each piece covers text_[start, start + length), and the next piece starts at start + length +
// separator. The separator bytes belong to no layout, and the last piece's separator is the one
// handed to layOutPieces.
struct UITextLayout::Piece {
    struct Unref {
        // The piece owns its layout and drops the reference when it is destroyed or reset.
        void operator()(PangoLayout* l) const { g_object_unref(l); }
    };
    size_t start = 0, length = 0;
    size_t separator = 0; // bytes of the line break after it; 0 where the next piece goes on the same paragraph
    std::unique_ptr<PangoLayout, Unref> layout;
    // Right and bottom edges of the logical extents, so any offset of the layout's origin is
    // included.
    CGFloat width = 0, height = 0;
    int lines = 1;
    CGFloat offset = 0; // its top (several lines) or its left (one line)
    int firstLine = 0;  // lines shown before it
};

// Builds one path from only the lines that meet the clip, then fills it once inside the clip's
// device box. A continue in this do-while still reaches the condition, so lines above the clip are
// skipped and the iterator still advances. The first line below the clip ends the loop.
void pellora::fillLayout(const CGContextRef& c, PangoLayout* layout, double x, double y, CGRect clip,
                         const std::shared_ptr<UIColor>& color) {
    cairo_t* cr = c->cr();
    CGContextSaveGState(c);
    CGContextClipToRect(c, clip);
    if (color) CGContextSetFillColorWithColor(c, color);
    cairo_new_path(cr);
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        if (y + points(bottom) < clip.origin.y) continue;
        if (y + points(top) > CGRectGetMaxY(clip)) break;
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        // Each line is placed at its logical left and its baseline, both relative to the layout's
        // top left at (x, y).
        cairo_move_to(cr, x + points(logical.x), y + points(pango_layout_iter_get_baseline(iter)));
        pango_cairo_layout_line_path(cr, pango_layout_iter_get_line_readonly(iter));
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    c->paint(c->deviceBox(clip.origin.x, clip.origin.y, CGRectGetMaxX(clip), CGRectGetMaxY(clip)), [&] {
        cairo_set_operator(cr, c->op());
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
        // When setSource returns false, the fill goes into a group that is then painted with the
        // state's alpha. Otherwise it is filled straight away.
        if (!c->setSource(c->gs.fill)) {
            cairo_push_group(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            c->setSource(c->gs.fill);
            cairo_fill(cr);
            cairo_pop_group_to_source(cr);
            cairo_paint_with_alpha(cr, c->gs.alpha);
        } else {
            cairo_fill(cr);
        }
    });
    // Drops the text path so it cannot join the next drawing in this context, and restoring the
    // state undoes the clip and colour.
    cairo_new_path(cr);
    CGContextRestoreGState(c);
}

// Invalid byte sequences are replaced, so later code can step character by character with
// g_utf8_next_char.
std::string UITextValidUTF8(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

// Returns the ascending byte offsets where a caret may stand, taken from Pango's cursor positions
// with a fixed language tag. Both ends are always included, so "aé" gives {0, 1, 3}.
std::vector<size_t> UITextCaretStops(const std::string& text) {
    const glong characters = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
    // pango_get_log_attrs needs one entry per character plus one for the end.
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(characters) + 1);
    pango_get_log_attrs(text.data(), static_cast<int>(text.size()), -1, pango_language_from_string("zh-cn"),
                        attrs.data(), static_cast<int>(attrs.size()));
    std::vector<size_t> stops;
    const char* p = text.data();
    for (glong i = 0; i <= characters; ++i) {
        // The ends are always stops, whatever the break rules say about them.
        if (i == 0 || i == characters || attrs[static_cast<size_t>(i)].is_cursor_position)
            stops.push_back(static_cast<size_t>(p - text.data()));
        if (i < characters) p = g_utf8_next_char(p);
    }
    return stops;
}

// lower_bound finds the first stop at or after index, and the one before it is the answer. With
// stops {0, 1, 3}, index 2 or 3 gives 1, and index 0 gives 0.
size_t UITextPreviousCaretStop(const std::string& text, size_t index) {
    const auto stops = UITextCaretStops(text);
    auto it = std::lower_bound(stops.begin(), stops.end(), std::min(index, text.size()));
    return it == stops.begin() ? 0 : *std::prev(it);
}

// upper_bound finds the first stop after index. With stops {0, 1, 3}, index 1 gives 3, and an
// index past the last stop gives the text's length.
size_t UITextNextCaretStop(const std::string& text, size_t index) {
    const auto stops = UITextCaretStops(text);
    auto it = std::upper_bound(stops.begin(), stops.end(), index);
    return it == stops.end() ? text.size() : *it;
}

// A non-positive or non-finite width becomes 0, which every method reads as one unwrapped row of
// pieces. Offsets can only be placed after all pieces exist.
UITextLayout::UITextLayout(const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat maxWidth)
    : text_(UITextValidUTF8(text)), font_(font), maxWidth_(maxWidth > 0 && std::isfinite(maxWidth) ? maxWidth : 0) {
    pieces_ = layOutPieces(0, text_.size(), 0);
    placePieces(0);
}

UITextLayout::~UITextLayout() = default;

// Lays out text_[start, start + length) alone. With a width, it wraps at words first and splits a
// word by characters only when the word is wider than the line.
UITextLayout::Piece UITextLayout::makePiece(size_t start, size_t length, size_t separator) const {
    Piece piece;
    piece.start = start;
    piece.length = length;
    piece.separator = separator;
    piece.layout.reset(pellora::newTextLayout(text_.substr(start, length), font_));
    if (maxWidth_ > 0) {
        pango_layout_set_width(piece.layout.get(), pangoUnits(maxWidth_));
        pango_layout_set_wrap(piece.layout.get(), PANGO_WRAP_WORD_CHAR);
    }
    PangoRectangle logical;
    pango_layout_get_extents(piece.layout.get(), nullptr, &logical);
    piece.width = points(logical.x + logical.width);
    piece.height = points(logical.y + logical.height);
    piece.lines = pango_layout_get_line_count(piece.layout.get());
    return piece;
}

// Chooses where a run longer than a piece ends, so that a piece ends where the whole layout would
// end a line. The cut starts at start + kCutBytes or the limit, whichever is less.
size_t UITextLayout::softCut(size_t start, size_t limit) const {
    size_t cut = std::min(start + kCutBytes, limit);
    while (cut > start && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    Piece trial = makePiece(start, cut - start, 0);
    PangoLayout* layout = trial.layout.get();
    // Where a line starts, the next piece goes on as the one layout would have. Not the last
    // line's start: the cut may have shortened a word that then fitted on the line above.
    if (maxWidth_ > 0 && trial.lines >= 2) {
        const int line = trial.lines >= 3 ? trial.lines - 2 : 1;
        return start + static_cast<size_t>(pango_layout_get_line_readonly(layout, line)->start_index);
    }
    // One line: where a line may break, else between two whole characters.
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(layout, &count);
    const auto offsets = characterOffsets(text_.data() + start, cut - start);
    size_t fallback = 0;
    // Walks back from the cut over interior characters, skipping the cut itself at the last
    // offset. It returns the latest line-break opportunity and keeps the latest cursor position as
    // a fallback. With neither, the cut stands.
    for (size_t i = offsets.size() - 1; i > 0; --i) {
        if (i >= static_cast<size_t>(count) || !attrs[i].is_cursor_position || i + 1 == offsets.size()) continue;
        if (attrs[i].is_line_break) return start + offsets[i];
        if (!fallback) fallback = offsets[i];
    }
    return start + (fallback ? fallback : cut - start);
}

// Returns pieces covering [start, end), always at least one, so an empty text still has one empty
// piece. The last piece takes lastSeparator, and each earlier one takes the break that follows it.
std::vector<UITextLayout::Piece> UITextLayout::layOutPieces(size_t start, size_t end, size_t lastSeparator) const {
    std::vector<Piece> pieces;
    size_t from = start;
    while (true) {
        size_t to = from, separator = 0;
        if (maxWidth_ > 0) {
            // Whole paragraphs while they fit; a paragraph too long for a piece of its own is cut.
            for (size_t scan = from;;) {
                size_t paragraphEnd = scan;
                while (paragraphEnd < end && !separatorAt(text_, paragraphEnd)) ++paragraphEnd;
                if (paragraphEnd - from > kPieceBytes) {
                    // Only a paragraph that alone exceeds the limit is cut, and its pieces get
                    // separator 0 because the paragraph goes on.
                    if (to == from) to = softCut(from, paragraphEnd), separator = 0;
                    break;
                }
                to = paragraphEnd;
                separator = paragraphEnd < end ? separatorAt(text_, paragraphEnd) : 0;
                if (paragraphEnd >= end) break;
                scan = paragraphEnd + separator;
            }
        } else {
            // Without a width, text is cut by size only, so line breaks stay inside the layouts.
            to = end - from > kPieceBytes ? softCut(from, end) : end;
        }
        if (to >= end) {
            pieces.push_back(makePiece(from, end - from, lastSeparator));
            return pieces;
        }
        pieces.push_back(makePiece(from, to - from, separator));
        from = to + separator;
    }
}

// Recomputes placement from piece from onwards, since each piece follows the one before. Wrapped
// heights of 40 and 20 give offsets 0, 40 and 60. firstLine only grows when pieces stack.
void UITextLayout::placePieces(size_t from) {
    for (size_t i = from; i < pieces_.size(); ++i) {
        Piece& piece = pieces_[i];
        if (i == 0) {
            piece.offset = 0;
            piece.firstLine = 0;
            continue;
        }
        const Piece& before = pieces_[i - 1];
        piece.offset = before.offset + (maxWidth_ > 0 ? before.height : before.width);
        piece.firstLine = before.firstLine + (maxWidth_ > 0 ? before.lines : 0);
    }
}

// Replaces the text while keeping the layouts of pieces the edit does not reach.
void UITextLayout::setText(const std::string& text) {
    std::string valid = UITextValidUTF8(text);
    // The edit is what lies between the longest common start and end of the two texts.
    size_t prefix = 0;
    const size_t shorter = std::min(valid.size(), text_.size());
    while (prefix < shorter && valid[prefix] == text_[prefix]) ++prefix;
    size_t suffix = 0;
    while (suffix < shorter - prefix && valid[valid.size() - 1 - suffix] == text_[text_.size() - 1 - suffix]) ++suffix;
    if (prefix == valid.size() && prefix == text_.size()) return;
    const size_t oldEnd = text_.size() - suffix;
    // The pieces the edit touches, and a piece joined to them mid-paragraph (its lines may flow on).
    size_t first = pieceAt(prefix), last = pieceAt(oldEnd);
    // Only one neighbour is taken on each side, and only where no line break separates it from the
    // edited pieces.
    if (first > 0 && pieces_[first - 1].separator == 0) --first;
    if (last + 1 < pieces_.size() && pieces_[last].separator == 0) ++last;
    const size_t start = pieces_[first].start, end = pieceEnd(last);
    // delta must be taken and the last piece's separator read before text_ changes and pieces are
    // erased. The new pieces read the new text_.
    const ptrdiff_t delta = static_cast<ptrdiff_t>(valid.size()) - static_cast<ptrdiff_t>(text_.size());
    text_ = std::move(valid);
    auto laid = layOutPieces(start, static_cast<size_t>(static_cast<ptrdiff_t>(end) + delta), pieces_[last].separator);
    // Pieces after the edit keep their layouts, and only their starts move by delta.
    for (size_t i = last + 1; i < pieces_.size(); ++i)
        pieces_[i].start = static_cast<size_t>(static_cast<ptrdiff_t>(pieces_[i].start) + delta);
    pieces_.erase(pieces_.begin() + static_cast<ptrdiff_t>(first), pieces_.begin() + static_cast<ptrdiff_t>(last) + 1);
    pieces_.insert(pieces_.begin() + static_cast<ptrdiff_t>(first), std::make_move_iterator(laid.begin()),
                   std::make_move_iterator(laid.end()));
    placePieces(first);
}

// upper_bound on start finds the first piece starting after index, and the one before it holds
// index. With starts {0, 1801}, index 1800 gives 0 and 1801 gives 1.
size_t UITextLayout::pieceAt(size_t index) const {
    auto it = std::upper_bound(pieces_.begin(), pieces_.end(), index,
                               [](size_t i, const Piece& piece) { return i < piece.start; });
    return it == pieces_.begin() ? 0 : static_cast<size_t>(it - pieces_.begin()) - 1;
}

// The end excludes the piece's separator.
size_t UITextLayout::pieceEnd(size_t piece) const { return pieces_[piece].start + pieces_[piece].length; }

CGPoint UITextLayout::pieceOrigin(size_t piece) const {
    return maxWidth_ > 0 ? CGPointMake(0, pieces_[piece].offset) : CGPointMake(pieces_[piece].offset, 0);
}

// The last piece's offset plus its height gives the stacked height, because offsets are ascending.
CGSize UITextLayout::size() const {
    CGFloat width = 0, height = 0;
    for (const Piece& piece : pieces_) {
        width = maxWidth_ > 0 ? std::max(width, piece.width) : piece.offset + piece.width;
        height = maxWidth_ > 0 ? piece.offset + piece.height : std::max(height, piece.height);
    }
    return CGSizeMake(width, height);
}

int UITextLayout::lineCount() const {
    int lines = 0;
    for (const Piece& piece : pieces_) lines = maxWidth_ > 0 ? lines + piece.lines : std::max(lines, piece.lines);
    return lines;
}

// Caret stops of one piece as absolute offsets, taken from its own layout's attrs. The piece's
// start and end are always stops.
std::vector<size_t> UITextLayout::pieceStops(size_t index) const {
    const Piece& piece = pieces_[index];
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(piece.layout.get(), &count);
    const auto offsets = characterOffsets(text_.data() + piece.start, piece.length);
    std::vector<size_t> stops;
    for (size_t i = 0; i < offsets.size(); ++i)
        if (i == 0 || i + 1 == offsets.size() || (i < static_cast<size_t>(count) && attrs[i].is_cursor_position))
            stops.push_back(piece.start + offsets[i]);
    return stops;
}

size_t UITextLayout::caretStopAtOrBefore(size_t index) const {
    index = std::min(index, text_.size());
    const size_t piece = pieceAt(index);
    if (index >= pieceEnd(piece)) return pieceEnd(piece); // at its end, or inside the line break after it
    const auto stops = pieceStops(piece);
    // The piece's start is a stop and index is at least that start, so the greatest stop at or
    // before index always exists.
    return *std::prev(std::upper_bound(stops.begin(), stops.end(), index));
}

// Index 3 in pieces [0, 2) and [3, 5), separated by "\n", gives 2, the end before the break.
// Without a separator the search falls through into the earlier piece's own stops.
size_t UITextLayout::previousCaretStop(size_t index) const {
    index = std::min(index, text_.size());
    size_t piece = pieceAt(index);
    if (index == pieces_[piece].start) {
        if (piece == 0) return 0;
        --piece;
        if (pieces_[piece].separator > 0) return pieceEnd(piece);
    }
    // An index inside the separator after the piece goes back to the piece's end.
    if (index > pieceEnd(piece)) return pieceEnd(piece);
    const auto stops = pieceStops(piece);
    auto it = std::lower_bound(stops.begin(), stops.end(), index);
    return it == stops.begin() ? pieces_[piece].start : *std::prev(it);
}

size_t UITextLayout::nextCaretStop(size_t index) const {
    if (index >= text_.size()) return text_.size();
    const size_t piece = pieceAt(index);
    // At a piece's end, or inside the line break after it: the next piece starts after the break.
    if (index >= pieceEnd(piece)) return piece + 1 < pieces_.size() ? pieces_[piece + 1].start : text_.size();
    const auto stops = pieceStops(piece);
    // Here index is below the piece's end, which is a stop, so the search finds a stop.
    return *std::upper_bound(stops.begin(), stops.end(), index);
}

// Whether line lineNumber of the piece is followed by more of the same paragraph. Inside the
// layout this depends on the next line not starting a paragraph. After the last line, it depends
// on the next piece joining without a break. It is never true without a width.
bool UITextLayout::wrapsAfter(size_t piece, int lineNumber) const {
    if (maxWidth_ <= 0) return false;
    if (PangoLayoutLine* next = pango_layout_get_line_readonly(pieces_[piece].layout.get(), lineNumber + 1))
        return !next->is_paragraph_start;
    return pieces_[piece].separator == 0 && piece + 1 < pieces_.size();
}

// Byte end of a line with what the caret should not pass trimmed off: trailing white space for a
// wrapped line, trailing \n or \r bytes for others. A wrapped "hello " ends before the space.
// g_utf8_find_prev_char returns null at start, which stops the walk.
size_t UITextLayout::lineEnd(size_t piece, int lineNumber) const {
    const Piece& p = pieces_[piece];
    PangoLayoutLine* line = pango_layout_get_line_readonly(p.layout.get(), lineNumber);
    if (!line) return pieceEnd(piece);
    const char* base = text_.data() + p.start;
    const char* start = base + line->start_index;
    const char* end = base + std::min(p.length, static_cast<size_t>(line->start_index + line->length));
    const bool wrapped = wrapsAfter(piece, lineNumber);
    while (const char* last = g_utf8_find_prev_char(start, end)) {
        const gunichar c = g_utf8_get_char(last);
        if (wrapped ? !g_unichar_isspace(c) : !isLineBreakByte(static_cast<char>(*last))) break;
        end = last;
    }
    return static_cast<size_t>(end - text_.data());
}

// True where index starts a line that continues a wrapped line with nothing trimmed between them,
// so the same index could also mean the end of the line above. After a wrapped space the previous
// line ends before the space, so that index is not a boundary.
bool UITextLayout::isWrapBoundary(size_t index) const {
    if (index == 0 || index > text_.size() || maxWidth_ <= 0) return false;
    const size_t piece = pieceAt(index);
    const Piece& p = pieces_[piece];
    if (index == p.start) {
        // Between two pieces of one paragraph.
        const Piece& before = pieces_[piece - 1];
        return before.separator == 0 && lineEnd(piece - 1, before.lines - 1) == index;
    }
    if (index > pieceEnd(piece)) return false;
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(p.layout.get(), static_cast<int>(index - p.start), FALSE, &lineNumber, &x);
    PangoLayoutLine* line = pango_layout_get_line_readonly(p.layout.get(), lineNumber);
    return lineNumber > 0 && line && p.start + static_cast<size_t>(line->start_index) == index &&
           !line->is_paragraph_start && lineEnd(piece, lineNumber - 1) == index;
}

// Finds the piece and line holding index. Upstream affinity at a wrap boundary picks the end of
// the line above, which is the previous piece's last line when index starts a piece.
UITextLayout::Location UITextLayout::locate(size_t index, UITextAffinity affinity) const {
    index = std::min(index, text_.size());
    Location at{pieceAt(index), 0};
    const Piece& p = pieces_[at.piece];
    const size_t local = std::min(index, pieceEnd(at.piece)) - p.start;
    int x = 0;
    pango_layout_index_to_line_x(p.layout.get(), static_cast<int>(local), FALSE, &at.line, &x);
    if (affinity == UITextAffinity::Upstream && isWrapBoundary(index)) {
        if (local == 0) at = {at.piece - 1, pieces_[at.piece - 1].lines - 1};
        else --at.line;
    }
    return at;
}

// Returns a zero-width rectangle with the line's top and height, relative to the layout's origin.
CGRect UITextLayout::caretRectForIndex(size_t index, UITextAffinity affinity) const {
    index = std::min(index, text_.size());
    const Location at = locate(index, affinity);
    const Piece& p = pieces_[at.piece];
    const CGPoint origin = pieceOrigin(at.piece);
    PangoRectangle strong;
    if (affinity == UITextAffinity::Upstream && isWrapBoundary(index)) {
        // After the last character of the line above.
        const int last = static_cast<int>(previousCaretStop(index) - p.start);
        PangoRectangle character;
        pango_layout_index_to_pos(p.layout.get(), last, &character);
        pango_layout_get_cursor_pos(p.layout.get(), last, &strong, nullptr);
        // A right-to-left character's width is negative: its trailing edge is on its left.
        return CGRectMake(origin.x + points(character.x + character.width), origin.y + points(strong.y), 0,
                          points(strong.height));
    }
    const size_t local = std::min(index, pieceEnd(at.piece)) - p.start;
    pango_layout_get_cursor_pos(p.layout.get(), static_cast<int>(local), &strong, nullptr);
    return CGRectMake(origin.x + points(strong.x), origin.y + points(strong.y), 0, points(strong.height));
}

// Scans pieces until the next one starts past the point on the stacking axis. A point before the
// first piece goes to piece 0, and one past the last goes to the last piece. Pango then maps the
// point within that layout.
UITextLayout::Hit UITextLayout::hitAtPoint(CGPoint point) const {
    // The piece across whose top-to-bottom (or left-to-right) span the point lies.
    Hit hit;
    const CGFloat along = maxWidth_ > 0 ? point.y : point.x;
    while (hit.piece + 1 < pieces_.size() && along >= pieces_[hit.piece + 1].offset) ++hit.piece;
    const CGPoint origin = pieceOrigin(hit.piece);
    pango_layout_xy_to_index(pieces_[hit.piece].layout.get(), pangoUnits(point.x - origin.x),
                             pangoUnits(point.y - origin.y), &hit.index, &hit.trailing);
    return hit;
}

// Turns a point into a byte index on the line under it, and reports upstream affinity when the
// result is the end of a line whose wrap boundary also starts the next line.
size_t UITextLayout::indexAtPoint(CGPoint point, UITextAffinity* affinity) const {
    auto [piece, index, trailing] = hitAtPoint(point);
    const Piece& p = pieces_[piece];
    const CGPoint origin = pieceOrigin(piece);
    size_t at = p.start + std::min(static_cast<size_t>(std::max(index, 0)), p.length);
    const auto line = lineRangeAtIndex(at);
    // Where a line wraps with nothing between it and the next, Pango never answers the trailing
    // side of its last character (that index starts the next line for it): take the nearer side.
    if (trailing == 0 && at < line.second && isWrapBoundary(line.second) && nextCaretStop(at) == line.second) {
        PangoRectangle character;
        pango_layout_index_to_pos(p.layout.get(), static_cast<int>(at - p.start), &character);
        const int x = pangoUnits(point.x - origin.x);
        if (std::abs(x - (character.x + character.width)) < std::abs(x - character.x)) trailing = 1;
    }
    // A nonzero trailing means the far side of the character was hit, so the caret goes to the
    // next stop.
    if (trailing > 0) at = nextCaretStop(at);
    // A point past a line's end stays on that line, even where that end starts the next.
    at = std::clamp(at, line.first, line.second);
    if (affinity)
        *affinity = at == line.second && at > line.first && isWrapBoundary(at) ? UITextAffinity::Upstream
                                                                                : UITextAffinity::Downstream;
    return at;
}

// The line's first byte and its trimmed end as given by lineEnd. With no such line, both are the
// text's length.
std::pair<size_t, size_t> UITextLayout::lineRangeAtIndex(size_t index, UITextAffinity affinity) const {
    const Location at = locate(index, affinity);
    PangoLayoutLine* line = pango_layout_get_line_readonly(pieces_[at.piece].layout.get(), at.line);
    if (!line) return {text_.size(), text_.size()};
    return {pieces_[at.piece].start + static_cast<size_t>(line->start_index), lineEnd(at.piece, at.line)};
}

// Finds the index under x on the line above (direction < 0) or below. It returns nullopt from the
// first or last line, and it does not cross pieces without a width, because those pieces sit side
// by side.
std::optional<size_t> UITextLayout::indexOnAdjacentLine(size_t index, UITextAffinity affinity, int direction, CGFloat x,
                                                        UITextAffinity* adjacentAffinity) const {
    const Location at = locate(index, affinity);
    Location to = at;
    to.line += direction < 0 ? -1 : 1;
    if (to.line < 0) {
        if (to.piece == 0 || maxWidth_ <= 0) return std::nullopt;
        --to.piece;
        to.line = pieces_[to.piece].lines - 1;
    } else if (to.line >= pieces_[to.piece].lines) {
        if (to.piece + 1 == pieces_.size() || maxWidth_ <= 0) return std::nullopt;
        ++to.piece;
        to.line = 0;
    }
    // The middle of that line, at x.
    PangoLayoutIter* iter = pango_layout_get_iter(pieces_[to.piece].layout.get());
    for (int i = 0; i < to.line; ++i) pango_layout_iter_next_line(iter);
    int top = 0, bottom = 0;
    pango_layout_iter_get_line_yrange(iter, &top, &bottom);
    pango_layout_iter_free(iter);
    const CGPoint origin = pieceOrigin(to.piece);
    // The vertical middle of the target line: top 0 and bottom 20480 units give 10 points below
    // the piece's top.
    return indexAtPoint(CGPointMake(x, origin.y + points(top + bottom) / 2), adjacentAffinity);
}

// Returns the word under the point as a byte range, or an empty range at the start of an empty
// piece.
std::pair<size_t, size_t> UITextLayout::wordRangeAtPoint(CGPoint point) const {
    const Hit hit = hitAtPoint(point);
    const Piece& p = pieces_[hit.piece];
    const int index = hit.index;
    const auto offsets = characterOffsets(text_.data() + p.start, p.length);
    if (offsets.size() == 1) return {p.start, p.start};
    // The character under the point (a point past a line's end: its last character).
    const size_t local = std::min(static_cast<size_t>(std::max(index, 0)), p.length);
    size_t character = static_cast<size_t>(std::upper_bound(offsets.begin(), offsets.end(), local) - offsets.begin()) - 1;
    // A hit at the piece's end falls on its last character.
    character = std::min(character, offsets.size() - 2);
    // Between the word boundaries around it (Unicode's word breaks: "it's" is one word, each
    // Chinese character one, a run of blanks one). The ends of a piece are boundaries too.
    int count = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(p.layout.get(), &count);
    auto boundary = [&](size_t i) { return i == 0 || i + 1 >= offsets.size() || (i < static_cast<size_t>(count) && attrs[i].is_word_boundary); };
    size_t start = character, end = character + 1;
    while (!boundary(start)) --start;
    while (!boundary(end)) ++end;
    return {p.start + offsets[start], p.start + offsets[end]};
}

// One rectangle per run of the range on each line it meets. A line can give several runs when text
// of both directions is mixed. Each rectangle spans the line's full height.
std::vector<CGRect> UITextLayout::rectsForRange(size_t start, size_t end) const {
    std::vector<CGRect> rects;
    end = std::min(end, text_.size());
    if (start >= end) return rects;
    for (size_t piece = pieceAt(start); piece < pieces_.size() && pieces_[piece].start < end; ++piece) {
        const Piece& p = pieces_[piece];
        const CGPoint origin = pieceOrigin(piece);
        PangoLayoutIter* iter = pango_layout_get_iter(p.layout.get());
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            const size_t lineStart = p.start + static_cast<size_t>(line->start_index);
            const size_t lineEnd = lineStart + static_cast<size_t>(line->length);
            // Line lengths include their trailing break bytes, so a range covering only a line
            // break still gets a rectangle on that line.
            if (lineEnd <= start || lineStart >= end) continue;
            int* ranges = nullptr;
            int count = 0;
            pango_layout_line_get_x_ranges(line, static_cast<int>(std::max(start, lineStart) - p.start),
                                           static_cast<int>(std::min(end, lineEnd) - p.start), &ranges, &count);
            int top = 0, bottom = 0;
            pango_layout_iter_get_line_yrange(iter, &top, &bottom);
            for (int i = 0; i < count; ++i)
                rects.push_back(CGRectMake(origin.x + points(ranges[2 * i]), origin.y + points(top),
                                           points(ranges[2 * i + 1] - ranges[2 * i]), points(bottom - top)));
            g_free(ranges);
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
    }
    return rects;
}

// Draws the pieces whose boxes meet clip along the stacking axis, placing each at origin plus its
// offset. fillLayout also clips each piece to clip.
void UITextLayout::drawAtPoint(const CGContextRef& c, CGPoint origin, const std::shared_ptr<UIColor>& color,
                               CGRect clip) const {
    if (!c || text_.empty()) return;
    // Only the pieces that show.
    for (size_t i = 0; i < pieces_.size(); ++i) {
        const CGPoint at = pieceOrigin(i);
        const CGRect box = CGRectMake(origin.x + at.x, origin.y + at.y, pieces_[i].width, pieces_[i].height);
        if (maxWidth_ > 0 ? (CGRectGetMaxY(box) < clip.origin.y || box.origin.y > CGRectGetMaxY(clip))
                          : (CGRectGetMaxX(box) < clip.origin.x || box.origin.x > CGRectGetMaxX(clip)))
            continue;
        pellora::fillLayout(c, pieces_[i].layout.get(), box.origin.x, box.origin.y, clip, color);
    }
}
