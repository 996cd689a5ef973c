/*
 * Parses a script of steps, one per line, into ScriptStep records and plays them through a
 * UIDriver. Each verb is a Kind: its usage text, its bounds on the number of words, an action run
 * when the step plays, and an optional check run when the script loads. loadFile and loadText
 * check every line before anything runs, and give each step the comment block heading its
 * paragraph as a note. run plays the steps in order and stops at the first failure, which fail
 * turns into a message naming the file, the line, the step's text and its note. Files a step
 * writes go under the output folder through makeOutputPath, which refuses absolute names, "..",
 * and symbolic links on the way; writeOutput removes the folders it made when the write throws.
 */
#include "platform/host/ScriptRunner.h"

#include "platform/components/ImagePickerController.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/host/UIDriver.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIControl.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

std::string inQuotes(const std::string& s) { return "\"" + s + "\""; }

// Splits a line into words. Blanks separate words; "..." keeps blanks (with \" and \\ inside);
// # outside quotes ends the line. Throws ScriptError for an open quote or a control character.
std::vector<std::string> splitWords(const std::string& line, std::string* text) {
    std::vector<std::string> words;
    std::string word;
    // inWord is set by an opening quote as well, so a bare "" still yields an empty word, e.g. tap
    // "" gives the arguments [""].
    bool inWord = false, inQuotes = false;
    size_t end = line.size();
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        // Tab is the only control character let through; a trailing carriage return has already
        // been cut off by loadText.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') throw ScriptError("the line holds a control character");
        if (inQuotes) {
            if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else if (c == '"') {
                inQuotes = false;
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else if (c == '#' && !inWord) {
            end = i;
            break;
        } else if (c == '"') {
            inQuotes = inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inQuotes) throw ScriptError("a double quote is not closed");
    if (inWord) words.push_back(std::move(word));
    if (text) {
        // *text is the line before its comment with the blanks around it trimmed; it is the step's
        // text shown in error messages.
        std::string t = line.substr(0, end);
        const size_t a = t.find_first_not_of(" \t"), b = t.find_last_not_of(" \t");
        *text = a == std::string::npos ? std::string() : t.substr(a, b - a + 1);
    }
    return words;
}

// Case-insensitive on the last four bytes: "Shot.PNG" passes, and so does ".png" alone, while a
// name shorter than four bytes fails.
bool hasPngExtension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".png";
}

// Album pictures are matched by file name only, so a name with a slash or a bare . or .. could
// never match and is refused at load.
void checkPlainFileName(const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw ScriptError(inQuotes(name) + " is not a plain file name");
}

// Reads the arguments at index and index + 1; the screen's edges are inclusive, so on a 320 x 568
// screen (320, 568) passes while (321, 0) throws.
CGPoint screenPoint(UIDriver& ui, const ScriptStep& step, size_t index) {
    const CGPoint p{ScriptRunner::number(step, index), ScriptRunner::number(step, index + 1)};
    const CGRect screen = ui.window()->bounds();
    if (p.x < 0 || p.y < 0 || p.x > screen.size.width || p.y > screen.size.height)
        throw ScriptError(NSStringWithFormat("(%g, %g) is not on the %g x %g point screen", p.x, p.y,
                                             screen.size.width, screen.size.height));
    return p;
}

// The photo library's screen when it is the one on top.
std::shared_ptr<UIImagePickerAlbumViewController> albumScreen(UIDriver& ui) {
    auto top = ui.topViewController();
    if (auto album = std::dynamic_pointer_cast<UIImagePickerAlbumViewController>(top)) return album;
    if (auto navigation = std::dynamic_pointer_cast<UINavigationController>(top))
        return std::dynamic_pointer_cast<UIImagePickerAlbumViewController>(navigation->topViewController());
    return nullptr;
}

} // namespace

ScriptRunner::ScriptRunner(UIDriver& driver, std::string outputFolder, ScriptPacer pacer)
    : driver_(driver), outputFolder_(std::move(outputFolder)), pacer_(std::move(pacer)) {
    // The default pacer callbacks call this runner's driver, so a caller need only set the ones it
    // wants to change.
    if (!pacer_.advance) pacer_.advance = [this](double seconds) { driver_.advance(seconds); };
    if (!pacer_.waitUntilIdle) pacer_.waitUntilIdle = [this] { driver_.runUntilIdle(); };
    addStandardSteps();
}

