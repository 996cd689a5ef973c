#pragma once
// The photo-editing component: class-wide settings, then a full-screen editor for one picture
// that reports exactly one of finish (with the edited picture) or cancel to its delegate.
//
//   auto component = PhotoEditorComponent::shared();
//   component->setAPIKey_secret(key, key);               // settings: once, before any editor
//   component->setToolOrder({"enhance", "orientation", "crop", "adjust"});
//   auto editor = component->editorControllerWithImage(picture);
//   editor->setDelegate(self);
//   screen->presentModalViewController_animated(editor, true);   // the caller dismisses it
//
// The local editor shows, in the configured order, the tools it implements ("enhance": automatic
// levels; "orientation": turn left, turn right, mirror; "crop": the configured presets, the
// proportions of the picture handed over ("Original") and a custom rectangle, as the crop
// options say; "adjust":
// brightness and contrast) with Cancel and Done; tools it does not implement are not shown.
// OpenCV does the pixel work (PhotoEditorTools.h).
//
// Every editor has a session that records the edits. A context made from the session for a
// larger copy of the picture replays them there once the user is done; the session must stay
// referenced until the rendering completes, or the completion receives nullptr.
//
// The key and secret are kept for the component's own use and never logged. Main thread.
#include "platform/components/PhotoEditorTools.h"
#include "platform/foundation/NSTypes.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/UIViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class PhotoEditorController;
class UIButton;
class UIImage;
class UIImageView;
class UIToolbar;
class UIUserResizableView;

// The keys of a crop preset dictionary; width and height are NSNumbers.
inline constexpr const char* kPhotoEditorCropPresetName = "name";
inline constexpr const char* kPhotoEditorCropPresetWidth = "width";
inline constexpr const char* kPhotoEditorCropPresetHeight = "height";

// The tools this editor implements, by their names in a tool order.
inline constexpr const char* kPhotoEditorToolEnhance = "enhance";
inline constexpr const char* kPhotoEditorToolOrientation = "orientation";
inline constexpr const char* kPhotoEditorToolCrop = "crop";
inline constexpr const char* kPhotoEditorToolAdjust = "adjust";

class PhotoEditorControllerDelegate {
public:
    virtual ~PhotoEditorControllerDelegate() = default;
    virtual void photoEditor_finishedWithImage(const std::shared_ptr<PhotoEditorController>& editor,
                                               const std::shared_ptr<UIImage>& image) = 0;
    virtual void photoEditorCanceled(const std::shared_ptr<PhotoEditorController>& editor) = 0;
};

// What an editor did to its picture. Open while the editor is on screen; closed when the user
// leaves it with Done (finished) or Cancel (cancelled).
class PhotoEditorSession : public NSObject {
public:
    ~PhotoEditorSession() override;

    const std::vector<PhotoEdit>& edits() const { return edits_; }
    bool isModified() const { return !edits_.empty(); }
    bool isOpen() const { return state_ == State::Open; }
    // Cancelled: the edits were thrown away, and renderings give nullptr.
    bool isCancelled() const { return state_ == State::Cancelled; }

    // A context that replays this session's edits on another picture.
    std::shared_ptr<class PhotoEditorContext> createContextWithImage(const std::shared_ptr<UIImage>& image);

    // For the editor.
    void addEdit(const PhotoEdit& edit) { edits_.push_back(edit); }
    void finish() { close(State::Finished); }
    void cancel() { close(State::Cancelled); }
    // Runs the task once the session closes (at once when it is closed already). A session let
    // go while open runs its tasks as it goes.
    void whenClosed(std::function<void()> task);

    std::string description() const override { return "<PhotoEditorSession>"; }

private:
    enum class State { Open, Finished, Cancelled };
    void close(State state);

    std::vector<PhotoEdit> edits_;
    State state_ = State::Open;
    std::vector<std::function<void()>> whenClosed_;
};

class PhotoEditorContext : public NSObject {
public:
    PhotoEditorContext(std::weak_ptr<PhotoEditorSession> session, std::shared_ptr<UIImage> image)
        : session_(std::move(session)), image_(std::move(image)) {}

    // Renders once the session has closed (the user may still be editing), on the main queue:
    // completion receives the picture with all the session's edits, or nullptr when the session
    // was cancelled or let go, or the picture has no pixels. A second call is ignored.
    void render(std::function<void(std::shared_ptr<UIImage>)> completion);
    bool hasRendered() const { return started_; }
    std::string description() const override { return "<PhotoEditorContext>"; }

private:
    std::weak_ptr<PhotoEditorSession> session_;
    std::shared_ptr<UIImage> image_;
    bool started_ = false;
};

