// Text views and fields: the editing keys over whole characters, typing and composing, the
// pasteboard, focus, the blinking caret and keeping the caret in sight.
#include "UITestSupport.h"

#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UITextLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class TextInput : public ::testing::Test {
protected:
    void SetUp() override {
        screen = std::make_shared<RecordingScreen>();
        host.launchWithRootViewController(screen);
        textView = std::make_shared<UITextView>(CGRectMake(10, 100, 300, 120));
        field = std::make_shared<UITextField>(CGRectMake(10, 40, 300, 40));
        screen->view()->addSubview(field);
        screen->view()->addSubview(textView);
    }
    UIDriver& ui() { return host.driver(); }

    HeadlessHost host;
    std::shared_ptr<RecordingScreen> screen;
    std::shared_ptr<UITextView> textView;
    std::shared_ptr<UITextField> field;
};

struct KeyCase {
    const char* name;
    bool multiline;
    std::string text;
    std::pair<size_t, size_t> selection;
    UIKey key;
    std::string expectedText;
    size_t expectedCaret;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class EditingKeys : public TextInput, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditingKeys, ActOnWholeCharactersAndTheLineShown) {
    const KeyCase& c = GetParam();
    std::shared_ptr<UIView> view = c.multiline ? std::static_pointer_cast<UIView>(textView) : field;
    auto input = std::dynamic_pointer_cast<UITextInput>(view);
    input->setText(c.text);
    input->setSelectedRange(c.selection.first, c.selection.second);
    ASSERT_TRUE(view->becomeFirstResponder());
    ui().pressKey(c.key);
    EXPECT_EQ(input->text(), c.expectedText);
    EXPECT_EQ(input->selectedRange(), (std::pair<size_t, size_t>{c.expectedCaret, c.expectedCaret}));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditingKeys,
    ::testing::Values(
        KeyCase{"BackspaceTakesAWholeChineseCharacter", true, "a中b", {4, 4}, UIKey::Backspace, "ab", 1},
        KeyCase{"BackspaceTakesAWholeEmoji", true, "x\U0001F44B\U0001F3FD", {9, 9}, UIKey::Backspace, "x", 1},
        KeyCase{"BackspaceAtTheStartDoesNothing", false, "ab", {0, 0}, UIKey::Backspace, "ab", 0},
        KeyCase{"BackspaceTakesTheSelection", false, "hello", {1, 4}, UIKey::Backspace, "ho", 1},
        KeyCase{"DeleteTakesAWholeFamily", false, "\U0001F468\u200D\U0001F469\u200D\U0001F467!", {0, 0},
                UIKey::Delete, "!", 0},
        KeyCase{"DeleteAtTheEndDoesNothing", true, "ab", {2, 2}, UIKey::Delete, "ab", 2},
        KeyCase{"LeftStepsOverAFlag", false, "\U0001F1E8\U0001F1F3!", {8, 8}, UIKey::Left,
                "\U0001F1E8\U0001F1F3!", 0},
        KeyCase{"LeftGoesToTheSelectionsStart", true, "hello", {1, 4}, UIKey::Left, "hello", 1},
        KeyCase{"RightGoesToTheSelectionsEnd", true, "hello", {1, 4}, UIKey::Right, "hello", 4},
        KeyCase{"RightAtTheEndStays", false, "ab", {2, 2}, UIKey::Right, "ab", 2},
        KeyCase{"EnterStartsALineInAView", true, "ab", {1, 1}, UIKey::Enter, "a\nb", 2},
        KeyCase{"EnterDoesNothingInAField", false, "ab", {1, 1}, UIKey::Enter, "ab", 1},
        KeyCase{"HomeGoesToTheStartOfTheLine", true, "one\ntwo", {6, 6}, UIKey::Home, "one\ntwo", 4},
        KeyCase{"EndGoesToTheEndOfTheLine", true, "one\ntwo", {1, 1}, UIKey::End, "one\ntwo", 3},
        KeyCase{"HomeInAFieldGoesToTheStart", false, "one two", {5, 5}, UIKey::Home, "one two", 0},
        KeyCase{"EndInAFieldGoesToTheEnd", false, "one two", {1, 1}, UIKey::End, "one two", 7}),
    [](const auto& info) { return std::string(info.param.name); });

