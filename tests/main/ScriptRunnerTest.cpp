// Scripts through the headless host: how lines are read and refused, what each step does to the
// screens, where a run stops and what it says, and where files may be written.
#include "platform/components/ImagePickerController.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/ScriptRunner.h"
#include "platform/ui/UIKit.h"
#include "tests/platform/foundation/FoundationTestSupport.h"
#include "tests/tools/FixturePictures.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A view that records the touches it gets, in window coordinates.
class TouchPad : public UIView {
public:
    using UIView::UIView;
    // Each entry is a touch's phase and its point in window coordinates, because locationInView is
    // given no view; tests read it by index, so a tap adds two entries, began then ended.
    std::vector<std::pair<UITouchPhase, CGPoint>> touches;
    // Appends the touches in the order the set yields them; the tests only send one touch at a
    // time, so that order never matters here.
    void record(const UITouchSet& set) {
        for (const auto& t : set) touches.emplace_back(t->phase(), t->locationInView(nullptr));
    }
    // All three phases go through record, which is what lets the tests count a drag as one began,
    // its moves, and one ended.
    void touchesBegan_withEvent(const UITouchSet& t, const std::shared_ptr<UIEvent>&) override { record(t); }
    void touchesMoved_withEvent(const UITouchSet& t, const std::shared_ptr<UIEvent>&) override { record(t); }
    void touchesEnded_withEvent(const UITouchSet& t, const std::shared_ptr<UIEvent>&) override { record(t); }
};

// A modal sheet whose text has focus when it appears; Escape takes it down.
class Sheet : public UIViewController {
public:
    // Made in viewDidLoad, which runs before viewWillAppear, so the text exists when
    // viewWillAppear makes it first responder; typing right after the sheet appears lands here.
    std::shared_ptr<UITextView> text;
    int escapes = 0;
    void viewDidLoad() override {
        text = std::make_shared<UITextView>(CGRectMake(10, 60, 300, 100));
        view()->addSubview(text);
    }
    void viewWillAppear(bool) override { text->becomeFirstResponder(); }
    // Counts each call and dismisses the sheet; returning true reports the escape as handled. The
    // Escape test expects this only on the second Escape, once the first has taken focus from the
    // text.
    bool accessibilityPerformEscape() override {
        ++escapes;
        dismissViewControllerAnimated_completion(true, nullptr);
        return true;
    }
};

// A screen with something for every step: buttons with outlets and captions, a disabled one, a
// label, a text field, a touch pad, a button that only a scroll brings into view, an alert, a
// worker, the photo library, a modal sheet.
class Panel : public UIViewController, public UIAlertViewDelegate, public UIImagePickerControllerDelegate {
public:
    // okButton, the disabled offButton and the language test's extra button all share the ok
    // action, so a tap on offButton that got through would show up here.
    int okTaps = 0, farTaps = 0;
    std::vector<int32_t> answers;
    // Read each time ask runs, so a test sets these before tapping Ask; with "Cancel" at index 0
    // and "Go" at 1, "alert Go" answers 1.
    std::string askCancel = "Cancel"; // the Ask alert's buttons
    std::vector<std::string> askOthers{"Go"};
    bool workDone = false;
    std::shared_ptr<UIImage> picked;
    std::shared_ptr<TouchPad> pad;
    std::shared_ptr<UITextField> field;
    std::shared_ptr<Sheet> sheet;

    // Frames are in points on the fixture's 320 x 480 screen. The pad spans y 200 to 350, so the
    // tests' touches, drags and swipes at y 240 land in it; the scroll view shows y 360 to 460 of
    // 600 points of content, and Far sits at y 500 inside it, out of view until the runner scrolls
    // to it. The label and Far get no outlet, so only their captions name them.
    void viewDidLoad() override {
        auto root = view();
        addButton("okButton", "OK", {20, 60, 80, 40}, &Panel::ok);
        addButton("offButton", "Off", {120, 60, 80, 40}, &Panel::ok)->setEnabled(false);
        addButton("askButton", "Ask", {220, 60, 80, 40}, &Panel::ask);
        addButton("workButton", "Work", {20, 110, 80, 40}, &Panel::work);
        addButton("photosButton", "Photos", {120, 110, 80, 40}, &Panel::photos);
        addButton("composeButton", "Compose", {220, 110, 80, 40}, &Panel::compose);
        field = std::make_shared<UITextField>(CGRectMake(220, 160, 90, 30));
        root->addSubview(field);
        registerOutlet("nameField", field);
        auto label = std::make_shared<UILabel>(CGRectMake(20, 160, 200, 30));
        label->setText("Hello there");
        root->addSubview(label);
        pad = std::make_shared<TouchPad>(CGRectMake(0, 200, 320, 150));
        root->addSubview(pad);
        auto scroll = std::make_shared<UIScrollView>(CGRectMake(0, 360, 320, 100));
        scroll->setContentSize({320, 600});
        auto far = UIButton::buttonWithType(UIButtonTypeCustom);
        far->setFrame(CGRectMake(100, 500, 120, 40));
        far->setTitle_forState("Far", UIControlStateNormal);
        far->addTarget_action_forControlEvents(this, &Panel::far, UIControlEventTouchUpInside);
        scroll->addSubview(far);
        root->addSubview(scroll);
    }

