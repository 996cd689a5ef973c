#include "platform/graphics/UITextLayout.h"

#include "platform/graphics/CGContextPrivate.h"
#include "platform/graphics/PangoSupport.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"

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
    : text_(UITextValidUTF8(text)), layout_(pango_layout_new(pellora::measuringPangoContext())) {
    const std::shared_ptr<UIFont> shown = font ? font : UIFont::systemFontOfSize(17);
    pango_layout_set_font_description(layout_, shown->pangoDescription());
    pango_layout_set_text(layout_, text_.data(), static_cast<int>(text_.size()));
    pellora::cutIntoShortItems(layout_, text_.data(), static_cast<int>(text_.size()));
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

CGRect UITextLayout::caretRectForIndex(size_t index) const {
    PangoRectangle strong;
    pango_layout_get_cursor_pos(layout_, static_cast<int>(std::min(index, text_.size())), &strong, nullptr);
    return CGRectMake(points(strong.x), points(strong.y), 0, points(strong.height));
}

size_t UITextLayout::indexAtPoint(CGPoint point) const {
    int index = 0, trailing = 0;
    pango_layout_xy_to_index(layout_, pangoUnits(point.x), pangoUnits(point.y), &index, &trailing);
    size_t at = std::min(static_cast<size_t>(std::max(index, 0)), text_.size());
    const auto line = lineRangeAtIndex(at);
    if (trailing > 0) at = UITextNextCaretStop(text_, at);
    // A point past a line that ends in a break stays on that line.
    return std::clamp(at, line.first, line.second);
}

std::pair<size_t, size_t> UITextLayout::lineRangeAtIndex(size_t index) const {
    int lineNumber = 0, x = 0;
    pango_layout_index_to_line_x(layout_, static_cast<int>(std::min(index, text_.size())), FALSE, &lineNumber, &x);
    PangoLayoutLine* line = pango_layout_get_line_readonly(layout_, lineNumber);
    if (!line) return {text_.size(), text_.size()};
    const size_t start = static_cast<size_t>(line->start_index);
    size_t end = std::min(text_.size(), start + static_cast<size_t>(line->length));
    while (end > start && isLineBreakByte(text_[end - 1])) --end;
    return {start, end};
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