// End, Home and a tap past a line's end on lines that wrap. The text view is made just wide
// enough for firstLine, so the rest of the text wraps onto the next line.
struct LineEndCase {
    const char* name;
    std::string text;
    std::string firstLine;
    int lines;          // how many lines the text makes at that width
    size_t from;        // the caret's start, on the line End and Home act on
    size_t end;         // where End (and a tap past the line's end) puts it
    size_t home;        // where Home puts it
    std::string typed;  // the text after "#" is typed at the line's end
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class LineEnds : public TextInput, public ::testing::WithParamInterface<LineEndCase> {
protected:
    void SetUp() override {
        TextInput::SetUp();
        const LineEndCase& c = GetParam();
        const CGFloat width = std::ceil(UITextLayout(c.firstLine, textView->font(), 0).size().width) + 4;
        textView->setFrame(CGRectMake(10, 100, width + 2 * UITextView::kTextInset, 120));
        textView->setText(c.text);
        ASSERT_EQ(UITextLayout(c.text, textView->font(), textView->textContainerWidth()).lineCount(), c.lines);
        ASSERT_TRUE(textView->becomeFirstResponder());
        textView->setSelectedRange(c.from, c.from);
        lineY = textView->caretRect().origin.y;
    }
    // Where the caret is: its index, and whether it is drawn on the line it started on.
    void expectCaret(size_t index, const char* how) {
        EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{index, index})) << how;
        EXPECT_EQ(textView->caretRect().origin.y, lineY) << how << ": drawn on the line it was on";
    }
    CGFloat lineY = 0;
};

TEST_P(LineEnds, EndAndHomeStayOnTheLineShownAndTypingLandsThere) {
    const LineEndCase& c = GetParam();
    ui().pressKey(UIKey::End);
    expectCaret(c.end, "End");
    ui().pressKey(UIKey::End);
    expectCaret(c.end, "End again");
    ui().pressKey(UIKey::Home);
    expectCaret(c.home, "Home after End");

    textView->setSelectedRange(c.from, c.from);
    ui().pressKey(UIKey::Home);
    expectCaret(c.home, "Home");

    // A tap past the line's end (in the view's right inset) puts the caret where End does.
    const CGRect line = textView->convertRect_toView(textView->caretRect(), nullptr);
    ui().tapAt({CGRectGetMaxX(textView->frame()) - 1, CGRectGetMidY(line)});
    expectCaret(c.end, "a tap past the end");

    ui().pressKey(UIKey::Home);
    ui().pressKey(UIKey::End);
    ui().typeText("#");
    EXPECT_EQ(textView->text(), c.typed);
    EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{c.end + 1, c.end + 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LineEnds,
    ::testing::Values(
        // The space a line wraps at takes no room: the line ends before it.
        LineEndCase{"LatinWrappedAtASpace", "Cut out the photo", "Cut out the", 2, 4, 11, 0, "Cut out the# photo"},
        LineEndCase{"LatinLineAfterAWrap", "Cut out the photo", "Cut out the", 2, 14, 17, 12, "Cut out the photo#"},
        // No space between the lines: the line's end is the next line's start.
        LineEndCase{"ChineseWrappedWithoutSpaces", "剪出照片并混合", "剪出照片", 2, 3, 12, 0, "剪出照片#并混合"},
        LineEndCase{"ChineseLineAfterAWrap", "剪出照片并混合", "剪出照片", 2, 15, 21, 12, "剪出照片并混合#"},
        LineEndCase{"HardLineBreak", "Cut out\nthe photo", "Cut out the", 2, 2, 7, 0, "Cut out#\nthe photo"},
        LineEndCase{"TheLastLine", "Cut out\nthe", "Cut out the", 2, 9, 11, 8, "Cut out\nthe#"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextInput, ACaretMovedOntoAWrapStandsAtTheNextLinesStart) {
    const CGFloat width = std::ceil(UITextLayout("剪出照片", textView->font(), 0).size().width) + 4;
    textView->setFrame(CGRectMake(10, 100, width + 2 * UITextView::kTextInset, 120));
    textView->setText("剪出照片并混合");
    ASSERT_TRUE(textView->becomeFirstResponder());
    textView->setSelectedRange(0, 0);
    const CGFloat firstLine = textView->caretRect().origin.y;
    ui().pressKey(UIKey::End);
    EXPECT_EQ(textView->caretRect().origin.y, firstLine);
    // Only End and a tap keep the caret at the end of the line above; Right over the last
    // character of a line goes on to the next one, as it does everywhere else.
    ui().pressKey(UIKey::Left);
    ui().pressKey(UIKey::Right);
    EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{12, 12}));
    EXPECT_GT(textView->caretRect().origin.y, firstLine);
    ui().pressKey(UIKey::Home);
    EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{12, 12})) << "that line's start";
}

