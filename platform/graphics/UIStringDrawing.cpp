/*
 * Lays out text with Pango so it can be measured and drawn. Every layout comes from a per-thread
 * measuring context with metric hinting off and unrounded glyph positions, and long text is split
 * into short items so layout time grows linearly. layOut applies a UITextStyle (wrap width, wrap
 * mode, ellipsis, line limit) and then walks the lines to find how many fit and how much space
 * they take. UITextMeasure rounds that size up; UITextDraw also aligns unwrapped text by hand and
 * passes the layout to fillLayout. The sizeWith and drawAt/drawInRect wrappers build a style with
 * numberOfLines 0 and call those two.
 */
#include "platform/graphics/UIStringDrawing.h"

#include "platform/graphics/CGContextPrivate.h"
#include "platform/graphics/PangoSupport.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UITextLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PELLORA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELLORA_LEAK_CHECKED 1
#endif
#endif
#ifdef PELLORA_LEAK_CHECKED
// Fontconfig keeps its font pattern caches until FcFini, which cannot run while other threads may
// still lay out text; without this every program that draws text would report them at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace pellora {

// A thread_local holder gives each thread its own context. It is made on the thread's first call
// and released by the holder's destructor when the thread ends. Hinting off keeps metrics from
// being rounded to whole pixels, and the language is set once for every layout built here.
PangoContext* measuringPangoContext() {
    struct Holder {
        PangoContext* context = nullptr;
        Holder() {
            context = pango_font_map_create_context(pango_cairo_font_map_get_default());
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            pango_cairo_context_set_font_options(context, options);
            cairo_font_options_destroy(options);
            pango_context_set_round_glyph_positions(context, FALSE);
            pango_context_set_language(context, pango_language_from_string("zh-cn"));
        }
        ~Holder() { g_object_unref(context); }
    };
    thread_local Holder holder;
    return holder.context;
}

namespace {

// Pango shapes what is left of a run of text anew for every line it breaks off the run, so a long
// paragraph costs the square of its length (seconds for an address of 50 000 letters). Cut into
// items of a few hundred bytes, a run lays out in linear time: an attribute that changes nothing
// still starts a new item. The cuts fall where a line may break, else between the characters a
// reader sees (never inside a cluster), so all that is lost is kerning across a cut.
constexpr int kItemBytes = 256;

// Text of at most 512 bytes stays one item. Otherwise a cut is made at the first cursor position
// at least 256 bytes past the previous cut. It falls back to the latest line-break point found at
// least 128 bytes past that cut, if there is one. For example, with breaks at bytes 140, 200 and
// 300, the first cut lands at 200.
void cutIntoShortItems(PangoLayout* layout, const char* text, int length) {
    if (length <= 2 * kItemBytes) return;
    const int chars = static_cast<int>(g_utf8_strlen(text, length));
    // Pango writes one entry per character plus one for the end of the text, hence chars + 1.
    std::vector<PangoLogAttr> attrs(static_cast<size_t>(chars) + 1);
    pango_get_log_attrs(text, length, -1, pango_context_get_language(pango_layout_get_context(layout)), attrs.data(),
                        chars + 1);
    PangoAttrList* list = pango_attr_list_new();
    int last = 0, lineBreak = 0, index = 0;
    bool mark = true; // every other piece carries the attribute, so that each cut is a change
    for (const char* p = text; p < text + length; p = g_utf8_next_char(p), ++index) {
        const int at = static_cast<int>(p - text);
        const PangoLogAttr& here = attrs[static_cast<size_t>(index)];
        // Keeps updating, so lineBreak ends up as the last break in the window before the cut.
        if (at - last >= kItemBytes / 2 && here.is_line_break) lineBreak = at;
        if (at - last < kItemBytes || !here.is_cursor_position) continue;
        // lineBreak > last means a break was found since the previous cut; otherwise the cut falls
        // at this cursor position.
        const int cut = lineBreak > last ? lineBreak : at;
        if (mark) {
            PangoAttribute* piece = pango_attr_fallback_new(TRUE);
            piece->start_index = static_cast<guint>(last);
            piece->end_index = static_cast<guint>(cut);
            pango_attr_list_insert(list, piece);
        }
        mark = !mark;
        last = cut;
    }
    // The layout keeps its own reference to the list, so dropping ours here does not free it.
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

} // namespace

// The caller owns the returned layout and must g_object_unref it. A null font means the 17-point
// system font. The text must already be valid UTF-8, because cutIntoShortItems steps through it
// one character at a time.
PangoLayout* newTextLayout(const std::string& validText, const std::shared_ptr<UIFont>& font) {
    PangoLayout* layout = pango_layout_new(measuringPangoContext());
    pango_layout_set_font_description(layout, (font ? font : UIFont::systemFontOfSize(17))->pangoDescription());
    const int length = static_cast<int>(validText.size());
    pango_layout_set_text(layout, validText.data(), length);
    cutIntoShortItems(layout, validText.data(), length);
    return layout;
}

} // namespace pellora

