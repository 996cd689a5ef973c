// The hand-off to the photo-editing component: Edit opens the picture the background view shows
// (the blend result); a finished edit replaces it and becomes the picture to share, a cancelled
// one leaves it and makes it the picture to share.
#include "app/ViewController.h"

#include "app/GlobalData.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/PhotoAlbum.h"
#include "platform/components/PhotoEditor.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSTypes.h"
#include "platform/foundation/ProcessState.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"

#include <algorithm>

namespace {

// The settings entry that holds the component's key, and the value of a key never filled in.
constexpr const char* kPhotoEditorKeyPath = "PhotoEditor.APIKey";
constexpr const char* kPlaceholderKey = "<YOUR_API_KEY>";

// The component is configured once per run, before its first editor; a new run (a process-state
// reset) configures it again.
bool photoEditorCustomized = false;
[[maybe_unused]] const bool resetRegistered = (ProcessStateAddReset([] { photoEditorCustomized = false; }), true);

std::shared_ptr<NSDictionary> cropPreset(const char* name, double width, double height) {
    auto preset = std::make_shared<NSDictionary>(NSDictionary{
        {kPhotoEditorCropPresetHeight, NSNumber::numberWithDouble(height)},
        {kPhotoEditorCropPresetWidth, NSNumber::numberWithDouble(width)}});
    if (name) preset->setObject_forKey(NSString::stringWithString(name), kPhotoEditorCropPresetName);
    return preset;
}

}  // namespace

void ViewController::ImageEdit(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    if (OperateState == OperateCut || OperateState == OperatePiece) {
        showButtonForbid();
        return;
    }
    if (!hasValidAPIKey()) return;
    launchEditorWithSampleImage();
}

bool ViewController::hasValidAPIKey() {
    auto entry = std::dynamic_pointer_cast<NSString>(ComponentSettings::shared().objectForKeyPath(kPhotoEditorKeyPath));
    if (entry && entry->string() == kPlaceholderKey) {
        auto alert = std::make_shared<UIAlertView>("Oops!", "You forgot to add your API key!", nullptr, "OK",
                                                   std::vector<std::string>{});
        alert->show();
        return false;
    }
    return true;
}

void ViewController::launchEditorWithSampleImage() {
    std::shared_ptr<UIImage> shown = backimageView() ? backimageView()->image() : nullptr;
    if (shown) launchPhotoEditorWithImage_highResolutionImage(shown, nullptr);
    else showWarningshezhi();
}

void ViewController::launchPhotoEditorWithImage_highResolutionImage(const std::shared_ptr<UIImage>& editingResImage,
                                                                    const std::shared_ptr<UIImage>& highResImage) {
    if (!photoEditorCustomized) {
        photoEditorCustomized = true;
        setPhotoEditorCustomizationOptions();
    }
    auto editorController = PhotoEditorComponent::shared()->editorControllerWithImage(editingResImage);
    if (!editorController) return;
    editorController->setDelegate(std::dynamic_pointer_cast<PhotoEditorControllerDelegate>(selfController()));
    if (highResImage) setupHighResContextForPhotoEditor_withImage(editorController, highResImage);
    presentViewController_animated_completion(editorController, true, nullptr);
}

void ViewController::setPhotoEditorCustomizationOptions() {
    auto component = PhotoEditorComponent::shared();
    // The key serves as both key and secret; an absent entry hands over an empty one.
    const std::string key = ComponentSettings::shared().stringForKeyPath(kPhotoEditorKeyPath);
    component->setAPIKey_secret(key, key);
    component->setToolOrder({"effects", "focus", "frames", "stickers", "enhance", "orientation", "crop", "adjust",
                             "splash", "draw", "text", "redeye", "whiten", "blemish", "meme"});
    component->setCropToolOriginalEnabled(false);
    component->setCropToolCustomEnabled(true);
    component->setCropToolPresets({cropPreset(nullptr, 6, 4), cropPreset(nullptr, 7, 5), cropPreset("Square", 1, 1)});
    if (auto device = UIDevice::currentDevice(); device && device->userInterfaceIdiom() == UIUserInterfaceIdiomPad)
        component->setSupportedIpadOrientations({UIInterfaceOrientationPortrait, UIInterfaceOrientationPortraitUpsideDown,
                                                 UIInterfaceOrientationLandscapeLeft,
                                                 UIInterfaceOrientationLandscapeRight});
}

void ViewController::photoEditor_finishedWithImage(const std::shared_ptr<PhotoEditorController>& editor,
                                                   const std::shared_ptr<UIImage>& image) {
    (void)editor;
    if (auto back = backimageView()) {
        back->setImage(image);
        // The view keeps the frame fitted to the blend result; a turned or cropped picture must
        // not be stretched into it.
        back->setContentMode(UIViewContentModeScaleAspectFit);
    }
    GlobalData::shareData()->setShareImage(image);
    iSEdit = true;
    dismissViewControllerAnimated_completion(true, nullptr);
}

void ViewController::photoEditorCanceled(const std::shared_ptr<PhotoEditorController>& editor) {
    (void)editor;
    GlobalData::shareData()->setShareImage(backimageView() ? backimageView()->image() : nullptr);
    iSEdit = false;
    dismissViewControllerAnimated_completion(true, nullptr);
}

void ViewController::setupHighResContextForPhotoEditor_withImage(const std::shared_ptr<PhotoEditorController>& editor,
                                                                const std::shared_ptr<UIImage>& image) {
    auto session = editor ? editor->session() : nullptr;
    if (!session) return;
    sessions.push_back(session);
    auto context = session->createContextWithImage(image);
    // The completion holds the session (and the editor) until the rendering is done, then lets go.
    std::weak_ptr<ViewController> weakSelf = std::static_pointer_cast<ViewController>(selfController());
    context->render([weakSelf, session](std::shared_ptr<UIImage> result) mutable {
        if (result) UIImageWriteToSavedPhotosAlbum(result);
        if (auto self = weakSelf.lock())
            self->sessions.erase(std::remove(self->sessions.begin(), self->sessions.end(), session),
                                 self->sessions.end());
        session.reset();
    });
}
