#include "platform/host/WindowHost.h"

#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIPasteboard.h"
#include "platform/ui/UIRender.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UITextInput.h"
#include "platform/ui/UIWindow.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <mutex>

namespace {

constexpr double kFrameInterval = 1.0 / 60;  // while something moves
constexpr CGFloat kDefaultScale = 2;
// Points the content moves for one notch of a mouse wheel (a touchpad sends fractions of one).
constexpr CGFloat kWheelStep = 40;

// The SDL event that says "the run loop has work"; registered once.
Uint32 wakeEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

// The SDL pixel format that reads the bitmap's bytes as they are; 0 for none.
Uint32 sdlFormatOf(const CGImageRef& image) {
    if (!image || image->bitsPerComponent() != 8) return 0;
    const CGBitmapInfo info = image->bitmapInfo();
    const uint32_t alpha = info & kCGBitmapAlphaInfoMask;
    const uint32_t order = info & kCGBitmapByteOrderMask;
    if (image->bitsPerPixel() == 24 && alpha == kCGImageAlphaNone) return SDL_PIXELFORMAT_RGB24;
    if (image->bitsPerPixel() != 32) return 0;
    const bool first = alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaFirst ||
                       alpha == kCGImageAlphaNoneSkipFirst;
    // The window's picture is opaque, so premultiplied and straight colours are the same.
    if (order == kCGBitmapByteOrder32Little) return first ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGBA8888;
    return first ? SDL_PIXELFORMAT_ARGB32 : SDL_PIXELFORMAT_RGBA32;
}

bool treeMoves(const std::shared_ptr<UIView>& view) {
    if (!view || view->isHidden()) return false;
    if (view->hasRunningAnimations()) return true;
    if (auto spinner = std::dynamic_pointer_cast<UIActivityIndicatorView>(view); spinner && spinner->isAnimating())
        return true;
    for (const auto& subview : view->subviews())
        if (treeMoves(subview)) return true;
    return false;
}

// A failure in one piece of the window's work (a touch, a task or timer of the run loop, a frame)
// ends that piece, not the program: it is logged and the screen that caused it goes on. A
// picture too large for the memory left is the likely one (std::bad_alloc).
template <class Work>
bool guarded(const char* what, Work&& work) {
    try {
        work();
        return true;
    } catch (const std::exception& e) {
        NSLog("Window: %s failed and was left off: %s", what, e.what());
    } catch (...) {
        NSLog("Window: %s failed and was left off", what);
    }
    return false;
}

// The editing key an SDL key is, if any.
std::optional<UIKey> editingKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_BACKSPACE: return UIKey::Backspace;
    case SDLK_DELETE: return UIKey::Delete;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return UIKey::Enter;
    case SDLK_LEFT: return UIKey::Left;
    case SDLK_RIGHT: return UIKey::Right;
    case SDLK_HOME: return UIKey::Home;
    case SDLK_END: return UIKey::End;
    case SDLK_UP: return UIKey::Up;
    case SDLK_DOWN: return UIKey::Down;
    case SDLK_TAB: return UIKey::Tab;
    default: return std::nullopt;
    }
}

// The clipboard and selection key Ctrl with the letter is, if any.
std::optional<UIKey> controlKey(SDL_Keycode key) {
    switch (key) {
    case SDLK_a: return UIKey::SelectAll;
    case SDLK_c: return UIKey::Copy;
    case SDLK_x: return UIKey::Cut;
    case SDLK_v: return UIKey::Paste;
    default: return std::nullopt;
    }
}

// The byte offset of the character at index in UTF-8 text (SDL counts an input method's caret
// in characters).
size_t byteOffsetOfCharacter(const std::string& text, int index) {
    size_t at = 0;
    for (int i = 0; i < index && at < text.size(); ++i) {
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    }
    return at;
}

// The picture as an SDL surface of its own pixels; nullptr when it has none SDL can read.
SDL_Surface* surfaceOf(const std::shared_ptr<UIImage>& picture) {
    const CGImageRef bitmap = picture ? picture->CGImage() : nullptr;
    const Uint32 format = sdlFormatOf(bitmap);
    if (!format) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(bitmap->width()),
                                                          static_cast<int>(bitmap->height()),
                                                          static_cast<int>(bitmap->bitsPerPixel()), format);
    if (!surface) return nullptr;
    const size_t rowBytes = std::min<size_t>(static_cast<size_t>(surface->pitch), bitmap->bytesPerRow());
    for (size_t y = 0; y < bitmap->height(); ++y)
        std::copy_n(bitmap->bytes() + y * bitmap->bytesPerRow(), rowBytes,
                    static_cast<uint8_t*>(surface->pixels) + y * static_cast<size_t>(surface->pitch));
    // An icon is blended by the desktop, which expects straight colours.
    const uint32_t alpha = bitmap->bitmapInfo() & kCGBitmapAlphaInfoMask;
    if (alpha == kCGImageAlphaPremultipliedFirst || alpha == kCGImageAlphaPremultipliedLast) {
        for (int y = 0; y < surface->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch);
            for (int x = 0; x < surface->w; ++x) {
                Uint8 r, g, b, a;
                SDL_GetRGBA(row[x], surface->format, &r, &g, &b, &a);
                if (a == 0 || a == 255) continue;
                auto straight = [a](Uint8 c) { return static_cast<Uint8>(std::min(255, (c * 255 + a / 2) / a)); };
                row[x] = SDL_MapRGBA(surface->format, straight(r), straight(g), straight(b), a);
            }
        }
    }
    return surface;
}