namespace {

struct LayoutDeleter {
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, LayoutDeleter>;

// What layOut returns: the owned layout and the extent of the lines that will be shown.
struct Laid {
    LayoutPtr layout;
    int visibleLines = 0;
    double width = 0, height = 0; // of the visible lines, in points
    bool noWrapWidth = false;     // laid out without a width: align by hand
};

bool isTruncating(NSLineBreakMode m) {
    return m == NSLineBreakByTruncatingHead || m == NSLineBreakByTruncatingMiddle || m == NSLineBreakByTruncatingTail;
}

// A width is given to Pango only when the text may wrap or be truncated. A single clipped line
// gets none, so Pango never breaks it, and UITextDraw aligns it instead.
Laid layOut(const std::string& text, const UITextStyle& style, double maxWidth, double maxHeight) {
    Laid out;
    // Text from string tables or files may be malformed; show replacement marks, never fail.
    out.layout.reset(pellora::newTextLayout(UITextValidUTF8(text), style.font));
    PangoLayout* layout = out.layout.get();

    const bool hasWidth = maxWidth > 0 && std::isfinite(maxWidth);
    const bool wraps = style.numberOfLines != 1;
    if (hasWidth && (wraps || isTruncating(style.lineBreakMode))) {
        // Pango measures in PANGO_SCALE units per point.
        pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
        pango_layout_set_wrap(layout,
                              style.lineBreakMode == NSLineBreakByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
        switch (style.lineBreakMode) {
        case NSLineBreakByTruncatingHead: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_START); break;
        case NSLineBreakByTruncatingMiddle: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_MIDDLE); break;
        case NSLineBreakByTruncatingTail: pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END); break;
        default: break;
        }
        if (isTruncating(style.lineBreakMode)) {
            // In Pango a negative height counts lines. With numberOfLines 2 it gets -2, so the
            // ellipsis goes on the second line.
            if (style.numberOfLines > 0) pango_layout_set_height(layout, -style.numberOfLines);
            else if (maxHeight > 0) pango_layout_set_height(layout, static_cast<int>(maxHeight * PANGO_SCALE));
        }
        pango_layout_set_alignment(layout, style.alignment == NSTextAlignmentCenter  ? PANGO_ALIGN_CENTER
                                           : style.alignment == NSTextAlignmentRight ? PANGO_ALIGN_RIGHT
                                                                                     : PANGO_ALIGN_LEFT);
    } else {
        out.noWrapWidth = true;
    }

    // Lines shown: the first numberOfLines, and of those the ones that fit maxHeight (at least one).
    const int lines = pango_layout_get_line_count(layout);
    // numberOfLines 0 means no line limit.
    int visible = style.numberOfLines > 0 ? std::min(lines, style.numberOfLines) : lines;
    double width = 0, height = 0;
    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    for (int i = 0; i < visible; ++i) {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        const double bottom = (logical.y + logical.height) / double(PANGO_SCALE);
        // The first line is always kept even if taller than maxHeight, so drawing never shows
        // nothing for text that is not empty. The 1e-6 allows for rounding when a line ends
        // exactly at maxHeight.
        if (i > 0 && maxHeight > 0 && bottom > maxHeight + 1e-6) {
            visible = i;
            break;
        }
        height = bottom;
        width = std::max(width, logical.width / double(PANGO_SCALE));
        // The layout has fewer lines than visible, so the count stops at the last one.
        if (!pango_layout_iter_next_line(iter)) {
            visible = i + 1;
            break;
        }
    }
    pango_layout_iter_free(iter);
    out.visibleLines = visible;
    // When a width is given, the reported width never exceeds it.
    out.width = hasWidth ? std::min(width, maxWidth) : width;
    out.height = height;
    return out;
}