    // Gives each button both an outlet name and a caption, so a step can name it either way; the
    // button is returned so the caller can disable it.
    std::shared_ptr<UIButton> addButton(const std::string& outlet, const std::string& caption, CGRect frame,
                                        void (Panel::*action)(const std::shared_ptr<NSObject>&)) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(frame);
        button->setTitle_forState(caption, UIControlStateNormal);
        button->addTarget_action_forControlEvents(this, action, UIControlEventTouchUpInside);
        view()->addSubview(button);
        registerOutlet(outlet, button);
        return button;
    }

    void ok(const std::shared_ptr<NSObject>&) { ++okTaps; }
    void far(const std::shared_ptr<NSObject>&) { ++farTaps; }
    // The alert's delegate must be a shared pointer, hence the cast of shared_from_this; the index
    // of the button clicked comes back through alertView_clickedButtonAtIndex.
    void ask(const std::shared_ptr<NSObject>&) {
        auto self = std::dynamic_pointer_cast<Panel>(shared_from_this());
        std::make_shared<UIAlertView>("Go on?", "", self, askCancel, askOthers)->show();
    }
    // The detached thread hands its result back to the main thread, so workDone only turns true
    // once the main loop is driven, which is what the wait step is tested for.
    void work(const std::shared_ptr<NSObject>&) {
        auto self = std::dynamic_pointer_cast<Panel>(shared_from_this());
        NSThread::detachNewThread([self] { performOnMainThread([self] { self->workDone = true; }, true); });
    }
    // Presents the photo library with this panel as delegate; the album step chooses a picture in
    // it, and the delegate methods below record it.
    void photos(const std::shared_ptr<NSObject>&) {
        auto picker = std::make_shared<UIImagePickerController>();
        picker->setDelegate(std::dynamic_pointer_cast<Panel>(shared_from_this()));
        presentViewController_animated_completion(picker, true, nullptr);
    }
    void compose(const std::shared_ptr<NSObject>&) {
        sheet = std::make_shared<Sheet>();
        presentViewController_animated_completion(sheet, true, nullptr);
    }
    void alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>&, int32_t index) override {
        answers.push_back(index);
    }
    // Keeps the original image and dismisses the picker, so the album test can find the panel on
    // top again after an advance.
    void imagePickerController_didFinishPickingMediaWithInfo(const std::shared_ptr<UIImagePickerController>& picker,
                                                             const std::shared_ptr<NSDictionary>& info) override {
        picked = std::dynamic_pointer_cast<UIImage>(info->objectForKey(UIImagePickerControllerOriginalImage));
        picker->dismissViewControllerAnimated_completion(true, nullptr);
    }
    void imagePickerControllerDidCancel(const std::shared_ptr<UIImagePickerController>& picker) override {
        picker->dismissViewControllerAnimated_completion(true, nullptr);
    }
};

// The navigation controller starts at a plain root and has the panel pushed over it, so there is a
// back button that pops the panel and, after that, none left to tap.
class ScriptRunnerTest : public ::testing::Test {
protected:
    // The 480-point height is what the off-screen stop names and what the 960-pixel screenshot
    // height is checked against.
    ScriptRunnerTest() : host({.screenHeight = 480}) {
        panel = std::make_shared<Panel>();
        auto navigation = UINavigationController::withRootViewController(std::make_shared<UIViewController>());
        host.launchWithRootViewController(navigation);
        navigation->pushViewController_animated(panel, false);
        // Lets the push finish, so the panel's view is loaded and on screen before any script
        // runs.
        host.driver().runUntilIdle();
    }

    // Loads and runs the text; the runner's error when either fails, "" when all went well.
    std::string run(const std::string& text, ScriptPacer pacer = {}) {
        // A new runner each call, so steps and stepsDone describe only the last text; the host and
        // panel live on, so several runs in one test build on each other's screens.
        runner = std::make_unique<ScriptRunner>(host.driver(), out.path(), std::move(pacer));
        // The || stops at a failed load, so a refused script never runs.
        if (!runner->loadText(text, "test.script") || !runner->run()) return runner->error();
        return "";
    }

    ScratchFolder out;
    HeadlessHost host;
    std::shared_ptr<Panel> panel;
    std::unique_ptr<ScriptRunner> runner;
};

// ---- Reading ----

