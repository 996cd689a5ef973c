#pragma once
// Runs a script of steps through a UIDriver, the way a person would use the screens.
//
// A script is a text file with one step a line; blank lines are skipped and # starts a comment
// (outside double quotes). A word with blanks in it goes in double quotes. The steps:
//
//   tap NAME                  an outlet of a screen on screen, a bar button or a labelled view
//                             (by outlet name, caption or the caption's string-table key, as
//                             UIDriver::find looks them up)
//   touch X Y                 a tap at a screen point (points, 320 wide)
//   drag X1 Y1 X2 Y2 [STEPS]  a finger down at the first point, moved in STEPS (10) steps, lifted
//                             at the second
//   swipe left|right          a quick stroke across the middle of the screen in that direction
//   back                      the navigation bar's back button
//   alert INDEX|CAPTION       answers the top alert with a button (by index from 0, caption or
//                             the caption's string-table key)
//   album NAME                on the photo library's screen, picks the album picture of that file
//                             name
//   wait                      until the run loop is idle and worker threads are done
//   advance SECONDS           lets time pass on the run loop's clock
//   screenshot FILE.png       writes the screen as a PNG
//   type TEXT                 types the rest of the line, as it stands (blanks, quotes and # too),
//                             into the focused text at its caret
//   key NAME                  presses Backspace, Delete, Enter, Left, Right, Home, End, Up, Down,
//                             Tab or Escape, with Shift held as shift+Left (any key), or Ctrl+A,
//                             C, X or V as ctrl+a...; names in any case
//
// Hosts add steps of their own with addStep. A script is checked whole before its first step
// runs; a step that cannot be done stops the run. Either way error() names the file, the line
// and the reason ("cut.script:12: tap \"cutImageButton\": ... is disabled"). A comment that heads
// a paragraph of steps (lines between blank lines) says what they expect; when one of them
// cannot be done, error() adds it on a line of its own ("cut.script:9: note: The intro shows...").
//
// Scripts are outside input: files they write are named relative to the output folder (an
// absolute name, "..", or a way out through a symbolic link is refused), and no step runs a
// command.
//
//   ScriptRunner runner(host.driver(), "/home/me/out");
//   if (!runner.loadFile("cut.script") || !runner.run()) std::fprintf(stderr, "%s\n", runner.error().c_str());
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class UIDriver;
class UIView;

// A step that cannot be done, or a line that is not a step; the message is the reason.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptStep {
    int line = 0;                        // from 1
    std::string verb;
    std::vector<std::string> arguments;  // quotes removed
    std::string text;                    // the step as written, comment and outer blanks removed
    int noteLine = 0;                    // the comment above it in its paragraph, if any: first line
    std::string note;                    //   and text, its lines joined by blanks, without the #
};

// How a run waits for time and work. The defaults use the driver (the headless host moves its
// manual clock); the window host keeps drawing and answering its window meanwhile.
struct ScriptPacer {
    std::function<void(double seconds)> advance;
    std::function<void()> waitUntilIdle;
    std::function<void()> afterStep;  // optional: after every step
};

class ScriptRunner {
public:
    // Checks a step at load time (argument count is checked before); throws ScriptError.
    using Check = std::function<void(const ScriptStep&)>;
    // Does a step; throws ScriptError (or the driver's NSException) when it cannot be done.
    using Action = std::function<void(const ScriptStep&)>;

    // Largest script read, in bytes.
    static constexpr size_t kMaxScriptBytes = 1 << 20;

    ScriptRunner(UIDriver& driver, std::string outputFolder, ScriptPacer pacer = {});
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Adds a step kind (or replaces one of the same verb). usage is shown in messages.
    void addStep(const std::string& verb, const std::string& usage, size_t minArguments, size_t maxArguments,
                 Action action, Check check = {});
    // Adds a step kind whose one argument is the rest of its line after the verb and one blank,
    // exactly as written (nothing is a comment or a quote there); it may not be empty.
    void addTextStep(const std::string& verb, const std::string& usage, Action action);

    // Reads and checks a script; false (error() says why) when it cannot be read or a line is not
    // a step. A loaded script replaces the one before.
    bool loadFile(const std::string& path);
    bool loadText(const std::string& text, const std::string& name);

    // Runs the loaded steps in order. False, with error() set, at the first that cannot be done.
    bool run();

    const std::string& error() const { return error_; }
    const std::vector<ScriptStep>& steps() const { return steps_; }
    size_t stepsDone() const { return done_; }
    UIDriver& driver() { return driver_; }
    const std::string& outputFolder() const { return outputFolder_; }

    // For step actions and checks.
    // The argument as a finite number; throws ScriptError naming it otherwise.
    static double number(const ScriptStep& step, size_t index);
    // A file name for output: relative, without "..". Throws ScriptError otherwise.
    static void checkOutputName(const std::string& name);
    // The output file's full path; makes its folders and refuses a way out of the output folder.
    std::string outputPath(const std::string& name) const;
    // Writes an output file: write gets its full path and throws ScriptError when it cannot write
    // there. The folders made for the file are taken away again when anything fails.
    void writeOutput(const std::string& name, const std::function<void(const std::string& path)>& write) const;
    // Taps the view as a person would: scrolls the scroll views around it until it shows, and
    // refuses one that is hidden, disabled, off the screen or covered. what names it in messages.
    void tapView(const std::shared_ptr<UIView>& view, const std::string& what);

private:
    struct Kind {
        std::string usage;
        size_t minArguments = 0, maxArguments = 0;
        Action action;
        Check check;
        bool restOfLine = false;
    };

    void addStandardSteps();
    // A step of a rest-of-line kind read from the line; false when the line is of another kind.
    bool restOfLineStep(const std::string& line, ScriptStep& step) const;
    void fail(const ScriptStep* step, const std::string& reason);
    // outputPath, noting the folders it made (also when it throws).
    std::string makeOutputPath(const std::string& name, std::vector<std::string>& madeFolders) const;

    UIDriver& driver_;
    std::string outputFolder_;
    ScriptPacer pacer_;
    std::vector<std::pair<std::string, Kind>> kinds_;  // in the order added, for the usage list
    std::string name_;
    std::vector<ScriptStep> steps_;
    size_t done_ = 0;
    std::string error_;
};