void ScriptRunner::addStep(const std::string& verb, const std::string& usage, size_t minArguments,
                           size_t maxArguments, Action action, Check check) {
    // maxArguments below minArguments is raised to it, so addStep(v, u, 2, 0, …) takes exactly two
    // words.
    Kind kind{usage, minArguments, std::max(minArguments, maxArguments), std::move(action), std::move(check)};
    // Registering a verb again replaces its kind in place, keeping its position in the list shown
    // by the unknown-step message.
    for (auto& [name, existing] : kinds_) {
        if (name == verb) {
            existing = std::move(kind);
            return;
        }
    }
    kinds_.emplace_back(verb, std::move(kind));
}

void ScriptRunner::addTextStep(const std::string& verb, const std::string& usage, Action action) {
    addStep(verb, usage, 1, 1, std::move(action));
    // restOfLine is set after addStep so that loadText hands the line after the verb to
    // restOfLineStep whole instead of splitting it.
    for (auto& [name, kind] : kinds_)
        if (name == verb) kind.restOfLine = true;
}

void ScriptRunner::addStandardSteps() {
    addStep("tap", "tap NAME", 1, 1, [this](const ScriptStep& s) {
        const std::string& name = s.arguments[0];
        auto view = driver_.findView(name);
        if (!view) throw ScriptError(UIDriver::nothingOnScreen(name));
        // Besides the control check in tapView, a bar button item of that name that is disabled is
        // refused here.
        if (auto item = driver_.findBarButton(name); item && !item->isEnabled())
            throw ScriptError(inQuotes(name) + " is disabled");
        tapView(view, inQuotes(name));
    });
    addStep(
        "touch", "touch X Y", 2, 2, [this](const ScriptStep& s) { driver_.tapAt(screenPoint(driver_, s, 0)); },
        [](const ScriptStep& s) { (void)number(s, 0), number(s, 1); });
    addStep(
        "drag", "drag X1 Y1 X2 Y2 [STEPS]", 4, 5,
        [this](const ScriptStep& s) {
            const CGPoint from = screenPoint(driver_, s, 0), to = screenPoint(driver_, s, 2);
            // Ten moves when STEPS is left out; the check has already held STEPS to a whole number
            // from 1 to 1000.
            const int steps = s.arguments.size() > 4 ? static_cast<int>(number(s, 4)) : 10;
            driver_.drag(from, to, steps);
        },
        [](const ScriptStep& s) {
            for (size_t i = 0; i < 4; ++i) (void)number(s, i);
            if (s.arguments.size() > 4) {
                const double steps = number(s, 4);
                if (steps != std::floor(steps) || steps < 1 || steps > 1000)
                    throw ScriptError("STEPS is a whole number from 1 to 1000");
            }
        });
    // A quick stroke across the middle of the screen: "left" moves the finger to the left (it
    // brings the next page of a paged view), "right" to the right.
    addStep(
        "swipe", "swipe left|right", 1, 1,
        [this](const ScriptStep& s) {
            const CGRect screen = driver_.window()->bounds();
            // The stroke runs between an eighth and seven eighths of the width at mid height: at
            // width 320 "left" drags from x 280 to x 40 in 8 moves.
            const CGFloat y = screen.size.height / 2, near = screen.size.width / 8, far = screen.size.width - near;
            const bool left = s.arguments[0] == "left";
            driver_.drag({left ? far : near, y}, {left ? near : far, y}, 8);
        },
        [](const ScriptStep& s) {
            if (s.arguments[0] != "left" && s.arguments[0] != "right") throw ScriptError("swipe goes left or right");
        });
    addStep("back", "back", 0, 0, [this](const ScriptStep&) { driver_.tapBackButton(); });
    addStep("shake", "shake", 0, 0, [this](const ScriptStep&) { driver_.shake(); });
    addStep("alert", "alert INDEX|CAPTION", 1, 1, [this](const ScriptStep& s) {
        auto alert = driver_.topAlert();
        if (!alert) throw ScriptError("no alert is showing");
        const std::string& answer = s.arguments[0];
        char* end = nullptr;
        errno = 0;
        // Only a word strtol reads in full counts as an index: "1x" is then looked for as a
        // caption, and "-1" parses but is refused below.
        const long index = std::strtol(answer.c_str(), &end, 10);
        if (!answer.empty() && *end == '\0' && errno == 0) {
            if (index < 0 || index >= static_cast<long>(alert->buttons().size()))
                throw ScriptError(NSStringWithFormat("the alert has no button %ld (it has %zu)", index,
                                                     alert->buttons().size()));
            driver_.answerAlert(static_cast<int32_t>(index));
            return;
        }
        // A caption, else a string-table key of one.
        for (const std::string& caption : {answer, UIDriver::captionForKey(answer)}) {
            for (const auto& button : alert->buttons()) {
                if (!caption.empty() && button->currentTitle() == caption) {
                    tapView(button, inQuotes(answer));
                    return;
                }
            }
        }
        throw ScriptError("the alert has no button " + inQuotes(answer) + "; captions are matched in " +
                          UIDriver::captionLanguage() + "; string-table keys work in either language");
    });
    addStep(
        "album", "album NAME", 1, 1,
        [this](const ScriptStep& s) {
            auto album = albumScreen(driver_);
            if (!album) throw ScriptError("the photo library is not on screen");
            const auto& paths = album->picturePaths();
            std::string names;
            // Up to eight names of the other pictures are kept to list in the error message; a
            // matching picture without a cell falls through to that same error.
            for (size_t i = 0; i < paths.size(); ++i) {
                const std::string name = fs::path(paths[i]).filename().string();
                if (name != s.arguments[0]) {
                    if (i < 8) names += (names.empty() ? "" : ", ") + name;
                    continue;
                }
                if (album->cellStateAtIndex(i) == UIImagePickerAlbumViewController::CellState::Broken)
                    throw ScriptError("the album's picture " + inQuotes(name) + " cannot be read");
                if (auto cell = album->cellAtIndex(i)) {
                    tapView(cell, inQuotes(name));
                    return;
                }
            }
            throw ScriptError("the album has no picture named " + inQuotes(s.arguments[0]) +
                              (names.empty() ? std::string(" (it is empty)") : " (it has " + names + ")"));
        },
        [](const ScriptStep& s) { checkPlainFileName(s.arguments[0]); });
    addStep("wait", "wait", 0, 0, [this](const ScriptStep&) { pacer_.waitUntilIdle(); });
    addStep(
        "advance", "advance SECONDS", 1, 1, [this](const ScriptStep& s) { pacer_.advance(number(s, 0)); },
        [](const ScriptStep& s) {
            const double seconds = number(s, 0);
            if (seconds < 0 || seconds > 600) throw ScriptError("SECONDS is from 0 to 600");
        });
    addTextStep("type", "type TEXT", [this](const ScriptStep& s) { driver_.typeText(s.arguments[0]); });
    addStep(
        "key", "key NAME", 1, 1,
        [this](const ScriptStep& s) {
            // The check has already refused names UIKeyPressNamed does not know, so the optional
            // holds a value when steps came through loadText.
            const UIKeyPress press = *UIKeyPressNamed(s.arguments[0]);
            driver_.pressKey(press.key, press.shift);
        },
        [](const ScriptStep& s) {
            if (!UIKeyPressNamed(s.arguments[0]))
                throw ScriptError("there is no key " + inQuotes(s.arguments[0]) + " (keys: " + UIKeyNameList() + ")");
        });
    addStep(
        "screenshot", "screenshot FILE.png", 1, 1,
        [this](const ScriptStep& s) {
            // The screenshot goes through writeOutput, so folders made for it are removed again if
            // it cannot be written.
            writeOutput(s.arguments[0], [this](const std::string& path) {
                if (!driver_.screenshot(path)) throw ScriptError("the screenshot could not be written to " + path);
            });
        },
        [](const ScriptStep& s) {
            checkOutputName(s.arguments[0]);
            if (!hasPngExtension(s.arguments[0])) throw ScriptError("screenshots are PNG files: name one *.png");
        });
}