struct BadLine {
    const char* name;
    const char* text;
    int line;
    const char* reason;
};
// Lets gtest print the case's name rather than the struct's bytes.
void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }

class ScriptRefusal : public ScriptRunnerTest, public ::testing::WithParamInterface<BadLine> {};

// The leading tap proves loading does nothing to the screens: the load fails, no steps are kept,
// run then succeeds with nothing to do, and okTaps stays 0.
TEST_P(ScriptRefusal, NamesTheLineAndTheReasonAndRunsNothing) {
    const BadLine& c = GetParam();
    // A tap first: a script that is refused must not have done it.
    const std::string text = std::string("tap okButton\n") + c.text + "\n";
    ScriptRunner script(host.driver(), out.path());
    EXPECT_FALSE(script.loadText(text, "bad.script"));
    EXPECT_NE(script.error().find("bad.script:" + std::to_string(c.line + 1) + ": "), std::string::npos) << script.error();
    EXPECT_NE(script.error().find(c.reason), std::string::npos) << script.error();
    EXPECT_TRUE(script.steps().empty());
    EXPECT_TRUE(script.run()) << "nothing is left to run";
    EXPECT_EQ(panel->okTaps, 0);
}

// Each reason is matched as a substring, so reasons that list choices ("steps: tap, touch, drag",
// "keys: Backspace, Delete") are checked only at their start. 601 is one second past the 600
// allowed, and the key cases show that shift and ctrl only go with the keys the runner knows.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptRefusal,
    ::testing::Values(
        BadLine{"UnknownStep", "smile", 1, "unknown step \"smile\" (steps: tap, touch, drag"},
        BadLine{"TooFewWords", "touch 10", 1, "the step is: touch X Y"},
        BadLine{"TooManyWords", "wait a bit", 1, "the step is: wait"},
        BadLine{"CaptionWithBlanksUnquoted", "tap Hello there", 1, "the step is: tap NAME"},
        BadLine{"NotANumber", "advance soon", 1, "\"soon\" is not a number"},
        BadLine{"NotAFiniteNumber", "touch nan 3", 1, "\"nan\" is not a number"},
        BadLine{"NumberWithTail", "touch 10px 3", 1, "\"10px\" is not a number"},
        BadLine{"OpenQuote", "# fine\ntap \"OK", 2, "a double quote is not closed"},
        BadLine{"ControlCharacter", "tap o\x01k", 1, "control character"},
        BadLine{"TooLongAWait", "advance 601", 1, "SECONDS is from 0 to 600"},
        BadLine{"DragStepsZero", "drag 1 2 3 4 0", 1, "STEPS is a whole number"},
        BadLine{"DragStepsFraction", "drag 1 2 3 4 2.5", 1, "STEPS is a whole number"},
        BadLine{"SwipeUp", "swipe up", 1, "swipe goes left or right"},
        BadLine{"AbsoluteScreenshot", "screenshot /tmp/shot.png", 1, "relative to the output folder"},
        BadLine{"ScreenshotLeavesTheFolder", "screenshot pictures/../../shot.png", 1, "\"..\" may not lead out"},
        BadLine{"ScreenshotNotPng", "screenshot shot.jpg", 1, "PNG"},
        BadLine{"ScreenshotFolder", "screenshot pictures/", 1, "names a folder"},
        BadLine{"AlbumPath", "album ../secret.png", 1, "not a plain file name"},
        BadLine{"TypeNothing", "type", 1, "the text may not be empty"},
        BadLine{"TypeOnlyTheBlank", "type ", 1, "the text may not be empty"},
        BadLine{"NoSuchKey", "key F5", 1, "there is no key \"F5\" (keys: Backspace, Delete"},
        BadLine{"NoSuchModifier", "key alt+Left", 1, "there is no key \"alt+Left\""},
        BadLine{"ShiftWithALetter", "key shift+a", 1, "there is no key \"shift+a\""},
        BadLine{"CtrlWithAnotherLetter", "key ctrl+q", 1, "there is no key \"ctrl+q\""}),
    [](const ::testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

TEST_F(ScriptRunnerTest, ReadsCommentsQuotesBlankLinesAndWindowsLineEnds) {
    ScriptRunner script(host.driver(), out.path());
    ASSERT_TRUE(script.loadText("\xEF\xBB\xBF# a comment\r\n\r\n  tap \"Hello there\"   # greet\r\n"
                                "tap \"say \\\"#1\\\"\"\n\tdrag 1 2 3 4 5\n",
                                "ok.script"))
        << script.error();
    ASSERT_EQ(script.steps().size(), 3u);
    EXPECT_EQ(script.steps()[0].line, 3);
    EXPECT_EQ(script.steps()[0].arguments, (std::vector<std::string>{"Hello there"}));
    EXPECT_EQ(script.steps()[0].text, "tap \"Hello there\"");
    EXPECT_EQ(script.steps()[1].arguments, (std::vector<std::string>{"say \"#1\""}));
    EXPECT_EQ(script.steps()[2].line, 5);
    EXPECT_EQ(script.steps()[2].arguments.size(), 5u);
}

// Three ways to fail: the file is missing, the path is a folder, or the file is one byte over
// kMaxScriptBytes.
TEST_F(ScriptRunnerTest, SaysWhenTheScriptCannotBeRead) {
    ScriptRunner script(host.driver(), out.path());
    EXPECT_FALSE(script.loadFile(out / "missing.script"));
    EXPECT_NE(script.error().find("missing.script: no such script"), std::string::npos) << script.error();
    EXPECT_FALSE(script.loadFile(out.path()));
    EXPECT_NE(script.error().find("cannot be read"), std::string::npos) << script.error();
    {
        // The extra scope closes the stream so the file is whole before it is loaded; it is all
        // '#', a comment if it were read, so only its size can make the load fail.
        std::ofstream big(out / "big.script");
        big << std::string(ScriptRunner::kMaxScriptBytes + 1, '#');
    }
    EXPECT_FALSE(script.loadFile(out / "big.script"));
}

// ---- Running ----

TEST_F(ScriptRunnerTest, DrivesTheScreensAsAPersonWould) {
    // Scheduled at 1.5 s, so only the later "advance 2" makes it fire; nothing else moves the
    // clock.
    std::shared_ptr<NSTimer> timer;
    bool fired = false;
    timer = NSTimer::scheduledTimerWithTimeInterval(1.5, [&] { fired = true; });
    ASSERT_EQ(run("tap okButton\n"
                  "tap OK\n"
                  "tap \"Hello there\"\n"  // a label passes the tap to its screen; nothing to do
                  "touch 10 210\n"
                  "drag 20 220 120 320 4\n"
                  "tap Far\n"              // scrolled into view first
                  "advance 2\n"
                  "screenshot shots/panel.png\n"
                  "back\n"),
              "");
    EXPECT_EQ(panel->okTaps, 2);
    EXPECT_EQ(panel->farTaps, 1);
    EXPECT_TRUE(fired) << "advance moves the clock";
    // The touch adds entries 0 and 1 at (10, 210); the drag adds began at 2, four moves at 3 to 6
    // and ended at 7. The moves step a quarter of the way each: from (20, 220) toward (120, 320)
    // the first is (45, 245) and the second, entry 4, is (70, 270).
    ASSERT_EQ(panel->pad->touches.size(), 8u) << "a tap (2) and a drag: down, 4 moves, up";
    EXPECT_EQ(panel->pad->touches[0], std::make_pair(UITouchPhaseBegan, CGPointMake(10, 210)));
    EXPECT_EQ(panel->pad->touches[2], std::make_pair(UITouchPhaseBegan, CGPointMake(20, 220)));
    EXPECT_EQ(panel->pad->touches[4], std::make_pair(UITouchPhaseMoved, CGPointMake(70, 270)));
    EXPECT_EQ(panel->pad->touches[7], std::make_pair(UITouchPhaseEnded, CGPointMake(120, 320)));
    auto shot = UIImage::imageWithContentsOfFile(out / "shots/panel.png");
    ASSERT_TRUE(shot);
    // The screenshot is 960 pixels high for the 480-point screen, twice the points.
    EXPECT_EQ(shot->CGImage()->height(), 960u);
    EXPECT_NE(host.driver().topViewController(), panel) << "back popped the panel";
    // Nine lines, nine steps done, the label tap that did nothing included.
    EXPECT_EQ(runner->stepsDone(), 9u);
}

// Each swipe is ten touches at y 240, half the screen's height: left goes from x 280 to x 40, 40
// points in from each edge of the 320-point width, and right goes back the same way.
TEST_F(ScriptRunnerTest, SwipesCrossTheMiddleOfTheScreenQuicklyInTheirDirection) {
    ASSERT_EQ(run("swipe left\nswipe right\n"), "");
    const auto& t = panel->pad->touches;
    ASSERT_EQ(t.size(), 20u) << "down, 8 moves, up, twice";
    EXPECT_EQ(t[0], std::make_pair(UITouchPhaseBegan, CGPointMake(280, 240)));
    EXPECT_EQ(t[9], std::make_pair(UITouchPhaseEnded, CGPointMake(40, 240)));
    EXPECT_EQ(t[10], std::make_pair(UITouchPhaseBegan, CGPointMake(40, 240)));
    EXPECT_EQ(t[19], std::make_pair(UITouchPhaseEnded, CGPointMake(280, 240)));
}

TEST_F(ScriptRunnerTest, AnswersAlertsByIndexAndByCaption) {
    // The Cancel button is index 0 and Go is 1, so "alert Go" answers 1 and "alert 0" answers 0;
    // the advances let each alert go away, and the last "tap OK" shows nothing still covers the
    // screen.
    ASSERT_EQ(run("tap Ask\nalert Go\nadvance 1\ntap Ask\nalert 0\nadvance 1\ntap OK\n"), "");
    EXPECT_EQ(panel->answers, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(panel->okTaps, 1);
}

// The run's language, as --lang (PELLORA_LANG) or the machine (LC_ALL, LC_MESSAGES, LANG) sets it.
struct RunLanguage {
    const char* name;
    // Unset values are std::nullopt.
    std::optional<std::string> pelloraLang, lang;
    const char* otherCaption;  // a caption of the same control in the other language
    const char* says;          // how a miss names the language
};
void PrintTo(const RunLanguage& c, std::ostream* os) { *os << c.name; }

class ScriptLanguage : public ScriptRunnerTest, public ::testing::WithParamInterface<RunLanguage> {
protected:
    // LC_ALL and LC_MESSAGES are cleared so the case's LANG is the only value from the machine
    // that can decide the language.
    ScopedEnv pelloraLang_{"PELLORA_LANG", GetParam().pelloraLang}, lcAll_{"LC_ALL", std::nullopt},
        lcMessages_{"LC_MESSAGES", std::nullopt}, lang_{"LANG", GetParam().lang};
};

// A control without an outlet is named in every language by the string-table key of its caption,
// and by the caption as shown; a caption of the other language finds nothing, and the run says
// which language its captions are in and what set it.
TEST_P(ScriptLanguage, KeysNameControlsInEveryLanguageAndAMissSaysTheLanguage) {
    const RunLanguage& c = GetParam();
    // This button has no outlet, so it can be named only by its string-table key or by its caption
    // as shown in the run's language.
    auto usePhoto = UIButton::buttonWithType(UIButtonTypeCustom);
    usePhoto->setFrame(CGRectMake(120, 160, 90, 30));
    usePhoto->setTitle_forState(NSLocalizedString("ImagePickerUsePhoto"), UIControlStateNormal);
    usePhoto->addTarget_action_forControlEvents(panel.get(), &Panel::ok, UIControlEventTouchUpInside);
    panel->view()->addSubview(usePhoto);
    panel->askOthers = {NSLocalizedString("ImagePickerRetake")};

    // Once by key and once by caption, hence two taps.
    ASSERT_EQ(run("tap ImagePickerUsePhoto\ntap \"" + usePhoto->currentTitle() + "\"\n"), "");
    EXPECT_EQ(panel->okTaps, 2);
    ASSERT_EQ(run("tap Ask\nalert ImagePickerRetake\n"), "");
    EXPECT_EQ(panel->answers, (std::vector<int32_t>{1})) << "an alert's button by its key";

    // A caption in the other language must find nothing and leave okTaps at 2, and the error names
    // the language and what chose it.
    std::string error = run(std::string("tap \"") + c.otherCaption + "\"\n");
    EXPECT_NE(error.find(std::string("nothing named or showing \"") + c.otherCaption +
                         "\" is on screen; captions are matched in " + c.says + "); outlet names and string-table keys"),
              std::string::npos)
        << error;
    EXPECT_EQ(panel->okTaps, 2);
    error = run("tap Ask\nalert Maybe\n");
    EXPECT_NE(error.find(std::string("the alert has no button \"Maybe\"; captions are matched in ") + c.says + ")"),
              std::string::npos)
        << error;
}

// English sets PELLORA_LANG to en while LANG is Chinese, so PELLORA_LANG wins over the machine;
// TheMachinesChinese has only LANG; NoneSet falls back to English.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptLanguage,
    ::testing::Values(
        RunLanguage{"English", "en", "zh_CN.UTF-8", "使用照片", "English (en, from --lang or PELLORA_LANG=en"},
        RunLanguage{"Chinese", "zh-Hans", std::nullopt, "Use Photo", "Chinese (zh-Hans, from --lang or PELLORA_LANG=zh-Hans"},
        RunLanguage{"TheMachinesChinese", std::nullopt, "zh_CN.UTF-8", "Use Photo", "Chinese (zh-Hans, from LANG=zh_CN.UTF-8"},
        RunLanguage{"NoneSet", std::nullopt, std::nullopt, "使用照片", "English (en, as no language is set"}),
    [](const ::testing::TestParamInfo<RunLanguage>& info) { return std::string(info.param.name); });

TEST_F(ScriptRunnerTest, ShakeJoltsTheAccelerometerAndSettlesBackToRest) {
    // Records the x component of each sample the accelerometer delivers during the run.
    struct Samples : UIAccelerometerDelegate {
        std::vector<double> x;
        void accelerometer_didAccelerate(const std::shared_ptr<UIAccelerometer>&,
                                         const std::shared_ptr<UIAcceleration>& a) override {
            x.push_back(a->x());
        }
    };
    auto samples = std::make_shared<Samples>();
    UIAccelerometer::sharedAccelerometer()->setDelegate(samples);
    ASSERT_EQ(run("shake\n"), "");
    // Cleared so that later runs do not deliver samples to this test's object.
    UIAccelerometer::sharedAccelerometer()->setDelegate(nullptr);
    // Four samples: the first two must differ in x by more than 0.7, and the last two are equal, a
    // calm pair that ends the shake.
    ASSERT_EQ(samples->x.size(), 4u);
    EXPECT_GT(samples->x[1] - samples->x[0], 0.7);
    EXPECT_EQ(samples->x[2], samples->x[3]); // a calm pair ends it
}

TEST_F(ScriptRunnerTest, TypesTheRestOfTheLineAsItStandsAndPressesKeys) {
    // Everything after "type " is typed as it stands: the second blank, the quotes and the # all
    // go in. Left puts the caret before the final t, backspace deletes the n, and X goes in its
    // place, giving "commeXt".
    ASSERT_EQ(run("tap nameField\n"
                  "type  \"quoted\" # not a comment\n"
                  "key Left\n"
                  "key backspace\n"
                  "type X\n"),
              "");
    EXPECT_EQ(panel->field->text(), " \"quoted\" # not a commeXt");
    EXPECT_EQ(runner->steps()[1].text, "type  \"quoted\" # not a comment");
}

TEST_F(ScriptRunnerTest, KeysTakeShiftAndCtrlInAnyCase) {
    // Select "world" with Shift, copy it, put it back after the caret moved to the start.
    ASSERT_EQ(run("tap nameField\n"
                  "type hello world\n"
                  "key End\n"
                  "key SHIFT+left\nkey shift+Left\nkey Shift+LEFT\nkey shift+left\nkey shift+left\n"
                  "key ctrl+c\n"
                  "key Home\n"
                  "key CTRL+V\n"
                  "key ctrl+a\n"
                  "key ctrl+x\n"
                  "key ctrl+v\n"
                  "key End\n"
                  "key ctrl+V\n"),
              "");
    EXPECT_EQ(panel->field->text(), "worldhello worldworldhello world");
}

TEST_F(ScriptRunnerTest, EscapeLeavesTheTextThenTakesTheSheetsWayOutThenGoesBack) {
    // The advance lets the sheet's presentation finish, so "type hi" goes to the text that became
    // first responder as the sheet appeared.
    ASSERT_EQ(run("tap Compose\nadvance 0.5\ntype hi\nkey Escape\n"), "");
    ASSERT_TRUE(panel->sheet);
    EXPECT_EQ(panel->sheet->text->text(), "hi") << "the sheet's text had focus when it appeared";
    EXPECT_FALSE(panel->sheet->text->isFirstResponder()) << "the first Escape leaves the text";
    EXPECT_EQ(panel->sheet->escapes, 0);
    // The second Escape reaches the sheet's own escape, which dismisses it; the advance lets the
    // dismissal finish before the top screen is checked.
    ASSERT_EQ(run("key Escape\nadvance 0.5\n"), "");
    EXPECT_EQ(panel->sheet->escapes, 1);
    EXPECT_EQ(host.driver().topViewController(), panel);
    // With no sheet and no focus, Escape pops the panel as the back button would.
    ASSERT_EQ(run("key Escape\nadvance 0.5\n"), "");
    EXPECT_NE(host.driver().topViewController(), panel) << "without a sheet, Escape is the back button";
}

TEST_F(ScriptRunnerTest, WaitLetsWorkersFinishAndHandBack) {
    ASSERT_EQ(run("tap Work\nwait\n"), "");
    EXPECT_TRUE(panel->workDone);
}

TEST_F(ScriptRunnerTest, WaitsThroughThePacerAndReportsEachStep) {
    std::vector<std::string> calls;
    // The three callbacks: advance with its seconds, wait, and one after each step. to_string(0.5)
    // gives "0.500000", cut to "0.5".
    ScriptPacer pacer{[&](double s) { calls.push_back("advance " + std::to_string(s).substr(0, 3)); },
                      [&] { calls.push_back("wait"); }, [&] { calls.push_back("step"); }};
    ASSERT_EQ(run("advance 0.5\nwait\ntap OK\n", pacer), "");
    // tap OK calls neither advance nor wait, only the step callback, so each step reports after
    // its own pacing.
    EXPECT_EQ(calls, (std::vector<std::string>{"advance 0.5", "step", "wait", "step", "step"}));
}

struct EscapeOnAlert {
    const char* name;
    const char* cancel;
    std::vector<std::string> others;
    // Index of the button Escape must answer.
    std::vector<int32_t> answers; // empty: the alert still waits and the script stops
};
void PrintTo(const EscapeOnAlert& c, std::ostream* os) { *os << c.name; }

class ScriptEscapeOnAlert : public ScriptRunnerTest, public ::testing::WithParamInterface<EscapeOnAlert> {};

TEST_P(ScriptEscapeOnAlert, IsTheCancelButtonOrTheOnlyOne) {
    const EscapeOnAlert& c = GetParam();
    panel->askCancel = c.cancel;
    panel->askOthers = c.others;
    const std::string error = run("tap Ask\nkey Escape\n");
    EXPECT_EQ(panel->answers, c.answers);
    if (c.answers.empty()) {
        EXPECT_NE(error.find("test.script:2: key Escape: an alert is waiting for an answer"), std::string::npos) << error;
        EXPECT_TRUE(host.driver().topAlert());
    } else {
        EXPECT_EQ(error, "");
        EXPECT_FALSE(host.driver().topAlert()) << "the alert went away";
        EXPECT_EQ(host.driver().topViewController(), panel) << "Escape answered the alert and did not go on to go back";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptEscapeOnAlert,
    ::testing::Values(EscapeOnAlert{"CancelAndAnother", "Cancel", {"Go"}, {0}},
                      EscapeOnAlert{"OnlyCancel", "OK", {}, {0}},
                      EscapeOnAlert{"OnlyOneOtherButton", "", {"OK"}, {0}},
                      EscapeOnAlert{"ChoicesWithoutCancel", "", {"Go", "Stay"}, {}}),
    [](const ::testing::TestParamInfo<EscapeOnAlert>& info) { return std::string(info.param.name); });

struct Stop {
    const char* name;
    const char* script;  // the failing step is the last line, line 3
    const char* reason;
};
void PrintTo(const Stop& c, std::ostream* os) { *os << c.name; }

class ScriptStop : public ScriptRunnerTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(ScriptStop, StopsAtTheStepThatCannotBeDoneWithItsLineAndReason) {
    const Stop& c = GetParam();
    const std::string error = run(std::string(c.script) + "\ntap OK\n");
    // The text after the last newline is the failing step; rfind(..., 0) == 0 checks that the
    // error starts with its file, line and text.
    const std::string lastLine = std::string(c.script).substr(std::string(c.script).rfind('\n') + 1);
    EXPECT_EQ(error.rfind("test.script:3: " + lastLine + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // Only the two steps before the failing one count as done.
    EXPECT_EQ(runner->stepsDone(), 2u);
    EXPECT_EQ(panel->okTaps, 0) << "nothing after the failing step runs";
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptStop,
    ::testing::Values(
        Stop{"Disabled", "advance 0\nadvance 0\ntap offButton", "\"offButton\" is disabled"},
        Stop{"NothingOfThatName", "advance 0\nadvance 0\ntap Cancel", "nothing named or showing \"Cancel\""},
        Stop{"CoveredByAnAlert", "advance 0\ntap Ask\ntap workButton", "is covered by <UIAlertView"},
        Stop{"OffTheScreen", "advance 0\nadvance 0\ntouch 10 481", "is not on the 320 x 480 point screen"},
        Stop{"NoAlert", "advance 0\nadvance 0\nalert 0", "no alert is showing"},
        Stop{"NoSuchAlertButton", "advance 0\ntap Ask\nalert 2", "the alert has no button 2 (it has 2)"},
        Stop{"NoSuchAlertCaption", "advance 0\ntap Ask\nalert Maybe", "the alert has no button \"Maybe\""},
        Stop{"NoBackButton", "back\nadvance 1\nback", "no back button"},
        Stop{"NoPhotoLibrary", "advance 0\nadvance 0\nalbum a.png", "the photo library is not on screen"},
        Stop{"TypeWithoutFocus", "advance 0\nadvance 0\ntype hello", "no text field has focus"},
        Stop{"KeyWithoutFocus", "advance 0\nadvance 0\nkey Backspace", "no text field has focus"}),
    [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });

// A failing step brings the comment heading its paragraph, which says what the steps expect (the
// examples: a fresh home folder for the intro's Skip). Only that paragraph's last comment counts.
TEST_F(ScriptRunnerTest, AStepThatCannotBeDoneBringsTheCommentHeadingItsParagraph) {
    struct Case {
        const char* name;
        const char* script;  // its "tap Cancel" fails
        // Everything in the error after its first newline, compared whole.
        const char* note;    // the line after the reason, "" for none
    };
    const Case cases[] = {
        {"HeadsTheParagraph", "#   Needs a fresh\n# home folder.\nadvance 0\n\ttap Cancel # not this\n",
         "test.script:1: note: Needs a fresh home folder."},
        {"TheLastCommentOfTheParagraph", "# First.\nadvance 0\n  #\n  # Second.\ntap Cancel\n", "test.script:3: note: Second."},
        {"OnlyItsOwnParagraph", "# Another paragraph's.\nadvance 0\n\ntap Cancel\n", ""},
        {"NoComment", "advance 0\ntap Cancel\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string error = run(c.script);
        const size_t end = error.find('\n');
        // Only the first line of the error holds the step and its reason.
        EXPECT_NE(error.substr(0, end).find("tap Cancel: nothing named or showing \"Cancel\""), std::string::npos) << error;
        EXPECT_EQ(end == std::string::npos ? "" : error.substr(end + 1), c.note) << error;
    }
    EXPECT_EQ(run("# Fine.\nadvance 0\n"), "") << "a script that runs through says nothing";
}

TEST_F(ScriptRunnerTest, PicksAnAlbumPictureByItsFileName) {
    ScratchFolder home;
    // Set before PhotoAlbumDirectory is called, so the album, and the runner's reading of it, is
    // inside the scratch home.
    ScopedEnv env("PELLORA_HOME", home.path());
    fs::create_directories(PhotoAlbumDirectory());
    ASSERT_TRUE(cv::imwrite(PhotoAlbumDirectory() + "/beach.png", makeTexturedPicture({90, 60}, 1)));
    ASSERT_TRUE(cv::imwrite(PhotoAlbumDirectory() + "/forest.png", makeTexturedPicture({40, 70}, 2)));

    std::ofstream(PhotoAlbumDirectory() + "/torn.jpg") << "not a picture";

    // The first run opens the library and fails on a missing name; the host keeps the library
    // open, so the next runs go on choosing in it. torn.jpg exists but is not a picture, so it
    // fails when read, not when looked up.
    EXPECT_NE(run("tap Photos\nadvance 1\nalbum lake.png").find("the album has no picture named \"lake.png\" (it has "),
              std::string::npos);
    EXPECT_NE(run("wait\nalbum torn.jpg").find("the album's picture \"torn.jpg\" cannot be read"), std::string::npos);
    // The advance lets the picker's dismissal finish, so the panel is back on top; 40 x 70 tells
    // forest apart from the 90 x 60 beach.
    ASSERT_EQ(run("album forest.png\nadvance 1"), "");
    ASSERT_TRUE(panel->picked);
    EXPECT_EQ(panel->picked->size(), CGSizeMake(40, 70));
    EXPECT_EQ(host.driver().topViewController(), panel) << "the library went away";
}

// ---- Where files go ----

TEST_F(ScriptRunnerTest, WritesOnlyInsideTheOutputFolder) {
    ScratchFolder elsewhere;
    // One link is a folder and one stands where the screenshot file would go; both lead outside
    // the output folder and both are refused.
    fs::create_symlink(elsewhere.path(), out / "link");
    fs::create_symlink(elsewhere / "target.png", out / "shot.png");

    EXPECT_NE(run("screenshot link/shot.png").find("is a symbolic link"), std::string::npos);
    EXPECT_NE(run("screenshot shot.png").find("is a symbolic link"), std::string::npos);
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing was written through a link";

    // The "." parts are dropped and the missing folders a, b and c are made.
    ASSERT_EQ(run("screenshot a/b/./c/deep.png"), "");
    EXPECT_TRUE(fs::is_regular_file(out / "a/b/c/deep.png"));
    // A plain file where a folder is needed makes that write fail.
    std::ofstream(out / "plain") << "a file where a folder would go";
    EXPECT_NE(run("screenshot plain/x.png").find("is not a folder"), std::string::npos);
}

TEST_F(ScriptRunnerTest, AWriteThatFailsLeavesNoFoldersBehind) {
    fs::create_directory(out / "kept");
    // 300 characters, longer than common file systems allow in one name, so each write fails, once
    // on the file's name and once on a folder's.
    const std::string tooLong(300, 'x');
    for (const std::string& name : {"new/deeper/" + tooLong + ".png",  // the file's name is too long
                                    "new/" + tooLong + "/shot.png",    // a folder's name is too long
                                    "kept/new/" + tooLong + ".png"}) {
        SCOPED_TRACE(name.substr(0, 20));
        // Only the line and the step are checked here, not the reason, which comes from the file
        // system.
        EXPECT_NE(run("screenshot " + name).find("test.script:1: screenshot"), std::string::npos);
        // Folders made for a write that fails are removed again, even two levels deep, while
        // "kept", which was there before, stays.
        EXPECT_FALSE(fs::exists(out / "new"));
        EXPECT_FALSE(fs::exists(out / "kept/new"));
        EXPECT_TRUE(fs::is_directory(out / "kept")) << "a folder that was there before stays";
    }
}

} // namespace