CGSize ceilSize(double w, double h) { return CGSizeMake(std::ceil(w - 1e-9), std::ceil(h - 1e-9)); }

} // namespace

// Empty text measures as zero without building a layout. A maxWidth of 0 or one that is not finite
// means unlimited width.
CGSize UITextMeasure(const std::string& text, const UITextStyle& style, CGFloat maxWidth, CGFloat maxHeight) {
    if (text.empty()) return CGSizeZero;
    Laid laid = layOut(text, style, maxWidth, maxHeight);
    return ceilSize(laid.width, laid.height);
}

CGSize UITextDraw(const CGContextRef& c, const std::string& text, CGRect rect, const UITextStyle& style) {
    if (!c || text.empty()) return CGSizeZero;
    rect = CGRectStandardize(rect);
    if (!std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y) || !std::isfinite(rect.size.width) ||
        !std::isfinite(rect.size.height))
        return CGSizeZero;
    Laid laid = layOut(text, style, rect.size.width, rect.size.height);
    // Happens when the layout has no lines.
    if (laid.visibleLines == 0) return CGSizeZero;
    double x = rect.origin.x;
    // Pango alignment is set only when a width is set, so here the slack is added by hand. For
    // example, a 100-point rect with 60-point text centred starts at x + 20. Text wider than the
    // rect gets a negative offset.
    if (laid.noWrapWidth) {
        PangoRectangle logical;
        pango_layout_get_extents(laid.layout.get(), nullptr, &logical);
        const double textWidth = logical.width / double(PANGO_SCALE);
        if (style.alignment == NSTextAlignmentCenter) x += (rect.size.width - textWidth) / 2;
        else if (style.alignment == NSTextAlignmentRight) x += rect.size.width - textWidth;
    }
    // The rectangle passed is only as tall as the visible lines, measured from the rect's top.
    pellora::fillLayout(c, laid.layout.get(), x, rect.origin.y,
                        CGRectMake(rect.origin.x, rect.origin.y, rect.size.width, laid.height), style.color);
    return ceilSize(laid.width, laid.height);
}

CGSize sizeWithFont(const std::string& text, const std::shared_ptr<UIFont>& font) {
    UITextStyle style;
    style.font = font;
    style.lineBreakMode = NSLineBreakByClipping;
    style.numberOfLines = 0;
    // maxWidth 0 gives no wrap width, so lines break only at newlines in the text.
    return UITextMeasure(text, style, 0);
}

CGSize sizeWithFont_constrainedToSize_lineBreakMode(const std::string& text, const std::shared_ptr<UIFont>& font,
                                                    CGSize size, NSLineBreakMode lineBreakMode) {
    UITextStyle style;
    style.font = font;
    style.lineBreakMode = lineBreakMode;
    style.numberOfLines = 0;
    return UITextMeasure(text, style, size.width, size.height);
}

CGSize drawAtPoint_withFont(const std::string& text, CGPoint point, const std::shared_ptr<UIFont>& font) {
    UITextStyle style;
    style.font = font;
    style.lineBreakMode = NSLineBreakByClipping;
    style.numberOfLines = 0;
    // Measured first so that the rectangle drawn into is exactly the text's size.
    const CGSize size = UITextMeasure(text, style, 0);
    return UITextDraw(UIGraphicsGetCurrentContext(), text, CGRectMake(point.x, point.y, size.width, size.height),
                      style);
}

CGSize drawInRect_withFont_lineBreakMode_alignment(const std::string& text, CGRect rect,
                                                   const std::shared_ptr<UIFont>& font,
                                                   NSLineBreakMode lineBreakMode, NSTextAlignment alignment) {
    UITextStyle style;
    style.font = font;
    style.lineBreakMode = lineBreakMode;
    style.alignment = alignment;
    style.numberOfLines = 0;
    // numberOfLines 0: every line that fits the rect's height is drawn.
    return UITextDraw(UIGraphicsGetCurrentContext(), text, rect, style);
}