TEST_F(TextInput, TypingReplacesTheSelectionAndRepairsMalformedText) {
    textView->setText("hello world");
    textView->setSelectedRange(0, 5);
    ASSERT_TRUE(textView->becomeFirstResponder());
    ui().typeText("你好");
    EXPECT_EQ(textView->text(), "你好 world");
    EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{6, 6}));
    ui().typeText("\xE4\xB8!");
    EXPECT_EQ(textView->text(), "你好\uFFFD\uFFFD! world");

    // A range inside a character is moved to the character's start.
    textView->setSelectedRange(1, 2);
    EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{0, 0}));

    textView->setEditable(false);
    textView->insertText("x");
    textView->pressKey(UIKey::Backspace);
    EXPECT_EQ(textView->text(), "你好\uFFFD\uFFFD! world") << "a text that is not editable takes no typing";
}

TEST_F(TextInput, ACompositionShowsUntilItIsCommittedAndKeepsItsKeys) {
    field->setText("ab");
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange(1, 1);
    field->setMarkedText("ni", 2);
    EXPECT_EQ(field->text(), "ab") << "what is composed is not text yet";
    EXPECT_EQ(field->markedText(), "ni");
    field->pressKey(UIKey::Backspace);
    field->pressKey(UIKey::Left);
    EXPECT_EQ(field->text(), "ab") << "the input method's keys while it composes";
    EXPECT_EQ(field->markedText(), "ni");
    field->insertText("你");
    EXPECT_EQ(field->text(), "a你b");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(field->selectedRange(), (std::pair<size_t, size_t>{4, 4}));
    // Ending a composition without text leaves the text as it was.
    field->setMarkedText("x", 1);
    field->setMarkedText("", 0);
    EXPECT_EQ(field->text(), "a你b");
}

TEST_F(TextInput, CopyCutAndPasteGoThroughTheGeneralPasteboard) {
    auto pasteboard = UIPasteboard::generalPasteboard();
    pasteboard->setString("kept");
    field->setText("Pellora");
    field->copy();
    EXPECT_EQ(pasteboard->string(), "kept") << "nothing selected, nothing copied";
    field->selectAll();
    field->copy();
    EXPECT_EQ(pasteboard->string(), "Pellora");
    field->cut();
    EXPECT_EQ(field->text(), "");
    field->paste();
    field->paste();
    EXPECT_EQ(field->text(), "PelloraPellora");

    // What a person cannot see or send stays out; tabs and line breaks come in as they are.
    pasteboard->setString(std::string("a\x01" "b\tc\x1b" "[0m\x7f\r\nd\0e", 15));
    textView->paste();
    EXPECT_EQ(textView->text(), "ab\tc[0m\r\nde");
    // So do the two characters no XML file may hold; their neighbours, and a replaced malformed byte, stay.
    textView->setText("");
    pasteboard->setString("x\uFFFEy\uFFFFz\uFFFD\uFFFC\U0010FFFD\xEF\xBF");
    textView->paste();
    textView->insertText("\uFFFF!");
    EXPECT_EQ(textView->text(), "xyz\uFFFD\uFFFC\U0010FFFD\uFFFD\uFFFD!");
    // A field is one line: each pasted line break, whichever its form, is one blank.
    pasteboard->setString("a@b.example\r\nc\nd\re\n");
    field->setText("");
    field->paste();
    EXPECT_EQ(field->text(), "a@b.example c d e ");
}