bool ScriptRunner::loadFile(const std::string& path) {
    // The state is cleared first so that a script that cannot be read leaves no steps of an
    // earlier one to run.
    steps_.clear();
    done_ = 0;
    error_.clear();
    name_ = path;
    std::string why;
    bool missing = false;
    auto text = readFileContents(path, &why, &missing, kMaxScriptBytes);
    if (!text) {
        error_ = missing ? path + ": no such script" : path + ": the script cannot be read: " + why;
        return false;
    }
    return loadText(*text, path);
}

bool ScriptRunner::loadText(const std::string& text, const std::string& name) {
    steps_.clear();
    done_ = 0;
    error_.clear();
    name_ = name;
    std::string all = text;
    // The byte-order mark is dropped so that it does not end up in the first step's verb.
    if (all.compare(0, 3, "\xEF\xBB\xBF") == 0) all.erase(0, 3);  // a byte-order mark some editors write
    std::istringstream lines(all);
    std::string line;
    std::vector<ScriptStep> steps;
    // The comment heading the current paragraph: the last block of comment lines since a blank line.
    int noteLine = 0;
    std::string note;
    bool inComment = false;
    for (int number = 1; std::getline(lines, line); ++number) {
        // Lines ending in CR LF are read as if they ended in LF alone.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ScriptStep step;
        step.line = number;
        try {
            // Rest-of-line verbs are tried before splitting so that quotes and # in typed text
            // stay as written: type say "hi" # now types say "hi" # now.
            if (restOfLineStep(line, step)) {
                step.noteLine = noteLine, step.note = note;
                steps.push_back(std::move(step));
                inComment = false;
                continue;
            }
            auto words = splitWords(line, &step.text);
            // A line without words is either blank, which ends the note, or a comment, since only
            // a leading # leaves no word.
            if (words.empty()) {
                const size_t start = line.find_first_not_of(" \t");
                if (start == std::string::npos) {
                    noteLine = 0, note.clear();
                } else {  // a comment line
                    std::string text = line.substr(start + 1);
                    text.erase(0, text.find_first_not_of(" \t"));
                    // Consecutive comment lines join into one note; a comment block after a step
                    // starts a new one. For example, "# open" then "# the editor" then "tap x"
                    // give tap x the note "open the editor" and the first comment's line.
                    if (!inComment) noteLine = number, note.clear();
                    if (!text.empty()) note += (note.empty() ? "" : " ") + text;
                }
                inComment = start != std::string::npos;
                continue;
            }
            inComment = false;
            // The note is not cleared by a step, so every step up to the next blank line or
            // comment block carries it.
            step.noteLine = noteLine, step.note = note;
            step.verb = words.front();
            step.arguments.assign(words.begin() + 1, words.end());
            auto kind = std::find_if(kinds_.begin(), kinds_.end(), [&](const auto& k) { return k.first == step.verb; });
            if (kind == kinds_.end()) {
                std::string verbs;
                for (const auto& k : kinds_) verbs += (verbs.empty() ? "" : ", ") + k.first;
                throw ScriptError("unknown step " + inQuotes(step.verb) + " (steps: " + verbs + ")");
            }
            const Kind& k = kind->second;
            if (step.arguments.size() < k.minArguments || step.arguments.size() > k.maxArguments)
                throw ScriptError("wrong number of words; the step is: " + k.usage);
            // Arguments are checked at load time, so a script with a bad step fails before any of
            // its steps plays.
            if (k.check) k.check(step);
        } catch (const ScriptError& e) {
            // The steps gathered so far are dropped, because steps_ is set only after the last
            // line.
            error_ = NSStringWithFormat("%s:%d: %s", name_.c_str(), number, e.what());
            return false;
        }
        steps.push_back(std::move(step));
    }
    steps_ = std::move(steps);
    return true;
}

