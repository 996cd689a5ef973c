// The layout of edited text: caret stops between whole characters, carets and points, lines.
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIStringDrawing.h"
#include "platform/graphics/UITextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Stops are byte offsets into the UTF-8 text, running from 0 to the text's size.
struct StopsCase {
    const char* name;
    std::string text;
    std::vector<size_t> stops;
};

void PrintTo(const StopsCase& c, std::ostream* os) { *os << c.name; }

class CaretStops : public ::testing::TestWithParam<StopsCase> {};

TEST_P(CaretStops, FallBetweenWholeCharactersAsAPersonSeesThem) {
    const StopsCase& c = GetParam();
    EXPECT_EQ(UITextCaretStops(c.text), c.stops);
    // Stepping from each stop reaches its neighbours, and from inside a character the one before.
    for (size_t i = 0; i < c.stops.size(); ++i) {
        const size_t at = c.stops[i];
        // Before the first stop is 0 itself, and after the last is the text's size.
        EXPECT_EQ(UITextPreviousCaretStop(c.text, at), i == 0 ? 0 : c.stops[i - 1]) << at;
        EXPECT_EQ(UITextNextCaretStop(c.text, at), i + 1 == c.stops.size() ? c.text.size() : c.stops[i + 1]) << at;
        // A gap of more than one byte means a multi-byte character; at + 1 lies inside it and must
        // still step to the next stop, e.g. from 2 in a中b to 4.
        if (i + 1 < c.stops.size() && c.stops[i + 1] > at + 1) {
            EXPECT_EQ(UITextNextCaretStop(c.text, at + 1), c.stops[i + 1]) << "from inside a character";
        }
    }
}