TEST_F(TextInput, FocusIsOneViewsAtATimeAndOnlyInAWindow) {
    auto loose = std::make_shared<UITextView>(CGRectMake(0, 0, 100, 100));
    EXPECT_FALSE(loose->becomeFirstResponder()) << "no window, no focus";
    EXPECT_THROW(ui().typeText("x"), NSException) << "nothing has focus yet";

    ASSERT_TRUE(field->becomeFirstResponder());
    ASSERT_TRUE(textView->becomeFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(host.window()->firstResponder(), textView);
    EXPECT_EQ(ui().focusedTextInput(), textView);

    // An alert takes the keys while it waits.
    auto alert = std::make_shared<UIAlertView>("Title", "", nullptr, "OK", std::vector<std::string>{});
    alert->show();
    EXPECT_EQ(ui().focusedTextInput(), nullptr);
    EXPECT_THROW(ui().typeText("x"), NSException);
    ui().answerAlert(0);
    EXPECT_EQ(ui().focusedTextInput(), textView);

    textView->removeFromSuperview();
    EXPECT_EQ(host.window()->firstResponder(), nullptr) << "focus leaves with the view";
    EXPECT_FALSE(textView->isFirstResponder());

    field->setEditable(false);
    EXPECT_FALSE(field->becomeFirstResponder()) << "a text that is not editable takes no focus";
}

TEST_F(TextInput, ATapGivesFocusAndPutsTheCaretThere) {
    textView->setText("first line\nsecond line");
    field->setText("field");
    ui().tapAt({CGRectGetMidX(field->frame()), CGRectGetMidY(field->frame())});
    EXPECT_TRUE(field->isFirstResponder());

    // Just right of where the second line starts, in window coordinates.
    textView->setSelectedRange(11, 11);
    const CGRect start = textView->convertRect_toView(textView->caretRect(), nullptr);
    textView->setSelectedRange(0, 0);
    ui().tapAt({start.origin.x + 2, CGRectGetMidY(start)});
    EXPECT_TRUE(textView->isFirstResponder());
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{11, 11}));
}

TEST_F(TextInput, EditingChangedFiresForTheTextNotTheCaret) {
    int changes = 0;
    field->addHandler_forControlEvents([&](const std::shared_ptr<NSObject>&) { ++changes; }, UIControlEventEditingChanged);
    ASSERT_TRUE(field->becomeFirstResponder());
    ui().typeText("ab");
    ui().pressKey(UIKey::Left);
    ui().pressKey(UIKey::Home);
    EXPECT_EQ(changes, 1);
    ui().pressKey(UIKey::Delete);
    EXPECT_EQ(changes, 2);
}

TEST_F(TextInput, TheCaretBlinksOnTheClockWhileTheViewHasFocus) {
    auto& loop = NSRunLoop::mainRunLoop();
    const size_t timersBefore = loop.pendingTimerCount();
    EXPECT_FALSE(textView->isCaretShown()) << "no focus, no caret";
    ASSERT_TRUE(textView->becomeFirstResponder());
    EXPECT_TRUE(textView->isCaretShown());
    ui().advance(kUITextCaretBlinkSeconds);
    EXPECT_FALSE(textView->isCaretShown());
    ui().advance(kUITextCaretBlinkSeconds);
    EXPECT_TRUE(textView->isCaretShown());
    ui().advance(kUITextCaretBlinkSeconds);
    ui().typeText("a");
    EXPECT_TRUE(textView->isCaretShown()) << "typing shows the caret at once";
    ui().advance(kUITextCaretBlinkSeconds * 0.8);
    EXPECT_TRUE(textView->isCaretShown()) << "and starts its blink again";

    // Drawn where it stands while shown, and not while hidden.
    const CGRect caret = textView->convertRect_toView(textView->caretRect(), nullptr);
    auto blueAtCaret = [&] {
        auto picture = ui().snapshot();
        const CGImageRef& bitmap = picture->CGImage();
        const CGFloat scale = picture->scale();
        const size_t x = static_cast<size_t>(CGRectGetMidX(caret) * scale), y = static_cast<size_t>(CGRectGetMidY(caret) * scale);
        const uint8_t* pixel = bitmap->bytes() + y * bitmap->bytesPerRow() + x * 4;
        // The caret's blue is far from the black text and the white page in either byte order.
        return std::abs(int(pixel[0]) - int(pixel[2])) > 150;
    };
    EXPECT_TRUE(blueAtCaret());
    ui().advance(kUITextCaretBlinkSeconds);
    EXPECT_FALSE(textView->isCaretShown());
    EXPECT_FALSE(blueAtCaret());

    textView->resignFirstResponder();
    EXPECT_FALSE(textView->isCaretShown());
    EXPECT_EQ(loop.pendingTimerCount(), timersBefore) << "no blinking without focus";
}