// The component's class-wide settings, and where editors are made. shared() is the local
// component unless a test has put another in its place.
class LocalPhotoEditorComponent;
class PhotoEditorComponent : public NSObject,
                             public SharedComponent<PhotoEditorComponent, LocalPhotoEditorComponent> {
public:
    virtual void setAPIKey_secret(const std::string& key, const std::string& secret) = 0;
    virtual void setToolOrder(const std::vector<std::string>& tools) = 0;
    virtual void setCropToolOriginalEnabled(bool enabled) = 0;
    virtual void setCropToolCustomEnabled(bool enabled) = 0;
    virtual void setCropToolPresets(const std::vector<std::shared_ptr<NSDictionary>>& presets) = 0;
    virtual void setSupportedIpadOrientations(const std::vector<int32_t>& orientations) = 0;
    // Starts loading what the editors draw with; nothing waits for it.
    virtual void beginLoadingResources() = 0;
    // An editor for the picture with the settings as they are now.
    virtual std::shared_ptr<PhotoEditorController> editorControllerWithImage(const std::shared_ptr<UIImage>& image) = 0;

    std::string description() const override { return "<PhotoEditorComponent>"; }
};

// A crop option as the editor offers it.
struct PhotoEditorCropOption {
    std::string title;          // the preset's name, or "width:height"
    double width = 0, height = 0;  // proportions; 0, 0 for the picture's own
};

// The settings an editor works with.
struct PhotoEditorSettings {
    std::vector<std::string> toolOrder;  // empty: every tool, in the editor's own order
    bool cropOriginalEnabled = true;
    bool cropCustomEnabled = true;
    std::vector<PhotoEditorCropOption> cropPresets;
    std::vector<int32_t> ipadOrientations;
};

class LocalPhotoEditorComponent : public PhotoEditorComponent {
public:
    void setAPIKey_secret(const std::string& key, const std::string& secret) override;
    void setToolOrder(const std::vector<std::string>& tools) override { settings_.toolOrder = tools; }
    void setCropToolOriginalEnabled(bool enabled) override { settings_.cropOriginalEnabled = enabled; }
    void setCropToolCustomEnabled(bool enabled) override { settings_.cropCustomEnabled = enabled; }
    // Presets without positive, finite proportions are left out, with a log line.
    void setCropToolPresets(const std::vector<std::shared_ptr<NSDictionary>>& presets) override;
    void setSupportedIpadOrientations(const std::vector<int32_t>& orientations) override {
        settings_.ipadOrientations = orientations;
    }
    void beginLoadingResources() override;
    std::shared_ptr<PhotoEditorController> editorControllerWithImage(const std::shared_ptr<UIImage>& image) override;

    const PhotoEditorSettings& settings() const { return settings_; }
    bool hasKey() const { return !key_.empty(); }

private:
    PhotoEditorSettings settings_;
    std::string key_, secret_;
};

// The editor for one picture: the picture fitted between a top bar (Cancel, Done) and a bottom
// bar of tools; a chosen tool shows its options in a strip above the bottom bar.
class PhotoEditorController : public UIViewController {
public:
    PhotoEditorController(std::shared_ptr<UIImage> image, PhotoEditorSettings settings);
    // An editor that goes without a report cancels its session.
    ~PhotoEditorController() override;

    std::shared_ptr<PhotoEditorControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<PhotoEditorControllerDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<PhotoEditorSession>& session() const { return session_; }
    // The picture as edited so far.
    const std::shared_ptr<UIImage>& image() const { return image_; }
    // The tools shown, in order.
    std::vector<std::string> shownTools() const;
    std::vector<PhotoEditorCropOption> cropOptions() const;
    // The tool whose options show ("" for none).
    const std::string& activeTool() const { return activeTool_; }

    // What the controls do.
    void chooseTool(const std::string& tool);
    void applyEdit(const PhotoEdit& edit);
    // Shows the custom crop rectangle over the picture; applyCustomCrop cuts to it.
    void beginCustomCrop();
    void applyCustomCrop();
    // Report to the delegate, once: Done with the edited picture, Cancel without.
    void done();
    void cancel();
    bool hasReported() const { return reported_; }

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) override;
    // Escape is Cancel.
    bool accessibilityPerformEscape() override;
    std::string description() const override { return "<PhotoEditorController>"; }

private:
    std::shared_ptr<PhotoEditorController> self() {
        return std::static_pointer_cast<PhotoEditorController>(selfController());
    }
    std::shared_ptr<UIButton> makeButton(const std::string& title, std::function<void()> action);
    void showOptions(const std::vector<std::pair<std::string, std::function<void()>>>& options);
    void showPicture();
    void endCustomCrop();

    std::shared_ptr<UIImage> image_;
    CGSize originalSize_{};  // of the picture handed over
    PhotoEditorSettings settings_;
    std::weak_ptr<PhotoEditorControllerDelegate> delegate_;
    std::shared_ptr<PhotoEditorSession> session_ = std::make_shared<PhotoEditorSession>();
    std::string activeTool_;
    bool reported_ = false;
    std::shared_ptr<UIImageView> pictureView_;
    std::shared_ptr<UIView> optionStrip_;
    std::shared_ptr<UIToolbar> toolBar_;
    std::shared_ptr<UIView> cropArea_;  // over the shown picture, holding the custom crop rectangle
    std::shared_ptr<UIUserResizableView> cropRectangle_;
};

// An R, G, B matrix of the picture upright, at its pixel size (empty for none), and back.
cv::Mat PhotoEditorPixelsOfImage(const std::shared_ptr<UIImage>& image);
std::shared_ptr<UIImage> PhotoEditorImageOfPixels(const cv::Mat& rgb, double scale);
