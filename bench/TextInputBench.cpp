// One key press in a long editable text, at 1 000, 10 000 and 100 000 characters: the edit, the
// layout it needs and keeping the caret in sight. A press must stay well under one frame (16 ms)
// at every length. Beside it the frame that shows the text view afterwards (drawn at the window's
// scale), which costs the same at every length since only the pieces in sight are drawn, and
// the text laid out whole, as every key press did before.
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UITextLayout.h"
#include "platform/ui/UIRender.h"
#include "platform/ui/UITextView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Prose of short words with a paragraph break now and then, as a long mail is written.
std::string prose(size_t characters) {
    static const char* const words[] = {"the", "rocket", "stands", "in", "a", "meadow", "beside", "horse", "cut", "out"};
    std::string text;
    for (size_t i = 0; text.size() < characters; ++i) {
        text += words[(i * 7) % 10];
        text += i % 97 == 96 ? '\n' : ' ';
    }
    text.resize(characters);
    return text;
}

// One paragraph with blanks but no break: a pasted text that was never cut into paragraphs.
std::string oneParagraph(size_t characters) {
    std::string text = prose(characters);
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

void lengths(benchmark::internal::Benchmark* b) {
    for (int64_t n : {1000, 10000, 100000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

// Type a letter, then take it back with Backspace, press by press, in the middle of the text.
void BM_KeyPress(benchmark::State& state, std::string (*makeText)(size_t)) {
    auto view = std::make_shared<UITextView>(CGRectMake(0, 0, 300, 200));
    view->setFont(UIFont::systemFontOfSize(15));
    view->setText(makeText(static_cast<size_t>(state.range(0))));
    view->setSelectedRange(view->text().size() / 2, view->text().size() / 2);
    bool typed = false;
    for (auto _ : state) {
        if (typed) view->pressKey(UIKey::Backspace);
        else view->insertText("a");
        typed = !typed;
        benchmark::DoNotOptimize(view->caretRect());
    }
}
BENCHMARK_CAPTURE(BM_KeyPress, Prose, prose)->Apply(lengths);
BENCHMARK_CAPTURE(BM_KeyPress, OneParagraph, oneParagraph)->Apply(lengths);

// Moving the caret: Left and Right, which change no text.
void BM_CaretKey(benchmark::State& state) {
    auto view = std::make_shared<UITextView>(CGRectMake(0, 0, 300, 200));
    view->setFont(UIFont::systemFontOfSize(15));
    view->setText(prose(static_cast<size_t>(state.range(0))));
    view->setSelectedRange(view->text().size() / 2, view->text().size() / 2);
    bool left = false;
    for (auto _ : state) {
        view->pressKey((left = !left) ? UIKey::Left : UIKey::Right);
        benchmark::DoNotOptimize(view->caretRect());
    }
}
BENCHMARK(BM_CaretKey)->Apply(lengths);

// The frame after a key press: the text view drawn.
void BM_DrawAfterKeyPress(benchmark::State& state) {
    auto view = std::make_shared<UITextView>(CGRectMake(0, 0, 300, 200));
    view->setFont(UIFont::systemFontOfSize(15));
    view->setText(prose(static_cast<size_t>(state.range(0))));
    view->setSelectedRange(view->text().size() / 2, view->text().size() / 2);
    for (auto _ : state) benchmark::DoNotOptimize(UIViewRenderImage(view, 2));
}
BENCHMARK(BM_DrawAfterKeyPress)->Apply(lengths);

// Beside them, what the text costs laid out whole, as every key press did before.
void BM_WholeLayout(benchmark::State& state) {
    const std::string text = prose(static_cast<size_t>(state.range(0)));
    auto font = UIFont::systemFontOfSize(15);
    for (auto _ : state) benchmark::DoNotOptimize(UITextLayout(text, font, 288).size());
}
BENCHMARK(BM_WholeLayout)->Apply(lengths);

} // namespace
