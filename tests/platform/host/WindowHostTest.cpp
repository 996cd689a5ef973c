// The window host on SDL's display-less driver: what fails in one touch or task is logged and
// the screen goes on; the keyboard and the desktop's text input type into the focused text.
//
// This program puts its own SDL_SetTextInputRect in front of SDL's (an executable's definition
// comes first in symbol lookup) to see what the input method is told.
#include "platform/foundation/RunLoop.h"
#include "platform/host/WindowHost.h"
#include "platform/ui/UIKit.h"
#include "tests/platform/foundation/FoundationTestSupport.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>

#include <new>
#include <vector>

namespace {

std::vector<SDL_Rect> textInputRects;

} // namespace

extern "C" void SDLCALL SDL_SetTextInputRect(const SDL_Rect* rect) {
    using Set = void(SDLCALL*)(const SDL_Rect*);
    static const Set real = reinterpret_cast<Set>(dlsym(RTLD_NEXT, "SDL_SetTextInputRect"));
    if (rect) textInputRects.push_back(*rect);
    real(rect);
}

namespace {

class Screen : public UIViewController {
public:
    int taps = 0;
    void viewDidLoad() override {
        auto failing = std::make_shared<UIButton>();
        failing->setFrame(CGRectMake(20, 100, 100, 44));
        failing->addHandler_forControlEvents([](const std::shared_ptr<NSObject>&) { throw std::bad_alloc(); },
                                             UIControlEventTouchUpInside);
        auto working = std::make_shared<UIButton>();
        working->setFrame(CGRectMake(20, 200, 100, 44));
        working->addHandler_forControlEvents([this](const std::shared_ptr<NSObject>&) { ++taps; },
                                             UIControlEventTouchUpInside);
        view()->addSubview(failing);
        view()->addSubview(working);
    }
};

// A window host showing the screen; nullptr, with the reason, where SDL gives no window.
std::unique_ptr<WindowHost> showing(const std::shared_ptr<UIViewController>& screen, std::string* why) {
    auto host = WindowHost::open({.screenHeight = 568, .scale = 1}, why);
    if (!host) return nullptr;
    auto board = std::make_shared<UIStoryboard>();
    board->addScene("main", [screen] { return screen; });
    board->setInitialScene("main");
    host->launch(nullptr, board);
    return host;
}

void pushClick(int x, int y) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        SDL_PushEvent(&event);
    }
}

TEST(WindowHost, AFailingTouchTaskOrTimerIsLoggedAndTheScreenGoesOn) {
    ScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    std::string why;
    auto screen = std::make_shared<Screen>();
    auto host = showing(screen, &why);
    if (!host) GTEST_SKIP() << why;

    LogCapture log;
    bool ranAfter = false;
    pushClick(70, 122);
    NSRunLoop::mainRunLoop().post([] { throw std::bad_alloc(); });
    dispatch_after(0, [] { throw std::bad_alloc(); });
    NSRunLoop::mainRunLoop().post([&] { ranAfter = true; });
    for (int round = 0; round < 5; ++round) ASSERT_TRUE(host->pumpOnce(0));

    EXPECT_TRUE(ranAfter) << "the work behind a failed task still runs";
    EXPECT_TRUE(log.contains("Window: a touch failed")) << ::testing::PrintToString(log.lines());
    EXPECT_TRUE(log.contains("Window: a run-loop task failed")) << ::testing::PrintToString(log.lines());
    // The screen still answers touches.
    pushClick(70, 222);
    ASSERT_TRUE(host->pumpOnce(0));
    EXPECT_EQ(screen->taps, 1);
}

void pushKey(SDL_Keycode key, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    SDL_PushEvent(&event);
}

void pushText(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    SDL_PushEvent(&event);
}

void pushComposition(const char* text, int caret) {
    SDL_Event event{};
    event.type = SDL_TEXTEDITING;
    SDL_strlcpy(event.edit.text, text, sizeof event.edit.text);
    event.edit.start = caret;
    SDL_PushEvent(&event);
}