TEST_F(TextInput, TheCaretStaysInSight) {
    ASSERT_TRUE(textView->becomeFirstResponder());
    for (int i = 0; i < 12; ++i) {
        ui().typeText("line " + std::to_string(i));
        ui().pressKey(UIKey::Enter);
    }
    auto inSight = [&](const std::shared_ptr<UIView>& view, const CGRect& caret) {
        const CGRect shown = view->bounds();
        return caret.origin.y >= shown.origin.y && CGRectGetMaxY(caret) <= CGRectGetMaxY(shown) &&
               caret.origin.x >= shown.origin.x && CGRectGetMaxX(caret) <= CGRectGetMaxX(shown);
    };
    EXPECT_GT(textView->contentSize().height, textView->bounds().size.height);
    EXPECT_NEAR(textView->contentOffset().y, textView->maximumContentOffset().y, 1) << "scrolled to the caret at the end";
    EXPECT_TRUE(inSight(textView, textView->caretRect()));
    textView->setSelectedRange(0, 0);
    EXPECT_EQ(textView->contentOffset().y, 0) << "and back to the top with it";

    ASSERT_TRUE(field->becomeFirstResponder());
    ui().typeText(std::string(120, 'w'));
    EXPECT_TRUE(inSight(field, field->caretRect())) << "a long line slides left";
    ui().pressKey(UIKey::Home);
    EXPECT_TRUE(inSight(field, field->caretRect()));
    EXPECT_NEAR(field->caretRect().origin.x, UITextField::kTextPadding - 1, 0.5);
}

// A text view that shows the layout it measures and draws with.
class LayoutShowingTextView : public UITextView {
public:
    using UITextView::UITextView;
    const UITextLayout* layout() const { return &textLayout(); }
};

TEST_F(TextInput, TheLayoutIsMadeAgainOnlyWhenTheTextOrFontChanges) {
    auto view = std::make_shared<LayoutShowingTextView>(CGRectMake(10, 300, 300, 80));
    screen->view()->addSubview(view);
    view->setText("laid out once");
    const UITextLayout* layout = view->layout();
    EXPECT_EQ(view->layout(), layout) << "the default font: the same layout while nothing changes";
    view->insertText("!");
    EXPECT_EQ(view->layout()->text(), "laid out once!");
    view->setFont(UIFont::systemFontOfSize(12));
    layout = view->layout();
    EXPECT_LT(layout->size().height, UIFont::systemFontOfSize(17)->lineHeight()) << "laid out in the font set";
    EXPECT_EQ(view->layout(), layout) << "a font set: the same layout while nothing changes";
}


// ---- Selecting with the keyboard, and Up and Down ----

struct Press {
    UIKey key;
    bool shift = false;
};

struct SelectionCase {
    const char* name;
    bool multiline;
    std::string text;
    size_t caret;
    std::vector<Press> presses;
    std::pair<size_t, size_t> selection;
    std::string typed; // "" types nothing
    std::string expectedText;
};

void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

class SelectionKeys : public TextInput, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionKeys, ShiftMovesOneEndAndTypingReplacesWhatIsSelected) {
    const SelectionCase& c = GetParam();
    std::shared_ptr<UIView> view = c.multiline ? std::static_pointer_cast<UIView>(textView) : field;
    auto input = std::dynamic_pointer_cast<UITextInput>(view);
    input->setText(c.text);
    ASSERT_TRUE(view->becomeFirstResponder());
    input->setSelectedRange(c.caret, c.caret);
    for (const Press& press : c.presses) ui().pressKey(press.key, press.shift);
    EXPECT_EQ(input->selectedRange(), c.selection);
    if (!c.typed.empty()) ui().typeText(c.typed);
    EXPECT_EQ(input->text(), c.expectedText);
}

const Press kShiftLeft{UIKey::Left, true}, kShiftRight{UIKey::Right, true};

