#pragma once
// The editor as the application shows it: the editor scene inside the navigation controller in
// a headless window, with its own user-defaults folder, a chosen language and captured log lines.
#include "app/ImagePickerViewController.h"
#include "app/ViewController.h"
#include "platform/host/HeadlessHost.h"

#include <opencv2/core.hpp>

#include <memory>
#include <string>
#include <vector>

class UIImage;
class UILabel;
class UIStoryboard;

// A picture-source screen that shows nothing of its own, so pushing it tests only the editor.
class StubPicker : public ImagePickerViewController {
public:
    void viewDidLoad() override {}
    void viewDidUnload() override {}
};

struct EditorSessionOptions {
    CGFloat screenHeight = 568;
    std::string language = "en";  // "en" or "zh-Hans"
    bool firstLaunch = false;      // the user-defaults flag of a first launch
};

class EditorSession {
public:
    explicit EditorSession(EditorSessionOptions options = {});
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    HeadlessHost& host() { return *host_; }
    UIDriver& ui() { return host_->driver(); }
    const std::shared_ptr<ViewController>& editor() const { return editor_; }

    // Log lines since the session started (or since clearLog).
    const std::vector<std::string>& log() const { return *log_; }
    void clearLog() { log_->clear(); }
    size_t countLog(const std::string& line) const;

    // The caption labels the editor laid over its bars, in the order it added them.
    std::vector<std::shared_ptr<UILabel>> captions() const;

private:
    std::string home_;
    std::shared_ptr<std::vector<std::string>> log_;
    std::shared_ptr<UIStoryboard> board_;  // screens keep their storyboard weakly
    std::unique_ptr<HeadlessHost> host_;
    std::shared_ptr<ViewController> editor_;
};

// A scale-1 picture whose point size is its pixel size.
std::shared_ptr<UIImage> makePicture(int width, int height, uint64_t seed = 3);

// Every button's enabled flag, in the order imageOne, imageTwo, cutImage, blendImage, setting,
// share, EditImage, done, restore, help.
std::vector<int> buttonStates(const ViewController& editor);