// A window showing a screen with a text field that has no focus yet.
class WindowWithAField : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        host = showing(screen, &why);
        if (!host) GTEST_SKIP() << why;
        screen->view()->addSubview(field);
    }
    // A few rounds of the window: the events pushed are handled and the work they made is done.
    void pump() {
        for (int round = 0; round < 3; ++round) ASSERT_TRUE(host->pumpOnce(0));
    }

    ScopedEnv driver{"SDL_VIDEODRIVER", "dummy"};
    std::shared_ptr<UIViewController> screen = std::make_shared<UIViewController>();
    std::unique_ptr<WindowHost> host;
    std::shared_ptr<UITextField> field = std::make_shared<UITextField>(CGRectMake(10, 100, 300, 40));
};

TEST_F(WindowWithAField, TheKeyboardTypesIntoTheFocusedTextAndTextInputFollowsFocus) {

    struct Shakes : UIAccelerometerDelegate {
        int samples = 0;
        void accelerometer_didAccelerate(const std::shared_ptr<UIAccelerometer>&,
                                         const std::shared_ptr<UIAcceleration>&) override {
            ++samples;
        }
    };
    auto shakes = std::make_shared<Shakes>();
    UIAccelerometer::sharedAccelerometer()->setDelegate(shakes);

    pump();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no text has focus";
    pushText("x");
    pump();
    EXPECT_EQ(field->text(), "") << "typing without focus goes nowhere";

    ASSERT_TRUE(field->becomeFirstResponder());
    pump();
    EXPECT_TRUE(SDL_IsTextInputActive());
    pushText("a\xE4\xB8\xAD");  // "a中"
    pushComposition("ni", 1);
    pump();
    EXPECT_EQ(field->text(), "a中");
    EXPECT_EQ(field->markedText(), "ni");
    pushKey(SDLK_BACKSPACE);  // the input method's while it composes
    pushText("你");
    pushKey(SDLK_BACKSPACE);
    pushKey(SDLK_s);          // a letter comes as text, not as a shake
    pump();
    EXPECT_EQ(field->text(), "a中");
    EXPECT_EQ(field->markedText(), "");

    pushKey(SDLK_a, KMOD_LCTRL);
    pushKey(SDLK_c, KMOD_LCTRL);
    pump();
    char* copied = SDL_GetClipboardText();
    EXPECT_STREQ(copied, "a中") << "Ctrl+C copies to the desktop's clipboard";
    SDL_free(copied);
    SDL_SetClipboardText("-");
    pushKey(SDLK_RIGHT);
    pushKey(SDLK_v, KMOD_RCTRL);
    pushKey(SDLK_LEFT);
    pushKey(SDLK_DELETE);
    pump();
    EXPECT_EQ(field->text(), "a中");

    pushKey(SDLK_ESCAPE);
    pump();
    EXPECT_FALSE(field->isFirstResponder()) << "Escape leaves the text";
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(shakes->samples, 0) << "S typed into the text shook nothing";
    pushKey(SDLK_s);
    pump();
    EXPECT_GT(shakes->samples, 0) << "without a text, S shakes the phone";
    UIAccelerometer::sharedAccelerometer()->setDelegate(nullptr);
}

TEST_F(WindowWithAField, TheInputMethodHearsWhereTheCaretIsOnlyWhenItMoves) {
    textInputRects.clear();
    pump();
    EXPECT_TRUE(textInputRects.empty()) << "no text has focus";

    ASSERT_TRUE(field->becomeFirstResponder());
    pump();
    ASSERT_EQ(textInputRects.size(), 1u) << "once when text input starts, not on every round";
    const SDL_Rect first = textInputRects.back();
    EXPECT_NEAR(first.y, CGRectGetMidY(field->frame()), 20) << "at the caret, in window pixels (scale 1)";

    pushText("wide");
    pump();
    ASSERT_EQ(textInputRects.size(), 2u) << "again when the caret moved";
    EXPECT_GT(textInputRects.back().x, first.x);

    // Focus leaves and comes back with the caret where it was: text input starts again, and the
    // input method hears of the caret again.
    field->resignFirstResponder();
    pump();
    ASSERT_TRUE(field->becomeFirstResponder());
    pump();
    ASSERT_EQ(textInputRects.size(), 3u);
    EXPECT_EQ(textInputRects.back().x, textInputRects[1].x);
}

} // namespace