INSTANTIATE_TEST_SUITE_P(
    Presses, SelectionKeys,
    ::testing::Values(
        SelectionCase{"ShiftLeftGrowsBackFromTheCaret", false, " hello world", 12,
                      {kShiftLeft, kShiftLeft, kShiftLeft, kShiftLeft, kShiftLeft}, {7, 12}, "there", " hello there"},
        SelectionCase{"ShiftLeftPastWhereItStartedTurnsRound", false, "abcdef", 3,
                      {kShiftRight, kShiftRight, kShiftLeft, kShiftLeft, kShiftLeft, kShiftLeft}, {1, 3}, "X", "aXdef"},
        SelectionCase{"ShiftStepsOverWholeCharacters", false, "a中\U0001F44B\U0001F3FDb", 13,
                      {kShiftLeft, kShiftLeft}, {4, 13}, "", "a中\U0001F44B\U0001F3FDb"},
        SelectionCase{"ShiftHomeThenShiftEndSelectFromTheCaret", false, "one two", 3,
                      {{UIKey::Home, true}, {UIKey::End, true}}, {3, 7}, "!", "one!"},
        SelectionCase{"LeftWithoutShiftEndsTheSelection", false, "one two", 7, {kShiftLeft, kShiftLeft, {UIKey::Left}},
                      {5, 5}, "", "one two"},
        SelectionCase{"ShiftUpSelectsToTheSamePlaceAbove", true, "one\ntwo", 7,
                      {{UIKey::Up, true}}, {3, 7}, "", "one\ntwo"},
        SelectionCase{"ShiftDownSelectsToTheSamePlaceBelow", true, "one\ntwo", 1, {{UIKey::Down, true}}, {1, 5},
                      "X", "oXwo"},
        SelectionCase{"ShiftUpOnTheFirstLineSelectsToTheStart", true, "one\ntwo", 2, {{UIKey::Up, true}}, {0, 2}, "",
                      "one\ntwo"},
        SelectionCase{"SelectAllThenCutAndPaste", true, "one\ntwo", 2,
                      {{UIKey::SelectAll}, {UIKey::Cut}, {UIKey::Paste}, {UIKey::Paste}}, {14, 14}, "",
                      "one\ntwoone\ntwo"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextInput, BackspaceAndDeleteTakeWhatShiftSelected) {
    field->setText("hello world");
    ASSERT_TRUE(field->becomeFirstResponder());
    for (int i = 0; i < 6; ++i) ui().pressKey(UIKey::Left, true);
    ui().pressKey(UIKey::Backspace);
    EXPECT_EQ(field->text(), "hello");
    ui().pressKey(UIKey::Home);
    ui().pressKey(UIKey::Right, true);
    ui().pressKey(UIKey::Delete);
    EXPECT_EQ(field->text(), "ello");
}

// Up and Down over lines of different lengths: the caret keeps its place across the line from
// where a run of them began, and stops at a short line's end on the way.
TEST_F(TextInput, UpAndDownKeepThePlaceAcrossTheLine) {
    textView->setText("abcdef\nab\nabcdef");
    ASSERT_TRUE(textView->becomeFirstResponder());
    textView->setSelectedRange(5, 5);
    const std::vector<std::pair<UIKey, size_t>> steps{
        {UIKey::Down, 9}, {UIKey::Down, 15}, {UIKey::Down, 16}, {UIKey::Up, 9}, {UIKey::Up, 5}, {UIKey::Up, 0}};
    for (const auto& [key, expected] : steps) {
        ui().pressKey(key);
        EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{expected, expected}))
            << (key == UIKey::Up ? "Up" : "Down") << " to " << expected;
    }
}

TEST_F(TextInput, UpAndDownFollowTheLinesAsTheyWrap) {
    // Just wide enough for "Cut out the": "photo" wraps onto a line of its own.
    const CGFloat width = std::ceil(UITextLayout("Cut out the", textView->font(), 0).size().width) + 4;
    textView->setFrame(CGRectMake(10, 100, width + 2 * UITextView::kTextInset, 120));
    textView->setText("Cut out the photo");
    ASSERT_TRUE(textView->becomeFirstResponder());
    textView->setSelectedRange(1, 1);
    ui().pressKey(UIKey::Down);
    EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{13, 13})) << "the same place on the wrapped line";
    ui().pressKey(UIKey::Up);
    EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{1, 1}));
    // In a field of one line they go to its ends.
    field->setText("one two");
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setSelectedRange(3, 3);
    ui().pressKey(UIKey::Down);
    EXPECT_EQ(field->selectedRange(), (std::pair<size_t, size_t>{7, 7}));
    ui().pressKey(UIKey::Up);
    EXPECT_EQ(field->selectedRange(), (std::pair<size_t, size_t>{0, 0}));
}

