#pragma once
// Runs the application in a desktop window (SDL2): the 320 x H point screen drawn at a scale,
// redrawn whenever the view tree may have changed (after input, after run-loop work, and while
// animations or spinners run), on the real clock.
//
// Input: the left mouse button pressed, moved and released is one touch (finger 0). While a text
// has focus the keyboard types into it: the desktop's text input (an input method's composition
// shows until it is committed), Backspace, Delete, Enter, Left, Right, Home, End, Up and Down
// (with Shift they select), Tab and Shift+Tab (the screen's next or previous text), and Ctrl+A,
// C, X and V with the desktop's clipboard; text input is on only then. The mouse wheel (and a
// touchpad's two-finger scroll) scrolls what is under the pointer. Escape leaves the text;
// without one it is the top screen's way out (a modal sheet's Cancel) or the navigation bar's
// back button. S shakes the phone (a jolt of the shared accelerometer's samples) when no text
// has focus. The window's close button (or SIGINT/SIGTERM) ends the run. Worker threads never
// hold the window up: their hand-backs wake the event wait.
//
//   std::string why;
//   auto host = WindowHost::open({.screenHeight = 568}, &why);   // nullptr: no display, why says so
//   host->launch(std::make_shared<AppDelegate>(), storyboard);
//   host->run();                                                 // until the window is closed
//
// The application side is a HeadlessHost on the real clock, so the driver and the script runner
// work here as they do without a window (ScriptRunner with scriptPacer()). One host at a time;
// main thread only. Headless programs never touch SDL: it starts only in open().
#include "platform/graphics/CGGeometry.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/ScriptRunner.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_KeyboardEvent;
union SDL_Event;

struct WindowHostOptions {
    CGFloat screenHeight = 568;  // 480 or 568
    // Pixels per point, 0.5 to 4. 0: 2, or less when that does not fit the display.
    CGFloat scale = 0;
    std::string title = "Pellora";
    // A picture file the desktop shows for the window (task switcher, title bar); none when empty
    // or unreadable.
    std::string iconPath = "";
};

class WindowHost {
public:
    // Opens the window (hidden until the first frame is ready); nullptr, with the reason in
    // *error, when there is no display or SDL cannot make a window.
    static std::unique_ptr<WindowHost> open(const WindowHostOptions& options, std::string* error = nullptr);
    ~WindowHost();
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    // As HeadlessHost::launch, then shows the first frame.
    bool launch(const std::shared_ptr<UIApplicationDelegate>& delegate, const std::shared_ptr<UIStoryboard>& storyboard);

    UIDriver& driver() { return host_.driver(); }
    const std::shared_ptr<UIWindow>& window() const { return host_.window(); }
    CGFloat scale() const { return scale_; }

    // Shows the application and answers the window until it is closed.
    void run();
    // One round: waits up to maxWait seconds for input or work, handles the input, runs the work
    // that is ready and draws a new frame if anything may have changed. False once closed.
    bool pumpOnce(double maxWait);
    bool isClosed() const { return closed_; }

    // While false, mouse and keyboard are ignored (a script is driving); closing still works.
    void setTakesInput(bool takes);

    // Waits for scripts that keep the window drawn and answered: time passes on the real clock
    // and work is awaited round by round. Throws ScriptError once the window is closed, and when
    // the work is not done within maxIdleWait seconds.
    ScriptPacer scriptPacer(double maxIdleWait = 300);

private:
    struct Wake;

    WindowHost(const WindowHostOptions& options, SDL_Window* window, CGFloat scale);
    void handle(const SDL_Event& event);
    void key(const SDL_KeyboardEvent& event);
    void touch(int phase, int x, int y);
    // Text input follows focus: on (with the caret where an input method places its window)
    // while a text has focus, off otherwise.
    void followTextFocus();
    void present();
    bool somethingMoves() const;

    HeadlessHost host_;
    SDL_Window* sdlWindow_ = nullptr;
    CGFloat scale_ = 2;
    std::shared_ptr<Wake> wake_;
    bool closed_ = false;
    bool takesInput_ = true;
    bool touching_ = false;
    bool textInputOn_ = false;
    // Where the input method was last told the caret is (pixels: x, y, width, height); none
    // since text input started.
    std::optional<std::array<int, 4>> textInputRect_;
    bool frameDue_ = true;
    bool shown_ = false;
    double lastFrame_ = -1;
};