bool ScriptRunner::restOfLineStep(const std::string& line, ScriptStep& step) const {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return false;
    // A verb alone on its line has no blank after it, so npos is cut down to the line's length.
    const size_t end = std::min(line.find_first_of(" \t", start), line.size());
    const std::string verb = line.substr(start, end - start);
    auto kind = std::find_if(kinds_.begin(), kinds_.end(), [&](const auto& k) { return k.first == verb; });
    if (kind == kinds_.end() || !kind->second.restOfLine) return false;
    // The text starts one byte after the verb, so further blanks belong to it: "type  a" types "
    // a", and a line holding only "type " is refused as empty.
    const std::string rest = end < line.size() ? line.substr(end + 1) : std::string();
    for (char c : rest)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') throw ScriptError("the line holds a control character");
    if (rest.empty()) throw ScriptError("the step is: " + kind->second.usage + " (the text may not be empty)");
    step.verb = verb;
    step.arguments = {rest};
    step.text = line.substr(start);
    return true;
}

bool ScriptRunner::run() {
    error_.clear();
    // done_ counts the steps that finished; after a failure it is the index of the failing step.
    for (done_ = 0; done_ < steps_.size(); ++done_) {
        const ScriptStep& step = steps_[done_];
        auto kind = std::find_if(kinds_.begin(), kinds_.end(), [&](const auto& k) { return k.first == step.verb; });
        try {
            // The verb is looked up again, so a kind removed from kinds_ after loading fails the
            // step instead of playing nothing.
            if (kind == kinds_.end()) throw ScriptError("unknown step " + inQuotes(step.verb));
            kind->second.action(step);
            // afterStep runs only after an action that did not throw.
            if (pacer_.afterStep) pacer_.afterStep();
        } catch (const ScriptError& e) {
            fail(&step, e.what());
        } catch (const NSException& e) {
            fail(&step, e.reason());
        } catch (const std::exception& e) {  // the image library's errors among them
            fail(&step, e.what());
        }
        // Any of the caught errors has set error_, which ends the run at that step.
        if (!error_.empty()) return false;
    }
    return true;
}