// ---- Tab ----

TEST_F(TextInput, TabGoesRoundTheScreensTextsInReadingOrder) {
    // A second field beside the first, further right: read after it, before the view below.
    auto beside = std::make_shared<UITextField>(CGRectMake(200, 40, 100, 40));
    field->setFrame(CGRectMake(10, 40, 180, 40));
    screen->view()->addSubview(beside);
    ASSERT_TRUE(textView->becomeFirstResponder());
    const std::vector<std::pair<bool, std::shared_ptr<UIView>>> steps{
        {false, field}, {false, beside}, {false, textView}, {true, beside}, {true, field}, {true, textView}};
    for (const auto& [shift, expected] : steps) {
        ui().pressKey(UIKey::Tab, shift);
        EXPECT_TRUE(expected->isFirstResponder()) << (shift ? "Shift+Tab to " : "Tab to ") << expected->description();
    }
    // A text that takes no focus is passed over.
    beside->setEditable(false);
    ui().pressKey(UIKey::Tab);
    ui().pressKey(UIKey::Tab);
    EXPECT_TRUE(textView->isFirstResponder());
    EXPECT_EQ(textView->text(), "") << "Tab is never typed";
}

TEST_F(TextInput, TabInAScreenOfOneTextDoesNothing) {
    field->removeFromSuperview();
    textView->setText("one");
    ASSERT_TRUE(textView->becomeFirstResponder());
    ui().pressKey(UIKey::Tab);
    ui().pressKey(UIKey::Tab, true);
    EXPECT_TRUE(textView->isFirstResponder());
    EXPECT_EQ(textView->text(), "one");
    EXPECT_EQ(textView->selectedRange(), (std::pair<size_t, size_t>{3, 3}));
}

// ---- The mouse: drags, double clicks, the wheel ----

// The point in the window at the caret stop index of a view's text, halfway down its line.
CGPoint pointAtIndex(const std::shared_ptr<UIView>& view, UITextInput& input, size_t index) {
    const auto saved = input.selectedRange();
    input.setSelectedRange(index, index);
    const CGRect caret = view->convertRect_toView(input.caretRect(), nullptr);
    input.setSelectedRange(saved.first, saved.second);
    return {CGRectGetMidX(caret), CGRectGetMidY(caret)};
}

TEST_F(TextInput, ADragAcrossATextSelectsItEvenInsideAScrollView) {
    // The texts inside a page that scrolls: the finger selects, the page stays.
    auto page = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 400));
    page->setContentSize(CGSizeMake(320, 1000));
    screen->view()->addSubview(page);
    for (const std::shared_ptr<UIView>& text : {std::static_pointer_cast<UIView>(textView), std::static_pointer_cast<UIView>(field)}) {
        text->removeFromSuperview();
        page->addSubview(text);
    }
    textView->setText("one two three\nfour five");
    ui().drag(pointAtIndex(textView, *textView, 4), pointAtIndex(textView, *textView, 18), 10);
    EXPECT_TRUE(textView->isFirstResponder());
    EXPECT_EQ(textView->selectedText(), "two three\nfour");
    EXPECT_EQ(page->contentOffset().y, 0) << "the page did not scroll";
    // Dragged back past where it began: the selection turns round.
    ui().drag(pointAtIndex(textView, *textView, 8), pointAtIndex(textView, *textView, 4), 5);
    EXPECT_EQ(textView->selectedText(), "two ");

    field->setText("hello world");
    ui().drag(pointAtIndex(field, *field, 11), pointAtIndex(field, *field, 6), 5);
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->selectedText(), "world");
    EXPECT_EQ(page->contentOffset().y, 0);
}