// The desktop's clipboard behind the general pasteboard.
UIPasteboard::Store desktopClipboard() {
    return {[] {
                char* text = SDL_GetClipboardText();
                std::string out = text ? text : "";
                SDL_free(text);
                return out;
            },
            [](const std::string& text) {
                if (SDL_SetClipboardText(text.c_str()) != 0) NSLog("Window: the clipboard took nothing (%s)", SDL_GetError());
            }};
}

int millisecondsFor(double seconds) {
    if (!(seconds > 0)) return 0;
    return static_cast<int>(std::min(60000.0, std::ceil(seconds * 1000)));
}

} // namespace

// Wakes the event wait when any thread adds run-loop work. One wake event is enough until it is
// taken; after close no event is pushed.
struct WindowHost::Wake {
    std::mutex mutex;
    bool open = true;
    std::atomic<bool> pending{false};

    void operator()() {
        if (pending.exchange(true)) return;
        std::lock_guard<std::mutex> lock(mutex);
        if (!open) return;
        SDL_Event event{};
        event.type = wakeEventType();
        SDL_PushEvent(&event);
    }
};

std::unique_ptr<WindowHost> WindowHost::open(const WindowHostOptions& options, std::string* error) {
    auto failed = [&](const std::string& why) -> std::unique_ptr<WindowHost> {
        if (error) *error = why;
        return nullptr;
    };
    if (options.screenHeight != 480 && options.screenHeight != 568) return failed("the screen height is 480 or 568");
    if (options.scale != 0 && !(options.scale >= 0.5 && options.scale <= 4))
        return failed("the scale is 0 (to fit the display) or from 0.5 to 4");
    // A click on the window while it is not in front is still a touch.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Frames are drawn with Cairo and copied: the window surface needs no OpenGL behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // An input method's composition arrives whole however long it grows, and its own window
    // shows the candidates.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return failed(std::string("no display to show a window on (") + SDL_GetError() + ")");
    if (wakeEventType() == static_cast<Uint32>(-1)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return failed("SDL has no room for an event of ours");
    }

    CGFloat scale = options.scale;
    if (scale == 0) {
        scale = kDefaultScale;
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // The largest quarter step up to 2 that fits, but never below half size.
            const CGFloat fits = std::min(usable.w / 320.0, usable.h / options.screenHeight);
            if (fits < scale) scale = std::max<CGFloat>(0.5, std::floor(fits * 4) / 4);
        }
    }
    const int width = static_cast<int>(std::lround(320 * scale));
    const int height = static_cast<int>(std::lround(options.screenHeight * scale));
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                          height, SDL_WINDOW_HIDDEN);
    if (!window) {
        std::string why = std::string("the window cannot be made (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return failed(why);
    }
    // Text input starts on with SDL; it is on only while a text has focus.
    SDL_StopTextInput();
    if (!options.iconPath.empty()) {
        if (SDL_Surface* icon = surfaceOf(UIImage::imageWithContentsOfFile(options.iconPath))) {
            SDL_SetWindowIcon(window, icon);
            SDL_FreeSurface(icon);
        } else {
            NSLog("Window: the icon %s cannot be shown", options.iconPath.c_str());
        }
    }
    return std::unique_ptr<WindowHost>(new WindowHost(options, window, scale));
}

WindowHost::WindowHost(const WindowHostOptions& options, SDL_Window* window, CGFloat scale)
    : host_({.screenHeight = options.screenHeight, .manualClock = false}), sdlWindow_(window), scale_(scale),
      wake_(std::make_shared<Wake>()) {
    auto wake = wake_;
    NSRunLoop::mainRunLoop().setWakeHandler([wake] { (*wake)(); });
    UIPasteboard::generalPasteboard()->setStore(desktopClipboard());
}