void ScriptRunner::fail(const ScriptStep* step, const std::string& reason) {
    // With a step the message reads like walk.txt:12: tap Save: "Save" is disabled, with a second
    // line pointing to the note's own line when there is one.
    error_ = step ? NSStringWithFormat("%s:%d: %s: %s", name_.c_str(), step->line, step->text.c_str(), reason.c_str())
                  : name_ + ": " + reason;
    if (step && !step->note.empty()) error_ += NSStringWithFormat("\n%s:%d: note: %s", name_.c_str(), step->noteLine, step->note.c_str());
}

// In order: the view must be showing and enabled, it is scrolled into view, its centre must lie on
// the screen and not under another view, and only then is it tapped.
void ScriptRunner::tapView(const std::shared_ptr<UIView>& view, const std::string& what) {
    const auto& window = driver_.window();
    if (!view || !UIDriver::isShowing(view)) throw ScriptError(what + " is not showing");
    if (auto control = std::dynamic_pointer_cast<UIControl>(view); control && !control->isEnabled())
        throw ScriptError(what + " is disabled");
    // Scroll the enclosing scroll views so that the view shows, as a person would before tapping.
    for (auto child = view, parent = view->superview(); parent; child = parent, parent = parent->superview()) {
        auto scroll = std::dynamic_pointer_cast<UIScrollView>(parent);
        if (!scroll) continue;
        // Both rectangles are in the scroll view's coordinates, whose bounds origin is its content
        // offset.
        const CGRect inScroll = view->convertRect_toView(view->bounds(), scroll);
        // What a person sees of it: a scroll view may reach past the screen's edge.
        const CGRect visible = CGRectIntersection(scroll->bounds(), window->convertRect_toView(window->bounds(), scroll));
        // A scroll view with no part on screen is passed over.
        if (CGRectIsEmpty(visible)) continue;
        if (inScroll.origin.x >= visible.origin.x && inScroll.origin.y >= visible.origin.y &&
            CGRectGetMaxX(inScroll) <= CGRectGetMaxX(visible) && CGRectGetMaxY(inScroll) <= CGRectGetMaxY(visible))
            continue;
        const CGFloat maxY = std::max<CGFloat>(0, scroll->contentSize().height - scroll->bounds().size.height);
        const CGFloat maxX = std::max<CGFloat>(0, scroll->contentSize().width - scroll->bounds().size.width);
        // Scrolled by as much as brings the view into the seen part, or its start when it is larger.
        auto shift = [](CGFloat start, CGFloat length, CGFloat seenStart, CGFloat seenLength) -> CGFloat {
            if (start < seenStart || length > seenLength) return start - seenStart;
            if (start + length > seenStart + seenLength) return start + length - (seenStart + seenLength);
            return 0;
        };
        CGPoint offset = scroll->contentOffset();
        offset.y += shift(inScroll.origin.y, inScroll.size.height, visible.origin.y, visible.size.height);
        offset.x += shift(inScroll.origin.x, inScroll.size.width, visible.origin.x, visible.size.width);
        // The offset is clamped to the content, so the view may still not be wholly seen; the
        // checks after this catch a centre that stays off screen.
        scroll->setContentOffset({std::clamp<CGFloat>(offset.x, 0, maxX), std::clamp<CGFloat>(offset.y, 0, maxY)});
    }
    // Layout runs before the centre is read so that it reflects the offsets just set.
    window->layoutIfNeeded();
    const CGPoint p = UIDriver::centerOnScreen(view);
    if (!CGRectContainsPoint(window->bounds(), p)) throw ScriptError(what + " lies outside the screen");
    // Labels and image views pass touches to what lies behind them; anything else that takes the
    // touch covers the view.
    auto hit = window->hitTest_withEvent(p, nullptr);
    // A hit inside the view (such as a button's label) or a view inside the hit counts as the view
    // itself.
    if (hit && !hit->isDescendantOfView(view) && !view->isDescendantOfView(hit))
        throw ScriptError(what + " is covered by " + hit->description());
    driver_.tapAt(p);
}

