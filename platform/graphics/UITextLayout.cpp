#include "platform/graphics/UITextLayout.h"

#include "platform/graphics/CGContextPrivate.h"
#include "platform/graphics/PangoSupport.h"
#include "platform/graphics/UIColor.h"

#include <algorithm>
#include <cmath>

namespace {

double points(int pangoUnits) { return pangoUnits / double(PANGO_SCALE); }
int pangoUnits(CGFloat points) { return static_cast<int>(std::lround(points * PANGO_SCALE)); }

bool isLineBreakByte(char c) { return c == '\n' || c == '\r'; }

} // namespace

void pellora::fillLayout(const CGContextRef& c, PangoLayout* layout, double x, double y, CGRect clip,
                         const std::shared_ptr<UIColor>& color) {
    cairo_t* cr = c->cr();
    CGContextSaveGState(c);
    CGContextClipToRect(c, clip);
    if (color) CGContextSetFillColorWithColor(c, color);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    pango_cairo_layout_path(cr, layout);
    c->paint(c->deviceBox(clip.origin.x, clip.origin.y, CGRectGetMaxX(clip), CGRectGetMaxY(clip)), [&] {
        cairo_set_operator(cr, c->op());
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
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
    cairo_new_path(cr);
    CGContextRestoreGState(c);
}

std::string UITextValidUTF8(const std::string& text) {
    gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out(valid);
    g_free(valid);
    return out;
}

std::vector<size_t> UITextCaretStops(const std::string& text) {
    const glong characters = g_utf8_strlen(text.data(), static_cast<gssize>(text.size()));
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

size_t UITextPreviousCaretStop(const std::string& text, size_t index) {
    const auto stops = UITextCaretStops(text);
    auto it = std::lower_bound(stops.begin(), stops.end(), std::min(index, text.size()));
    return it == stops.begin() ? 0 : *std::prev(it);
}

size_t UITextNextCaretStop(const std::string& text, size_t index) {
    const auto stops = UITextCaretStops(text);
    auto it = std::upper_bound(stops.begin(), stops.end(), index);
    return it == stops.end() ? text.size() : *it;
}

UITextLayout::UITextLayout(const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat maxWidth)
    : text_(UITextValidUTF8(text)), layout_(pellora::newTextLayout(text_, font)) {
    if (maxWidth > 0 && std::isfinite(maxWidth)) {
        pango_layout_set_width(layout_, pangoUnits(maxWidth));
        pango_layout_set_wrap(layout_, PANGO_WRAP_WORD_CHAR);
    }
}

UITextLayout::~UITextLayout() { g_object_unref(layout_); }

CGSize UITextLayout::size() const {
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    return CGSizeMake(points(logical.x + logical.width), points(logical.y + logical.height));
}

int UITextLayout::lineCount() const { return pango_layout_get_line_count(layout_); }

CGRect UITextLayout::caretRectForIndex(size_t index, UITextAffinity affinity) const {
    index = std::min(index, text_.size());
    PangoRectangle strong;
    if (affinity == UITextAffinity::Upstream && isWrapBoundary(index)) {
        // After the last character of the line above. Line starts are character boundaries, so
        // that line's own text is enough to find where its last character starts.
        PangoLayoutLine* above = pango_layout_get_line_readonly(layout_, lineNumberAtIndex(index, affinity));
        const size_t start = static_cast<size_t>(above->start_index);
        const int last = static_cast<int>(start + UITextPreviousCaretStop(text_.substr(start, index - start), index - start));
        PangoRectangle character;
        pango_layout_index_to_pos(layout_, last, &character);
        pango_layout_get_cursor_pos(layout_, last, &strong, nullptr);
        // A right-to-left character's width is negative: its trailing edge is on its left.
        return CGRectMake(points(character.x + character.width), points(strong.y), 0, points(strong.height));
    }
    pango_layout_get_cursor_pos(layout_, static_cast<int>(index), &strong, nullptr);
    return CGRectMake(points(strong.x), points(strong.y), 0, points(strong.height));
}

size_t UITextLayout::indexAtPoint(CGPoint point, UITextAffinity* affinity) const {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout_, pangoUnits(point.x), pangoUnits(point.y), &index, &trailing);
    size_t at = std::min(static_cast<size_t>(std::max(index, 0)), text_.size());
    const auto line = lineRangeAtIndex(at);
    // Where a line wraps with nothing between it and the next, Pango never answers the trailing
    // side of its last character (that index starts the next line for it): take the nearer side.
    if (trailing == 0 && at < line.second && isWrapBoundary(line.second) &&
        UITextNextCaretStop(text_, at) == line.second) {
        PangoRectangle character;
        pango_layout_index_to_pos(layout_, static_cast<int>(at), &character);
        const int x = pangoUnits(point.x);
        if (std::abs(x - (character.x + character.width)) < std::abs(x - character.x)) trailing = 1;
    }
    if (trailing > 0) at = UITextNextCaretStop(text_, at);
    // A point past a line's end stays on that line, even where that end starts the next.
    at = std::clamp(at, line.first, line.second);
    if (affinity)
        *affinity = at == line.second && at > line.first && isWrapBoundary(at) ? UITextAffinity::Upstream
                                                                                : UITextAffinity::Downstream;
    return at;
}

int UITextLayout::lineNumberAtIndex(size_t index, UITextAffinity affinity) const {
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(layout_, static_cast<int>(std::min(index, text_.size())), FALSE, &lineNumber, &x);
    if (affinity == UITextAffinity::Upstream && isWrapBoundary(index)) --lineNumber;
    return lineNumber;
}

size_t UITextLayout::lineEnd(int lineNumber) const {
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, lineNumber);
    if (!line) return text_.size();
    const char* start = text_.data() + line->start_index;
    const char* end = text_.data() + std::min(text_.size(), static_cast<size_t>(line->start_index + line->length));
    PangoLayoutLine* next = pango_layout_get_line_readonly(layout_, lineNumber + 1);
    const bool wrapped = next && !next->is_paragraph_start;
    while (const char* last = g_utf8_find_prev_char(start, end)) {
        const gunichar c = g_utf8_get_char(last);
        if (wrapped ? !g_unichar_isspace(c) : !isLineBreakByte(static_cast<char>(*last))) break;
        end = last;
    }
    return static_cast<size_t>(end - text_.data());
}

bool UITextLayout::isWrapBoundary(size_t index) const {
    if (index == 0 || index > text_.size()) return false;
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(layout_, static_cast<int>(index), FALSE, &lineNumber, &x);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, lineNumber);
    return lineNumber > 0 && line && static_cast<size_t>(line->start_index) == index && !line->is_paragraph_start &&
           lineEnd(lineNumber - 1) == index;
}