WindowHost::~WindowHost() {
    NSRunLoop::mainRunLoop().setWakeHandler({});
    UIPasteboard::generalPasteboard()->setStore({});
    if (textInputOn_) SDL_StopTextInput();
    {
        // A worker may still hold the old handler; it must not push into a closed SDL.
        std::lock_guard<std::mutex> lock(wake_->mutex);
        wake_->open = false;
    }
    window()->cancelAllTouches();
    SDL_DestroyWindow(sdlWindow_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Quit();
}

bool WindowHost::launch(const std::shared_ptr<UIApplicationDelegate>& delegate,
                        const std::shared_ptr<UIStoryboard>& storyboard) {
    const bool launched = host_.launch(delegate, storyboard);
    frameDue_ = true;
    present();
    return launched;
}

void WindowHost::run() {
    while (pumpOnce(0.5)) {
    }
}

void WindowHost::setTakesInput(bool takes) {
    if (!takes && touching_) {
        window()->cancelAllTouches();
        touching_ = false;
    }
    takesInput_ = takes;
}

bool WindowHost::pumpOnce(double maxWait) {
    if (closed_) return false;
    NSRunLoop& loop = NSRunLoop::mainRunLoop();
    const bool moving = somethingMoves();
    if (!frameDue_ && !loop.hasReadyWork()) {
        double wait = std::max(0.0, maxWait);
        if (auto timer = loop.secondsUntilNextTimer()) wait = std::min(wait, *timer);
        if (moving) wait = std::min(wait, std::max(0.0, lastFrame_ + kFrameInterval - loop.now()));
        SDL_WaitEventTimeout(nullptr, millisecondsFor(wait));
    }
    SDL_Event event;
    while (!closed_ && SDL_PollEvent(&event)) {
        if (!guarded("a touch", [&] { handle(event); })) frameDue_ = true;
    }
    if (closed_) return false;
    // A task that fails stops this round; the work behind it runs in the next.
    if (!guarded("a run-loop task", [&] {
            if (loop.runUntilIdle(false) > 0) frameDue_ = true;
        }))
        frameDue_ = true;
    followTextFocus();
    if (frameDue_ || (somethingMoves() && loop.now() >= lastFrame_ + kFrameInterval))
        guarded("drawing a frame", [&] { present(); });
    return !closed_;
}

void WindowHost::followTextFocus() {
    auto input = takesInput_ ? driver().focusedTextInput() : nullptr;
    if (static_cast<bool>(input) != textInputOn_) {
        textInputOn_ = static_cast<bool>(input);
        if (textInputOn_) SDL_StartTextInput();
        else SDL_StopTextInput();
        textInputRect_.reset();
    }
    if (!input) return;
    auto view = window()->firstResponder();
    const CGRect caret = view->convertRect_toView(input->caretRect(), nullptr);
    SDL_Rect rect{static_cast<int>(std::lround(caret.origin.x * scale_)), static_cast<int>(std::lround(caret.origin.y * scale_)),
                  std::max(1, static_cast<int>(std::lround(caret.size.width * scale_))),
                  std::max(1, static_cast<int>(std::lround(caret.size.height * scale_)))};
    // Each call is a round trip to the display and a message to the input method: only when the
    // caret moved, not on every round.
    const std::array<int, 4> placed{rect.x, rect.y, rect.w, rect.h};
    if (textInputRect_ == placed) return;
    textInputRect_ = placed;
    SDL_SetTextInputRect(&rect);
}

void WindowHost::handle(const SDL_Event& event) {
    // A long composition's text is the receiver's to free, whether it is taken or not.
    struct FreeText {
        char* text;
        ~FreeText() { SDL_free(text); }
    } freeText{event.type == SDL_TEXTEDITING_EXT ? event.editExt.text : nullptr};
    if (event.type == wakeEventType()) {
        wake_->pending = false;
        return;
    }
    switch (event.type) {
    case SDL_QUIT:
        closed_ = true;
        return;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            closed_ = true;
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            frameDue_ = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A finger that was down while the window lost the mouse is lifted off the screen.
            if (touching_) {
                window()->cancelAllTouches();
                touching_ = false;
                frameDue_ = true;
            }
            break;
        default:
            break;
        }
        return;
    default:
        break;
    }
    if (!takesInput_) return;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && !touching_) touch(UITouchPhaseBegan, event.button.x, event.button.y);
        break;
    case SDL_MOUSEMOTION:
        // A release the window never heard of (it happened elsewhere) lifts the finger here.
        if (touching_)
            touch((event.motion.state & SDL_BUTTON_LMASK) ? UITouchPhaseMoved : UITouchPhaseEnded, event.motion.x,
                  event.motion.y);
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && touching_) touch(UITouchPhaseEnded, event.button.x, event.button.y);
        break;
    case SDL_KEYDOWN:
        key(event.key);
        break;
    case SDL_MOUSEWHEEL:
        if (!touching_) {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            const CGFloat flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            // Turned away from the user (y > 0), the wheel brings the content's top into view.
            if (driver().scrollWheel(CGPointMake(x / scale_, y / scale_), flip * event.wheel.preciseX * kWheelStep,
                                     -flip * event.wheel.preciseY * kWheelStep))
                frameDue_ = true;
        }
        break;
    case SDL_TEXTINPUT:
        if (auto input = driver().focusedTextInput()) {
            input->insertText(event.text.text);
            frameDue_ = true;
        }
        break;
    case SDL_TEXTEDITING:
        if (auto input = driver().focusedTextInput()) {
            const std::string text = event.edit.text;
            input->setMarkedText(text, byteOffsetOfCharacter(text, event.edit.start));
            frameDue_ = true;
        }
        break;
    case SDL_TEXTEDITING_EXT:
        if (auto input = driver().focusedTextInput()) {
            const std::string text = event.editExt.text ? event.editExt.text : "";
            input->setMarkedText(text, byteOffsetOfCharacter(text, event.editExt.start));
            frameDue_ = true;
        }
        break;
    default:
        break;
    }
}