TEST_F(TextInput, ADragThatBeginsBesideTheTextStillScrolls) {
    auto page = std::make_shared<UIScrollView>(CGRectMake(0, 0, 320, 400));
    page->setContentSize(CGSizeMake(320, 1000));
    screen->view()->addSubview(page);
    textView->removeFromSuperview();
    page->addSubview(textView);
    textView->setText("one"); // one line: the rest of the view is room below the text
    const CGPoint below = textView->convertPoint_toView({150, 100}, nullptr);
    ui().drag(below, {below.x, below.y - 60}, 10);
    ui().advance(1);
    EXPECT_GT(page->contentOffset().y, 0) << "the page scrolled";
    EXPECT_EQ(textView->selectedText(), "");
}

struct WordCase {
    const char* name;
    std::string text;
    size_t at;         // a character inside the word
    std::string word;  // what a double click on it selects
};

void PrintTo(const WordCase& c, std::ostream* os) { *os << c.name; }

class DoubleClick : public TextInput, public ::testing::WithParamInterface<WordCase> {};

TEST_P(DoubleClick, SelectsTheWordAsTheTextBreaksIt) {
    const WordCase& c = GetParam();
    textView->setText(c.text);
    ASSERT_TRUE(textView->becomeFirstResponder());
    // Halfway between the character's two caret stops.
    const CGPoint a = pointAtIndex(textView, *textView, c.at);
    const CGPoint b = pointAtIndex(textView, *textView, UITextNextCaretStop(c.text, c.at));
    const CGPoint middle{(a.x + b.x) / 2, a.y};
    ui().tapAt(middle);
    EXPECT_EQ(textView->selectedText(), "") << "one tap puts the caret";
    ui().tapAt(middle);
    EXPECT_EQ(textView->selectedText(), c.word);
    // A tap later is a single tap again.
    ui().advance(1);
    ui().tapAt(middle);
    EXPECT_EQ(textView->selectedText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Words, DoubleClick,
    ::testing::Values(WordCase{"LatinWord", "cut the photo out", 9, "photo"},
                      WordCase{"WordWithAnApostrophe", "it's here", 1, "it's"},
                      WordCase{"ChineseIsNotOneWord", "剪出照片并混合", 3, "出"},
                      WordCase{"BlanksAreOneRun", "one   two", 4, "   "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextInput, TheWheelScrollsATextTallerThanItsView) {
    std::string lines;
    for (int i = 0; i < 40; ++i) lines += "line " + std::to_string(i) + "\n";
    textView->setText(lines);
    const CGPoint inside = textView->convertPoint_toView({100, 60}, nullptr);
    const CGFloat most = textView->maximumContentOffset().y;
    ASSERT_GT(most, 100);
    textView->setContentOffset({0, 0});
    EXPECT_TRUE(ui().scrollWheel(inside, 0, 50));
    EXPECT_EQ(textView->contentOffset().y, 50);
    EXPECT_TRUE(ui().scrollWheel(inside, 0, 10000));
    EXPECT_EQ(textView->contentOffset().y, most) << "not past the end";
    EXPECT_TRUE(ui().scrollWheel(inside, 0, -10000));
    EXPECT_EQ(textView->contentOffset().y, 0) << "not past the start";
    // Over a short text, nor anywhere else, nothing scrolls.
    textView->setText("one");
    EXPECT_FALSE(ui().scrollWheel(inside, 0, 50));
    EXPECT_FALSE(ui().scrollWheel({5, 5}, 0, 50));
}

TEST_F(TextInput, AFieldWithoutFocusShowsTheStartOfItsText) {
    field->setFrame(CGRectMake(10, 40, 120, 40));
    field->setText("first@brambleworks.example, second@example.org");
    ASSERT_TRUE(field->becomeFirstResponder());
    const CGFloat end = field->caretRect().origin.x;
    EXPECT_LT(end, 120) << "with focus, the caret at the end is in sight";
    field->resignFirstResponder();
    EXPECT_GT(field->caretRect().origin.x, 120) << "without, the start shows and the end lies past the edge";
    // A click on what shows puts the caret there, not where the text had slid to.
    ui().tapAt(pointAtIndex(field, *field, 5));
    EXPECT_EQ(field->selectedRange(), (std::pair<size_t, size_t>{5, 5}));
}

} // namespace
