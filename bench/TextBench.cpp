// Laying out text that has no break opportunity (one long "word"), at several lengths, so that
// the cost per character shows whether layout stays linear: as the sheets set it (wrapped over
// as many lines as it takes), as a one-line label sets it (cut with "…"), and beside them
// Pango's own layout of the same text on one line without a width, the least any of them can do.
#include "platform/graphics/PangoSupport.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIStringDrawing.h"
#include "tests/tools/TextStyles.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string unbroken(int64_t letters) { return std::string(static_cast<size_t>(letters), 'a'); }

void lengths(benchmark::internal::Benchmark* b) {
    for (int64_t n : {1000, 10000, 50000, 100000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

void setRate(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

void BM_Measure(benchmark::State& state, UITextStyle (*makeStyle)()) {
    const std::string text = unbroken(state.range(0));
    const UITextStyle style = makeStyle();
    for (auto _ : state) benchmark::DoNotOptimize(UITextMeasure(text, style, 300));
    setRate(state);
}
BENCHMARK_CAPTURE(BM_Measure, WrappedOverManyLines, SheetTextStyle)->Apply(lengths);
BENCHMARK_CAPTURE(BM_Measure, OneLineTruncated, OneLineTextStyle)->Apply(lengths);

// Drawn as a sheet's label draws it: the block as tall as the text, in a phone screen's picture
// that shows only its top.
void BM_DrawWrappedOnAScreen(benchmark::State& state) {
    const std::string text = unbroken(state.range(0));
    const UITextStyle style = SheetTextStyle();
    const CGSize block = UITextMeasure(text, style, 300);
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(320, 568), false, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            UITextDraw(UIGraphicsGetCurrentContext(), text, CGRectMake(10, 10, 300, block.height), style));
    UIGraphicsEndImageContext();
    setRate(state);
}
BENCHMARK(BM_DrawWrappedOnAScreen)->Apply(lengths);

// Pango alone: the text shaped on one line, no width, no wrapping.
void BM_PangoOneLine(benchmark::State& state) {
    const std::string text = unbroken(state.range(0));
    auto font = UIFont::systemFontOfSize(15);
    for (auto _ : state) {
        PangoLayout* layout = pango_layout_new(pellora::measuringPangoContext());
        pango_layout_set_font_description(layout, font->pangoDescription());
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        benchmark::DoNotOptimize(logical);
        g_object_unref(layout);
    }
    setRate(state);
}
BENCHMARK(BM_PangoOneLine)->Apply(lengths);

} // namespace
