// Long texts: how much text the layout hands to the shaper, and what it makes of it.
//
// The work of laying out a text must grow in step with the text, not with its square: a long
// address or item name without a break froze a sheet for seconds. The count is of characters,
// not of time: this program puts its own hb_shape in front of HarfBuzz's (an executable's
// definition comes first in symbol lookup) and adds up the characters each call is given.
#include "platform/graphics/PangoSupport.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIStringDrawing.h"
#include "platform/graphics/UITextLayout.h"
#include "tests/tools/TextStyles.h"

#include <gtest/gtest.h>
#include <hb.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <dlfcn.h>
#include <string>

namespace {

std::atomic<uint64_t> shapedCharacters{0};

} // namespace

extern "C" void hb_shape(hb_font_t* font, hb_buffer_t* buffer, const hb_feature_t* features,
                         unsigned int numFeatures) {
    using Shape = void (*)(hb_font_t*, hb_buffer_t*, const hb_feature_t*, unsigned int);
    static const Shape real = reinterpret_cast<Shape>(dlsym(RTLD_NEXT, "hb_shape"));
    shapedCharacters += hb_buffer_get_length(buffer);
    real(font, buffer, features, numFeatures);
}

namespace {

std::string repeated(const std::string& unit, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) text += unit;
    return text;
}

// Characters shaped while measuring and drawing the text as a sheet's wrapped label does.
uint64_t shapedToMeasureAndDraw(const std::string& text, const UITextStyle& style) {
    shapedCharacters = 0;
    const CGSize size = UITextMeasure(text, style, 300);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(320, 568), false, 1);
    UITextDraw(UIGraphicsGetCurrentContext(), text, CGRectMake(10, 0, 300, size.height), style);
    UIGraphicsEndImageContext();
    return shapedCharacters;
}

// The same for an editable text (a mail's address, a post being typed): laid out, its caret
// placed at the end, drawn.
uint64_t shapedToLayOutAsTyped(const std::string& text) {
    shapedCharacters = 0;
    UITextLayout layout(text, UIFont::systemFontOfSize(15), 300);
    (void)layout.caretRectForIndex(text.size());
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(320, 568), false, 1);
    layout.drawAtPoint(UIGraphicsGetCurrentContext(), CGPointMake(10, 0), nullptr, CGRectMake(0, 0, 320, 568));
    UIGraphicsEndImageContext();
    return shapedCharacters;
}

struct LongText {
    const char* name;
    const char* unit; // repeated to make the text
    size_t unitCharacters;
};

void PrintTo(const LongText& c, std::ostream* os) { *os << c.name; }

class LongTextWork : public ::testing::TestWithParam<LongText> {};

// Two lengths ten times apart: each may cost a bounded number of shaped characters per character
// of text. Laid out whole, a run is shaped again for every line broken off it, which for 20 000
// letters is hundreds of times the text.
TEST_P(LongTextWork, GrowsInStepWithTheText) {
    const LongText& c = GetParam();
    for (size_t characters : {2000u, 20000u}) {
        const std::string text = repeated(c.unit, characters / c.unitCharacters);
        const uint64_t shaped = shapedToMeasureAndDraw(text, SheetTextStyle());
        ASSERT_GT(shaped, 0u) << "the shaper is not the one this program counts";
        EXPECT_LE(shaped, 40 * characters) << characters << " characters";
        EXPECT_LE(shapedToLayOutAsTyped(text), 40 * characters) << characters << " characters, editable";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, LongTextWork,
    ::testing::Values(LongText{"LettersWithoutABreak", "a", 1}, LongText{"Words", "word ", 5},
                      LongText{"ChineseWithoutSpaces", "汉字", 2}, LongText{"AccentedLetters", "e\xcc\x81", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Ten times the letters make ten times the lines, each within the width.
TEST(LongText, WrapsIntoLinesInProportionToItsLength) {
    const CGFloat line = UITextMeasure("a", SheetTextStyle(), 300).height;
    const CGSize shorter = UITextMeasure(std::string(3000, 'a'), SheetTextStyle(), 300);
    const CGSize longer = UITextMeasure(std::string(30000, 'a'), SheetTextStyle(), 300);
    EXPECT_LE(longer.width, 300);
    EXPECT_NEAR(longer.height / line, 10 * shorter.height / line, 10);
}

// The text laid out whole by Pango, at the same font and width: the size a long text must have.
CGSize wholeLayoutSize(const std::string& text, const UITextStyle& style, CGFloat width) {
    PangoLayout* layout = pango_layout_new(pellora::measuringPangoContext());
    pango_layout_set_font_description(layout, style.font->pangoDescription());
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return CGSizeMake(std::ceil(logical.width / double(PANGO_SCALE) - 1e-9),
                      std::ceil(logical.height / double(PANGO_SCALE) - 1e-9));
}

// However a long text is taken apart to lay it out, it breaks into the same lines as laid out whole.
TEST_P(LongTextWork, BreaksIntoTheLinesOfTheWholeText) {
    const LongText& c = GetParam();
    const std::string text = repeated(c.unit, 3000 / c.unitCharacters);
    const CGSize whole = wholeLayoutSize(text, SheetTextStyle(), 300);
    const CGSize laid = UITextMeasure(text, SheetTextStyle(), 300);
    EXPECT_EQ(laid.height, whole.height);
    EXPECT_NEAR(laid.width, whole.width, 1);
}

// A label of one line shows the start of a long text and "…" at the width.
TEST(LongText, OnOneLineIsCutWithAnEllipsisAtTheWidth) {
    const UITextStyle style = OneLineTextStyle();
    const std::string text = std::string(50000, 'a');
    const CGSize size = UITextMeasure(text, style, 300);
    EXPECT_LE(size.width, 300);
    EXPECT_GT(size.width, 280);
    EXPECT_EQ(size.height, UITextMeasure("a", style, 300).height);
}

} // namespace