std::pair<size_t, size_t> UITextLayout::lineRangeAtIndex(size_t index, UITextAffinity affinity) const {
    const int lineNumber = lineNumberAtIndex(index, affinity);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, lineNumber);
    if (!line) return {text_.size(), text_.size()};
    return {static_cast<size_t>(line->start_index), lineEnd(lineNumber)};
}

std::vector<CGRect> UITextLayout::rectsForRange(size_t start, size_t end) const {
    std::vector<CGRect> rects;
    end = std::min(end, text_.size());
    if (start >= end) return rects;
    PangoLayoutIter* iter = pango_layout_get_iter(layout_);
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        const size_t lineStart = static_cast<size_t>(line->start_index);
        const size_t lineEnd = lineStart + static_cast<size_t>(line->length);
        if (lineEnd <= start || lineStart >= end) continue;
        int* ranges = nullptr;
        int count = 0;
        pango_layout_line_get_x_ranges(line, static_cast<int>(std::max(start, lineStart)),
                                       static_cast<int>(std::min(end, lineEnd)), &ranges, &count);
        int top = 0, bottom = 0;
        pango_layout_iter_get_line_yrange(iter, &top, &bottom);
        for (int i = 0; i < count; ++i)
            rects.push_back(CGRectMake(points(ranges[2 * i]), points(top), points(ranges[2 * i + 1] - ranges[2 * i]),
                                       points(bottom - top)));
        g_free(ranges);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return rects;
}

void UITextLayout::drawAtPoint(const CGContextRef& c, CGPoint origin, const std::shared_ptr<UIColor>& color,
                               CGRect clip) const {
    if (!c || text_.empty()) return;
    pellora::fillLayout(c, layout_, origin.x, origin.y, clip, color);
}