void WindowHost::key(const SDL_KeyboardEvent& key) {
    if (touching_) return;
    const SDL_Keycode code = key.keysym.sym;
    const bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    frameDue_ = true;
    if (auto input = driver().focusedTextInput()) {
        if (code == SDLK_ESCAPE) {
            // An input method that composes takes its own Escape.
            if (!key.repeat && input->markedText().empty()) driver().pressEscape();
        } else if (auto editing = control ? controlKey(code) : editingKey(code)) {
            driver().pressKey(*editing, (key.keysym.mod & KMOD_SHIFT) != 0);
        }
        return;
    }
    if (key.repeat) return;
    if (code == SDLK_ESCAPE) {
        try {
            driver().pressEscape();
        } catch (const NSException&) {
            // Nothing to go back from: Escape does nothing.
        }
    } else if (code == SDLK_s && !control) {
        driver().shake(); // the window has no motion sensor: S shakes the phone
    }
}

void WindowHost::touch(int phase, int x, int y) {
    const auto touchPhase = static_cast<UITouchPhase>(phase);
    touching_ = touchPhase == UITouchPhaseBegan || touchPhase == UITouchPhaseMoved;
    driver().sendTouches({{0, touchPhase, CGPointMake(x / scale_, y / scale_)}});
    frameDue_ = true;
}

bool WindowHost::somethingMoves() const { return treeMoves(window()); }

void WindowHost::present() {
    frameDue_ = false;
    lastFrame_ = NSRunLoop::mainRunLoop().now();
    auto picture = UIViewRenderImage(window(), scale_);
    const CGImageRef bitmap = picture ? picture->CGImage() : nullptr;
    const Uint32 format = sdlFormatOf(bitmap);
    SDL_Surface* target = SDL_GetWindowSurface(sdlWindow_);
    if (!format || !target) {
        NSLog("Window: the frame cannot be shown (%s)", format ? SDL_GetError() : "an unexpected bitmap layout");
        return;
    }
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(bitmap->bytes()), static_cast<int>(bitmap->width()), static_cast<int>(bitmap->height()),
        static_cast<int>(bitmap->bitsPerPixel()), static_cast<int>(bitmap->bytesPerRow()), format);
    if (!source) {
        NSLog("Window: the frame cannot be shown (%s)", SDL_GetError());
        return;
    }
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    if (!shown_) {
        SDL_ShowWindow(sdlWindow_);
        shown_ = true;
    }
    SDL_UpdateWindowSurface(sdlWindow_);
}

ScriptPacer WindowHost::scriptPacer(double maxIdleWait) {
    ScriptPacer pacer;
    pacer.advance = [this](double seconds) {
        NSRunLoop& loop = NSRunLoop::mainRunLoop();
        const double end = loop.now() + seconds;
        do {
            if (!pumpOnce(end - loop.now())) throw ScriptError("the window was closed");
        } while (loop.now() < end);
    };
    pacer.waitUntilIdle = [this, maxIdleWait] {
        NSRunLoop& loop = NSRunLoop::mainRunLoop();
        const double end = loop.now() + maxIdleWait;
        while (loop.liveWorkerCount() > 0 || loop.hasReadyWork()) {
            if (!pumpOnce(0.05)) throw ScriptError("the window was closed");
            if (loop.now() > end)
                throw ScriptError(NSStringWithFormat("the work was not done within %g seconds", maxIdleWait));
        }
        if (!pumpOnce(0)) throw ScriptError("the window was closed");
    };
    pacer.afterStep = [this] {
        frameDue_ = true;
        if (!pumpOnce(0)) throw ScriptError("the window was closed");
    };
    return pacer;
}
