/*
 * Builds Pango font descriptions for named and system fonts and measures them through the
 * per-thread measuring Pango context. The constructor fixes the description once, and the
 * factories only choose name, family, weight and size. The metric methods ask Pango on every call,
 * so the font caches no measurement.
 */
#include "platform/graphics/UIFont.h"

#include "platform/foundation/NSLog.h"
#include "platform/graphics/PangoSupport.h"

#include <cmath>

namespace {

constexpr const char* kSystemFamily = "WenQuanYi Micro Hei";

} // namespace

UIFont::UIFont(std::string fontName, std::string familyName, CGFloat pointSize, bool bold)
    : fontName_(std::move(fontName)), familyName_(std::move(familyName)), pointSize_(pointSize), bold_(bold) {
    PangoFontDescription* d = pango_font_description_new();
    // Missing glyphs (CJK in a Latin family) fall back to the system family first.
    const std::string families = familyName_ == kSystemFamily ? familyName_ : familyName_ + "," + kSystemFamily;
    // For family Helvetica the list is "Helvetica,WenQuanYi Micro Hei"; the system family itself
    // is not listed twice.
    pango_font_description_set_family(d, families.c_str());
    pango_font_description_set_weight(d, bold_ ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // Absolute size: one point of font size is one unit of user space.
    pango_font_description_set_absolute_size(d, pointSize_ * PANGO_SCALE);
    description_.reset(d, pango_font_description_free);
}

std::shared_ptr<UIFont> UIFont::systemFontOfSize(CGFloat pointSize) {
    // A NaN, infinite, zero or negative size fails this test and becomes 17.
    if (!(std::isfinite(pointSize) && pointSize > 0)) pointSize = 17;
    return std::make_shared<UIFont>(kSystemFamily, kSystemFamily, pointSize, false);
}

std::shared_ptr<UIFont> UIFont::boldSystemFontOfSize(CGFloat pointSize) {
    if (!(std::isfinite(pointSize) && pointSize > 0)) pointSize = 17;
    return std::make_shared<UIFont>(std::string(kSystemFamily) + "-Bold", kSystemFamily, pointSize, true);
}

std::shared_ptr<UIFont> UIFont::fontWithName_size(const std::string& fontName, CGFloat pointSize) {
    if (fontName.empty() || !(std::isfinite(pointSize) && pointSize > 0)) return nullptr;
    // "Family-Bold" style names: the part before the last dash is the family.
    std::string family = fontName;
    bool bold = false;
    // Traced: "Helvetica-Bold" gives family "Helvetica" and bold; "Foo-BoldItalic" is also bold;
    // "Courier" has no dash and stays whole; "-Bold" has its dash at 0, so it stays the family and
    // is not bold.
    if (auto dash = family.rfind('-'); dash != std::string::npos && dash > 0) {
        bold = family.find("Bold", dash) != std::string::npos;
        family.erase(dash);
    }
    return std::make_shared<UIFont>(fontName, family, pointSize, bold);
}

namespace {

// The caller must unref the returned metrics, as ascender and descender do.
PangoFontMetrics* metricsFor(const UIFont& font) {
    return pango_context_get_metrics(pellora::measuringPangoContext(), font.pangoDescription(), nullptr);
}

} // namespace

CGFloat UIFont::ascender() const {
    PangoFontMetrics* m = metricsFor(*this);
    const double v = pango_font_metrics_get_ascent(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    return v;
}

CGFloat UIFont::descender() const {
    PangoFontMetrics* m = metricsFor(*this);
    // Pango gives the descent as a positive distance below the baseline, so negating it turns a
    // 4-point descent into -4.
    const double v = -pango_font_metrics_get_descent(m) / double(PANGO_SCALE);
    pango_font_metrics_unref(m);
    return v;
}

CGFloat UIFont::lineHeight() const {
    PangoLayout* layout = pango_layout_new(pellora::measuringPangoContext());
    pango_layout_set_font_description(layout, pangoDescription());
    // Lays out a single line of "Ag", takes the height of its logical rectangle and converts it
    // from Pango units to points.
    pango_layout_set_text(layout, "Ag", -1);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return logical.height / double(PANGO_SCALE);
}

std::string UIFont::description() const {
    return NSStringWithFormat("UIFont %s %gpt", fontName_.c_str(), pointSize_);
}
