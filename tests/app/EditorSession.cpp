/*
 * Builds the editor for tests the way the application shows it: a fresh temporary home folder and
 * a language passed through environment variables, a process-state reset, and a storyboard that
 * puts the editor under a navigation root with stub screens behind each of its segues. A log hook
 * copies every captured line into a list shared with the hook, so tests can count lines. The
 * destructor releases the host and editor, drops the hook, clears both variables and deletes the
 * folder. Free helpers build textured pictures and read the enabled flags of the editor's buttons.
 */
#include "tests/app/EditorSession.h"

#include "app/EditorScene.h"
#include "Vision/UIImageCVMatConverter.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ProcessState.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIStoryboard.h"
#include "tests/tools/FixturePictures.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

// The list is made here, before the body, so the capture hook below can hold its own shared copy
// of it.
EditorSession::EditorSession(EditorSessionOptions options) : log_(std::make_shared<std::vector<std::string>>()) {
    // mkdtemp rewrites the trailing X's in place, so the pattern must be a writable array and not
    // a pointer to a literal.
    char pattern[] = "/tmp/pellora-editor-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("no temporary folder");
    home_ = pattern;
    // Overwrite is 1, so a value left by an earlier session in the same process is replaced.
    setenv("PELLORA_HOME", home_.c_str(), 1);
    setenv("PELLORA_LANG", options.language.c_str(), 1);
    ProcessStateReset();  // the defaults of the folder just set, an empty cut workspace
    if (options.firstLaunch) NSUserDefaults::standardUserDefaults()->setBool_forKey(true, "firstLauncha");

    // The hook captures a copy of the shared pointer rather than this, so every line it receives
    // lands in a vector that is still alive.
    auto log = log_;
    NSLogSetCaptureHook([log](const std::string& line) { log->push_back(line); });

    host_ = std::make_unique<HeadlessHost>(HeadlessHostOptions{.screenHeight = options.screenHeight});
    board_ = std::make_shared<UIStoryboard>();
    auto& board = board_;
    addEditorScene(*board, "editor");
    board->addNavigationScene("root", "editor");
    board->addScene("picker", [] { return std::make_shared<StubPicker>(); });
    board->addScene("plain", [] { return std::make_shared<UIViewController>(); });
    // Both picture segues lead to the same stub picker, and help and share lead to a plain
    // controller, so no real screen appears on top of the editor.
    board->addSegue("editor", kEditorForegroundSegue, "picker", UIStoryboardSegueKind::Push);
    board->addSegue("editor", kEditorBackgroundSegue, "picker", UIStoryboardSegueKind::Push);
    board->addSegue("editor", kEditorHelpSegue, "plain", UIStoryboardSegueKind::Push);
    board->addSegue("editor", kEditorShareSegue, "plain", UIStoryboardSegueKind::Push);
    board->setInitialScene("root");
    // The initial scene "root" is the navigation scene whose root is "editor", so the editor is
    // the first controller on the stack.
    host_->launch(nullptr, board);

    auto nav = std::dynamic_pointer_cast<UINavigationController>(host_->window()->rootViewController());
    // The editor is taken from the front of the navigation stack; a root that is not a navigation
    // controller, or a front that is not a ViewController, leaves editor_ empty and the
    // constructor throws.
    if (nav) editor_ = std::dynamic_pointer_cast<ViewController>(nav->viewControllers().front());
    if (!editor_) throw std::runtime_error("the editor is not the navigation root");
}

// The host goes first, then the editor; the hook is cleared before the variables and the folder it
// belongs to are removed.
EditorSession::~EditorSession() {
    host_.reset();
    editor_.reset();
    NSLogSetCaptureHook({});
    unsetenv("PELLORA_HOME");
    unsetenv("PELLORA_LANG");
    // The error_code overload of remove_all reports failure here instead of throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

size_t EditorSession::countLog(const std::string& line) const {
    size_t n = 0;
    // Only lines equal to the argument as a whole count; the bool comparison adds 0 or 1.
    for (const auto& l : *log_) n += l == line;
    return n;
}

std::vector<std::shared_ptr<UILabel>> EditorSession::captions() const {
    std::vector<std::shared_ptr<UILabel>> labels;
    // Only direct subviews of the editor's view are searched, so labels nested deeper are not
    // returned.
    for (const auto& view : editor_->view()->subviews())
        if (auto label = std::dynamic_pointer_cast<UILabel>(view)) labels.push_back(label);
    return labels;
}

std::shared_ptr<UIImage> makePicture(int width, int height, uint64_t seed) {
    return UIImageCVMatConverter::UIImageFromCVMat(makeTexturedPicture(cv::Size(width, height), seed));
}

std::vector<int> buttonStates(const ViewController& editor) {
    // A missing button gives -1, so an absent button never matches a disabled one, which gives 0.
    auto state = [](const std::shared_ptr<UIBarButtonItem>& b) { return b ? int(b->isEnabled()) : -1; };
    return {state(editor.imageOneButton()),   state(editor.imageTwoButton()), state(editor.cutImageButton()),
            state(editor.blendImageButton()), state(editor.settingButton()),  state(editor.shareButton()),
            state(editor.EditImageButton()),  state(editor.doneButton()),     state(editor.restoreButton()),
            state(editor.helpButton())};
}