double ScriptRunner::number(const ScriptStep& step, size_t index) {
    if (index >= step.arguments.size()) throw ScriptError("a number is missing");
    const std::string& word = step.arguments[index];
    // Numbers are written with a dot whatever the locale.
    std::istringstream in(word);
    // The classic locale makes a dot the decimal mark: "1.5" and "1e3" (1000) are read, while
    // "1,5" is refused because the comma is left unread.
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    // An empty word, one with anything left after the number, or a number that is not finite is
    // refused.
    if (word.empty() || in.fail() || !in.eof() || !std::isfinite(value))
        throw ScriptError(inQuotes(word) + " is not a number");
    return value;
}

void ScriptRunner::checkOutputName(const std::string& name) {
    if (name.empty()) throw ScriptError("the file name is empty");
    if (name.front() == '/') throw ScriptError(inQuotes(name) + ": files are named relative to the output folder");
    if (name.back() == '/') throw ScriptError(inQuotes(name) + " names a folder, not a file");
    // ".." is refused anywhere in the name, even where it would stay inside the folder, as in
    // a/../b.
    for (const auto& part : fs::path(name))
        if (part == "..") throw ScriptError(inQuotes(name) + ": \"..\" may not lead out of the output folder");
}

std::string ScriptRunner::outputPath(const std::string& name) const {
    // The folders this makes stay, since the list of made folders is discarded.
    std::vector<std::string> made;
    return makeOutputPath(name, made);
}

void ScriptRunner::writeOutput(const std::string& name, const std::function<void(const std::string& path)>& write) const {
    std::vector<std::string> made;
    try {
        write(makeOutputPath(name, made));
    } catch (...) {
        // Innermost first; a folder something else has meanwhile put a file into stays.
        std::error_code ec;
        // fs::remove with an error code leaves a folder that is not empty in place without
        // throwing, so the rethrow below always happens.
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder) fs::remove(*folder, ec);
        throw;
    }
}

std::string ScriptRunner::makeOutputPath(const std::string& name, std::vector<std::string>& madeFolders) const {
    checkOutputName(name);
    std::error_code ec;
    // An empty output folder means the current directory.
    fs::path folder = fs::absolute(outputFolder_.empty() ? fs::path(".") : fs::path(outputFolder_), ec);
    if (ec) throw ScriptError("the output folder " + inQuotes(outputFolder_) + " cannot be used: " + ec.message());
    if (!createDirectoryAtPath(folder.string(), 0755))
        throw ScriptError("the output folder " + folder.string() + " cannot be made");
    // Normalising folds "a/./b" and "a//b" into a/b; ".." was already refused by checkOutputName.
    const fs::path relative = fs::path(name).lexically_normal();
    // Folder by folder, so that no symbolic link inside the output folder leads writes elsewhere.
    for (const auto& part : relative.parent_path()) {
        if (part == ".") continue;
        folder /= part;
        // symlink_status does not follow a link, so a link standing where a folder should be is
        // seen as a link.
        const auto status = fs::symlink_status(folder, ec);
        if (fs::is_symlink(status)) throw ScriptError(folder.string() + " is a symbolic link; nothing is written through it");
        if (!fs::exists(status)) {
            if (!fs::create_directory(folder, ec))
                throw ScriptError("the folder " + folder.string() + " cannot be made: " + ec.message());
            // Only folders this call created are recorded, so writeOutput never removes one that
            // was there before.
            madeFolders.push_back(folder.string());
        }
        if (!fs::is_directory(folder, ec)) throw ScriptError(folder.string() + " is not a folder");
    }
    const fs::path file = folder / relative.filename();
    // An existing plain file is returned as it is; only a link or a folder in its place is
    // refused.
    const auto status = fs::symlink_status(file, ec);
    if (fs::is_symlink(status)) throw ScriptError(file.string() + " is a symbolic link; nothing is written through it");
    if (fs::is_directory(status)) throw ScriptError(file.string() + " is a folder");
    return file.string();
}