// 中 takes 3 bytes, so a中b stops at 0, 1, 4, 5; code points above U+FFFF take 4 bytes and the
// joiner 3, so the family is 3 * 4 + 2 * 3 = 18 bytes with no stop inside; the flag's two 4-byte
// letters end at 8; the accent's 2 bytes keep e one stop wide, to 3; \r\n is one stop, 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Texts, CaretStops,
    ::testing::Values(StopsCase{"Empty", "", {0}},
                      StopsCase{"Latin", "ab", {0, 1, 2}},
                      StopsCase{"Chinese", "a中b", {0, 1, 4, 5}},
                      StopsCase{"EmojiWithSkinTone", "x\U0001F44B\U0001F3FD", {0, 1, 9}},
                      StopsCase{"JoinedFamily", "\U0001F468\u200D\U0001F469\u200D\U0001F467", {0, 18}},
                      StopsCase{"Flag", "\U0001F1E8\U0001F1F3!", {0, 8, 9}},
                      StopsCase{"CombiningAccent", "e\u0301t", {0, 3, 4}},
                      StopsCase{"WindowsLineBreak", "a\r\nb", {0, 1, 3, 4}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, MalformedTextIsRepairedNotCut) {
    const std::string broken = std::string("a\xE4\xB8") + "b\xFF";
    // The repaired text keeps every valid byte: the b after the broken sequence survives instead
    // of being taken into it.
    const std::string valid = UITextValidUTF8(broken);
    EXPECT_EQ(valid, "a\uFFFD\uFFFDb\uFFFD") << "each stray byte a mark";
    EXPECT_EQ(UITextLayout(broken, nullptr, 0).text(), valid);
}

TEST(TextLayout, WrapsAtItsWidthAsLabelsDo) {
    const std::string text = "https://brambleworks.example/pellora and some more words to wrap";
    const auto font = UIFont::systemFontOfSize(16);
    UITextStyle label;
    label.font = font;
    // Unlimited lines with word wrapping, the label settings the layout is compared against.
    label.numberOfLines = 0;
    label.lineBreakMode = NSLineBreakByWordWrapping;
    for (CGFloat width : {80.0, 150.0, 228.0, 300.0}) {
        SCOPED_TRACE(width);
        const UITextLayout layout(text, font, width);
        EXPECT_LE(layout.size().width, width);
        // Measuring gives whole points; the layout's height matches it once rounded up.
        EXPECT_EQ(std::ceil(layout.size().height), UITextMeasure(text, label, width).height);
    }
    EXPECT_EQ(UITextLayout(text, font, 0).lineCount(), 1) << "no width: one line";
    EXPECT_EQ(UITextLayout("one\ntwo\n", font, 0).lineCount(), 3) << "each break starts a line";
}

TEST(TextLayout, CaretsAndPointsFindEachOther) {
    // Byte indices: a 0, b 1, 中 2 to 4, the break 5, c 6, d 7, end 8; so 5 ends the first line and
    // 6 starts the second.
    const std::string text = "ab中\ncd";
    const UITextLayout layout(text, UIFont::systemFontOfSize(20), 0);
    const CGRect a = layout.caretRectForIndex(0), b = layout.caretRectForIndex(1), end = layout.caretRectForIndex(5);
    const CGRect next = layout.caretRectForIndex(6);
    EXPECT_LT(a.origin.x, b.origin.x);
    EXPECT_LT(b.origin.x, end.origin.x);
    EXPECT_GT(next.origin.y, a.origin.y) << "after the break: the next line";
    EXPECT_GT(a.size.height, 0);
    for (size_t index : {0u, 1u, 2u, 5u, 6u, 7u, 8u}) {
        const CGRect caret = layout.caretRectForIndex(index);
        // Half a point right of each caret, at mid-height, must map back to that same index.
        EXPECT_EQ(layout.indexAtPoint({caret.origin.x + 0.5, caret.origin.y + caret.size.height / 2}), index) << index;
    }
    // Past the end of a line that ends in a break: that line's end, not the next line's start.
    EXPECT_EQ(layout.indexAtPoint({500, a.origin.y + 2}), 5u);
    EXPECT_EQ(layout.lineRangeAtIndex(1), (std::pair<size_t, size_t>{0, 5}));
    EXPECT_EQ(layout.lineRangeAtIndex(7), (std::pair<size_t, size_t>{6, 8}));
    // Inside the Chinese character a point gives one of its two sides, never its middle.
    const size_t inside = layout.indexAtPoint({(b.origin.x + end.origin.x) / 2 + 6, a.origin.y + 2});
    EXPECT_TRUE(inside == 2 || inside == 5) << inside;
}

// A layout just wide enough for firstLine, so that the rest of the text wraps.
std::unique_ptr<UITextLayout> wrappedAfter(const std::string& text, const std::string& firstLine) {
    const auto font = UIFont::systemFontOfSize(17);
    // The first line's one-line width, rounded up, plus 4 points of slack: firstLine fits, the
    // character after it does not.
    return std::make_unique<UITextLayout>(text, font, std::ceil(UITextLayout(firstLine, font, 0).size().width) + 4);
}

TEST(TextLayout, AWrapWithNothingBetweenTheLinesHasACaretOnEachSide) {
    // Seven 3-byte characters make 21 bytes: the first four fill line one, 0 to 12, and the last
    // three line two, 12 to 21.
    const auto layout = wrappedAfter("剪出照片并混合", "剪出照片");
    ASSERT_EQ(layout->lineCount(), 2);
    const CGRect first = layout->caretRectForIndex(0), lastCharacter = layout->caretRectForIndex(9);
    // Index 12 is both the end of line one and the start of line two; the affinity picks which.
    const CGRect down = layout->caretRectForIndex(12), up = layout->caretRectForIndex(12, UITextAffinity::Upstream);
    EXPECT_GT(down.origin.y, first.origin.y);
    EXPECT_EQ(down.origin.x, 0);
    EXPECT_EQ(up.origin.y, first.origin.y) << "upstream: the end of the line above";
    // Caret 9 is the fourth character's start and caret 6 the third's, so their difference is one
    // character's width.
    const CGFloat characterWidth = lastCharacter.origin.x - layout->caretRectForIndex(6).origin.x;
    EXPECT_NEAR(up.origin.x, lastCharacter.origin.x + characterWidth, 0.5);
    EXPECT_EQ(layout->lineRangeAtIndex(12), (std::pair<size_t, size_t>{12, 21}));
    EXPECT_EQ(layout->lineRangeAtIndex(12, UITextAffinity::Upstream), (std::pair<size_t, size_t>{0, 12}));

    // A point in the last character's trailing half or past the line's end gives that end,
    // upstream; its leading half the character's start; the next line's start downstream.
    struct Tap {
        CGFloat x, y;
        size_t index;
        UITextAffinity affinity;
    };
    const CGFloat line0 = CGRectGetMidY(first), line1 = CGRectGetMidY(down);
    for (const Tap& tap : {Tap{lastCharacter.origin.x + characterWidth * 0.75, line0, 12, UITextAffinity::Upstream},
                           Tap{lastCharacter.origin.x + 200, line0, 12, UITextAffinity::Upstream},
                           Tap{lastCharacter.origin.x + characterWidth * 0.25, line0, 9, UITextAffinity::Downstream},
                           Tap{1, line1, 12, UITextAffinity::Downstream}}) {
        // Seeded with Upstream so that the Downstream results show indexAtPoint wrote the affinity
        // back.
        UITextAffinity affinity = UITextAffinity::Upstream;
        EXPECT_EQ(layout->indexAtPoint({tap.x, tap.y}, &affinity), tap.index) << tap.x << ", " << tap.y;
        EXPECT_EQ(affinity, tap.affinity) << tap.x << ", " << tap.y;
    }
}

TEST(TextLayout, UpstreamChangesNothingWhereTheLinesHaveSomethingBetweenThem) {
    // Each case: a text, the index the second line starts at, and the first line's end.
    struct Case {
        std::string text;
        size_t nextLine, end;
    };
    // Cut out the is 11 bytes, so the space at 11 ends line one and photo starts at 12; with the
    // break at 7, line two starts at 8.
    for (const Case& c : {Case{"Cut out the photo", 12, 11},   // wrapped at a space
                          Case{"Cut out\nthe photo", 8, 7}}) { // a line break
        SCOPED_TRACE(c.text);
        const auto layout = wrappedAfter(c.text, "Cut out the");
        ASSERT_EQ(layout->lineCount(), 2);
        // A space or a break stands between these lines, so this is no wrap boundary and upstream
        // does not move the caret.
        EXPECT_FALSE(layout->isWrapBoundary(c.nextLine));
        EXPECT_EQ(layout->lineRangeAtIndex(2), (std::pair<size_t, size_t>{0, c.end})) << "the line ends before the space or the break";
        const CGRect down = layout->caretRectForIndex(c.nextLine);
        const CGRect up = layout->caretRectForIndex(c.nextLine, UITextAffinity::Upstream);
        EXPECT_EQ(up.origin.x, down.origin.x);
        EXPECT_EQ(up.origin.y, down.origin.y);
        EXPECT_EQ(layout->lineRangeAtIndex(c.nextLine, UITextAffinity::Upstream).first, c.nextLine);
    }
    // Nor mid-line, nor at the ends of the text.
    const auto layout = wrappedAfter("剪出照片并混合", "剪出照片");
    // 0 is the start of the text, 3 lies inside line one and 21 is the end of the text.
    for (size_t index : {0u, 3u, 21u}) {
        EXPECT_FALSE(layout->isWrapBoundary(index)) << index;
        EXPECT_EQ(layout->caretRectForIndex(index, UITextAffinity::Upstream).origin.x,
                  layout->caretRectForIndex(index).origin.x)
            << index;
    }
}

TEST(TextLayout, RangesCoverTheirCharactersLineByLine) {
    const std::string text = "abc\ndef";
    const UITextLayout layout(text, UIFont::systemFontOfSize(20), 0);
    // Bytes 1 to 6 of abc\ndef are bc, the break and de, on two lines, so two rects.
    const auto rects = layout.rectsForRange(1, 6);
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_NEAR(rects[0].origin.x, layout.caretRectForIndex(1).origin.x, 0.01);
    EXPECT_GT(rects[1].origin.y, rects[0].origin.y);
    EXPECT_NEAR(CGRectGetMaxX(rects[1]), layout.caretRectForIndex(6).origin.x, 0.01);
    EXPECT_TRUE(layout.rectsForRange(3, 3).empty());
}

// A long text: short paragraphs of every kind of character (Windows line ends among them), then
// one paragraph many times longer than the pieces a layout lays out on their own.
std::string longMixedText() {
    // Each short paragraph is 30 bytes: 8 for Cut out and its space, 6 for the two Chinese
    // characters, 8 for the flag, 2 for the accent, the rest spaces, e, the full stop and \r\n at
    // bytes 28 and 29; 80 of them end at 2400.
    std::string text;
    for (int i = 0; i < 80; ++i) text += "Cut out 剪出 \U0001F1E8\U0001F1F3 e\u0301.\r\n";
    // The long paragraph: 300 pieces of 21 bytes and no break, 6300 bytes from 2400 to 8700.
    for (int i = 0; i < 300; ++i) text += "photo 照片\U0001F44B\U0001F3FD ";
    return text;
}

// Every index of the text: the caret stops around it as the whole text has them.
void expectStopsOfTheWholeText(const UITextLayout& layout, const char* what) {
    const std::string& text = layout.text();
    const auto stops = UITextCaretStops(text);
    for (size_t i = 0; i <= text.size(); ++i) {
        // The stop at or before i is the one before upper_bound; e.g. in a中b at i = 2 that gives
        // 1, the next stop 4 and the previous one 1.
        const auto after = std::upper_bound(stops.begin(), stops.end(), i);
        const auto atOrAfter = std::lower_bound(stops.begin(), stops.end(), i);
        // ASSERT stops at the first wrong index instead of reporting every byte of a long text.
        ASSERT_EQ(layout.caretStopAtOrBefore(i), *std::prev(after)) << what << " at " << i;
        ASSERT_EQ(layout.nextCaretStop(i), after == stops.end() ? text.size() : *after) << what << " at " << i;
        ASSERT_EQ(layout.previousCaretStop(i), atOrAfter == stops.begin() ? 0 : *std::prev(atOrAfter))
            << what << " at " << i;
    }
}

// Down from the first line visits every line once, each below the one before.
void expectDownVisitsEveryLine(const UITextLayout& layout, const char* what) {
    size_t index = 0;
    CGFloat y = layout.caretRectForIndex(0).origin.y;
    UITextAffinity affinity = UITextAffinity::Downstream;
    int lines = 1;
    // The returned affinity is fed back in, so an index at a wrap boundary is read on the line it
    // was reached on; no value ends the walk.
    while (auto next = layout.indexOnAdjacentLine(index, affinity, 1, 3, &affinity)) {
        const CGFloat below = layout.caretRectForIndex(*next, affinity).origin.y;
        ASSERT_GT(below, y) << what << ": line " << lines;
        y = below;
        index = *next;
        ++lines;
    }
    EXPECT_EQ(lines, layout.lineCount()) << what;
    // The walk ends on the last line, whose caret bottom must meet the layout's height.
    EXPECT_NEAR(CGRectGetMaxY(layout.caretRectForIndex(index, affinity)), layout.size().height, 0.5) << what;
}

TEST(TextLayout, ALongTextAnswersAsOneTextAcrossItsPieces) {
    const std::string text = longMixedText();
    const auto font = UIFont::systemFontOfSize(15);
    for (CGFloat width : {200.0, 0.0}) {
        UITextLayout layout(text, font, width);
        const char* what = width > 0 ? "wrapped" : "one line";
        expectStopsOfTheWholeText(layout, what);
        if (width > 0) expectDownVisitsEveryLine(layout, what);
        // A point on a character finds it again.
        for (size_t index : {size_t{0}, size_t{700}, size_t{2500}, size_t{5000}, text.size()}) {
            // An index may fall inside a character; only a stop can be found again from a point.
            const size_t stop = layout.caretStopAtOrBefore(index);
            const CGRect caret = layout.caretRectForIndex(stop);
            EXPECT_EQ(layout.indexAtPoint({caret.origin.x, CGRectGetMidY(caret)}), stop) << what << " at " << stop;
        }
    }
}

TEST(TextLayout, AnEditedLongTextIsLaidOutAsIfNew) {
    std::string text = longMixedText();
    const auto font = UIFont::systemFontOfSize(15);
    UITextLayout layout(text, font, 200);
    struct Edit {
        const char* what;
        size_t at, length;
        std::string put;
    };
    // Offsets follow longMixedText: 4000 and 5000 fall in the long paragraph, bytes 28 and 29 are
    // the first \r\n and 31 lies inside the second short paragraph.
    const Edit edits[] = {{"a letter in the long paragraph", 4000, 0, "x"},
                          {"a character taken from a short one", 31, 1, ""},
                          {"a Windows line break taken away", 28, 2, " "},
                          {"a paragraph break typed", 5000, 0, "\n"},
                          {"across the short paragraphs into the long one", 100, 2000, "剪"},
                          {"all of it", 0, std::string::npos, "short"}};
    for (const Edit& edit : edits) {
        // npos stands for everything, so it becomes the whole length.
        text.replace(edit.at, edit.length == std::string::npos ? text.size() : edit.length, edit.put);
        // A byte edit can split a multi-byte character, and the layout stores repaired text, so
        // the expected text is repaired the same way before comparing.
        text = UITextValidUTF8(text);
        layout.setText(text);
        ASSERT_EQ(layout.text(), text) << edit.what;
        expectStopsOfTheWholeText(layout, edit.what);
        expectDownVisitsEveryLine(layout, edit.what);
    }
    const UITextLayout fresh("short", font, 200);
    // Once all the text is replaced, the edited layout must be exactly as tall as a fresh one, so
    // no lines of the old text remain.
    EXPECT_EQ(layout.size().height, fresh.size().height);
}

} // namespace
