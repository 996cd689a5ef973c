// Edit: the hand-off of the blend result to the photo-editing component, through the Edit button
// and the component's own editor as a person uses them, with a recording stand-in for the
// component's class-wide settings.
#include "tests/app/RoadSupport.h"

#include "app/GlobalData.h"
#include "platform/components/ComponentSettings.h"
#include "platform/components/ImagePickerController.h"
#include "platform/components/PhotoEditor.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/PropertyList.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIAlertView.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "tests/platform/foundation/FoundationTestSupport.h"
#include "tests/tools/FixturePictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The local component with every call written down, in order, before it is carried out.
class RecordingPhotoEditor : public LocalPhotoEditorComponent {
public:
    // One entry per overridden call, written before the base class carries it out, so the order of
    // configuration can be checked.
    std::vector<std::string> calls;
    std::vector<std::string> toolOrder;
    // A preset with no name shows only its size, as in "6 x 4". A missing width or height prints
    // as -1.
    std::vector<std::string> presets;  // "name width x height"
    std::vector<int32_t> orientations;
    std::string key, secret;

    // Each override records its call and keeps the arguments, then forwards to the local component
    // so the editor still works.
    void setAPIKey_secret(const std::string& k, const std::string& s) override {
        calls.push_back("key");
        key = k;
        secret = s;
        LocalPhotoEditorComponent::setAPIKey_secret(k, s);
    }
    void setToolOrder(const std::vector<std::string>& tools) override {
        calls.push_back("tools");
        toolOrder = tools;
        LocalPhotoEditorComponent::setToolOrder(tools);
    }
    void setCropToolOriginalEnabled(bool enabled) override {
        calls.push_back(enabled ? "original YES" : "original NO");
        LocalPhotoEditorComponent::setCropToolOriginalEnabled(enabled);
    }
    void setCropToolCustomEnabled(bool enabled) override {
        calls.push_back(enabled ? "custom YES" : "custom NO");
        LocalPhotoEditorComponent::setCropToolCustomEnabled(enabled);
    }
    void setCropToolPresets(const std::vector<std::shared_ptr<NSDictionary>>& list) override {
        calls.push_back("presets");
        for (const auto& preset : list) {
            auto name = preset->objectForKeyAs<NSString>(kPhotoEditorCropPresetName);
            auto width = preset->objectForKeyAs<NSNumber>(kPhotoEditorCropPresetWidth);
            auto height = preset->objectForKeyAs<NSNumber>(kPhotoEditorCropPresetHeight);
            // %g drops trailing zeros, so 6.0 and 4.0 print as "6 x 4".
            presets.push_back((name ? name->string() + " " : std::string()) + NSStringWithFormat("%g x %g",
                              width ? width->doubleValue() : -1, height ? height->doubleValue() : -1));
        }
        LocalPhotoEditorComponent::setCropToolPresets(list);
    }
    void setSupportedIpadOrientations(const std::vector<int32_t>& list) override {
        calls.push_back("orientations");
        orientations = list;
        LocalPhotoEditorComponent::setSupportedIpadOrientations(list);
    }
    std::shared_ptr<PhotoEditorController> editorControllerWithImage(const std::shared_ptr<UIImage>& image) override {
        calls.push_back("editor");
        return LocalPhotoEditorComponent::editorControllerWithImage(image);
    }
};

// The configuration calls expected in order on a phone. A pad appends "orientations", and each
// editor opened appends "editor".
const std::vector<std::string> kConfiguration = {"key", "tools", "original NO", "custom YES", "presets"};

class EditorEditTest : public EditorRoadFixture {
protected:
    // Each test starts from a fresh process state: the component not yet configured.
    void SetUp() override { PhotoEditorComponent::setShared(component); }

    // Cut, lift and blend onto a background, as the road goes.
    void blend() {
        // The road to a blend: hand over the photo, nudge the selection, cut, and lift the piece
        // with Done. Then hand over a textured 640x480 background with tag 1 and blend.
        handOverPhoto();
        moveSelectionBy(10, 0);
        cut();
        ui().tap("doneButton");
        editor().addItemViewController_didFinishEnteringItem_buttonTag(
            nullptr, pictureOf(makeTexturedPicture(cv::Size(640, 480), 5)), 1);
        ui().tap("blendImageButton");
        // Later taps rely on starting from the blended step.
        ASSERT_EQ(editor().OperateState, OperateBlended);
    }
    // Taps Edit and lets the editor slide up; the editor on screen, if any.
    std::shared_ptr<PhotoEditorController> tapEdit() {
        ui().tap("EditImageButton");
        ui().advance(1);
        // Null when nothing was presented, for example when the key check refuses.
        return std::dynamic_pointer_cast<PhotoEditorController>(editor().presentedViewController());
    }
    // Leaves the editor with one of its bar buttons and lets it slide away.
    void leaveEditor(const char* button) {
        ui().tap(button);
        ui().advance(1);
        // Checks that the editor was dismissed and that the editing screen is back on top.
        EXPECT_FALSE(editor().presentedViewController());
        EXPECT_EQ(ui().topViewController(), std::static_pointer_cast<UIViewController>(session_.editor()));
    }
    std::string alertMessage() {
        auto alert = ui().topAlert();
        // Empty when no alert is showing.
        return alert ? alert->message() : "";
    }

    std::shared_ptr<RecordingPhotoEditor> component = std::make_shared<RecordingPhotoEditor>();
};

TEST_F(EditorEditTest, FinishShowsTheEditedPictureAndMakesItThePictureToShare) {
    blend();
    const std::vector<int> buttons = buttonStates(editor());
    const std::shared_ptr<UIImage> blended = editor().backimageView()->image();
    auto photoEditor = tapEdit();
    ASSERT_TRUE(photoEditor);
    // The same image object as the blend result, not a copy.
    EXPECT_EQ(photoEditor->image(), blended) << "it opens on the blend result";
    EXPECT_EQ(photoEditor->delegate(), std::dynamic_pointer_cast<PhotoEditorControllerDelegate>(session_.editor()));
    maybeScreenshot(ui(), "photo-editor-before.png");
    ui().tap("Orientation");
    ui().tap("Turn right");
    maybeScreenshot(ui(), "photo-editor-after-turn.png");
    const std::shared_ptr<UIImage> edited = photoEditor->image();
    leaveEditor("doneButton");

    EXPECT_EQ(editor().backimageView()->image(), edited);
    // cv::Size takes width first, so passing height then width expresses the swap a quarter turn
    // makes.
    EXPECT_EQ(pixelsOf(edited).size(), cv::Size(blended->size().height, blended->size().width)) << "turned";
    EXPECT_EQ(GlobalData::shareData()->shareImage(), edited);
    EXPECT_TRUE(editor().iSEdit);
    EXPECT_EQ(editor().OperateState, OperateBlended) << "the step and the buttons stay";
    EXPECT_EQ(buttonStates(editor()), buttons);
    // The component is configured before the first editor is requested.
    EXPECT_EQ(component->calls, (std::vector<std::string>{"key", "tools", "original NO", "custom YES", "presets",
                                                           "editor"}));
    // The test runs as a phone, so orientations are never set.
    EXPECT_TRUE(component->orientations.empty()) << "asked for on a pad only";
    maybeScreenshot(ui(), "editor-after-edit.png");
}

TEST_F(EditorEditTest, CancelKeepsTheViewAndMakesItsPictureThePictureToShare) {
    blend();
    const std::shared_ptr<UIImage> blended = editor().backimageView()->image();
    // Cleared so that only Cancel can put the blend back as the picture to share.
    GlobalData::shareData()->setShareImage(nullptr);
    auto photoEditor = tapEdit();
    ASSERT_TRUE(photoEditor);
    ui().tap("Enhance");
    ui().tap("Auto levels");
    leaveEditor("cancelButton");

    EXPECT_EQ(editor().backimageView()->image(), blended);
    EXPECT_EQ(GlobalData::shareData()->shareImage(), blended);
    EXPECT_FALSE(editor().iSEdit);
    EXPECT_EQ(editor().OperateState, OperateBlended);
}

TEST_F(EditorEditTest, EscapeIsTheEditorsCancel) {
    blend();
    const std::shared_ptr<UIImage> blended = editor().backimageView()->image();
    auto photoEditor = tapEdit();
    ASSERT_TRUE(photoEditor);
    ui().tap("Enhance");
    ui().tap("Auto levels");
    ui().pressEscape();
    ui().advance(1);
    EXPECT_FALSE(editor().presentedViewController());
    // Escape cancels the editor's session rather than finishing it.
    EXPECT_TRUE(photoEditor->session()->isCancelled());
    EXPECT_EQ(editor().backimageView()->image(), blended);
    EXPECT_FALSE(editor().iSEdit);
}

TEST_F(EditorEditTest, TwoEditsConfigureTheComponentOnceAndTheSecondOpensOnTheFirstResult) {
    blend();
    tapEdit();
    ui().tap("Crop");
    ui().tap("Square");
    leaveEditor("doneButton");
    const std::shared_ptr<UIImage> firstResult = editor().backimageView()->image();

    auto second = tapEdit();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->image(), firstResult);
    leaveEditor("cancelButton");
    EXPECT_EQ(GlobalData::shareData()->shareImage(), firstResult) << "the earlier finished edit";

    // Two edits give five configuration calls and then two editor requests, so the component is
    // configured only once.
    std::vector<std::string> expected = kConfiguration;
    expected.insert(expected.end(), {"editor", "editor"});
    EXPECT_EQ(component->calls, expected);
    EXPECT_EQ(component->toolOrder,
              (std::vector<std::string>{"effects", "focus", "frames", "stickers", "enhance", "orientation", "crop",
                                        "adjust", "splash", "draw", "text", "redeye", "whiten", "blemish", "meme"}));
    EXPECT_EQ(component->presets, (std::vector<std::string>{"6 x 4", "7 x 5", "Square 1 x 1"}));
    // The same value is passed as both key and secret.
    EXPECT_EQ(component->key, component->secret) << "the key serves as both";
}

TEST_F(EditorEditTest, UndoAfterAnEditTakesTheBlendBackAsAfterAPlainBlend) {
    blend();
    tapEdit();
    ui().tap("Orientation");
    ui().tap("Mirror");
    leaveEditor("doneButton");
    ui().tap("restoreButton");
    // Button index 1 of the undo alert takes the undo.
    ui().answerAlert(1);
    EXPECT_EQ(editor().OperateState, OperateBackground);
    EXPECT_FALSE(editor().backimageView()->image());
    EXPECT_FALSE(editor().imageResizableView->isHidden());
    EXPECT_EQ(buttonStates(editor()), (std::vector<int>{0, 1, 0, 0, 0, 0, 0, 0, 0, 1})) << "the undo-blend set";
}

TEST_F(EditorEditTest, RefusedWhileCuttingOrHoldingThePiece) {
    handOverPhoto();
    moveSelectionBy(10, 0);
    cut();
    // The second pass reaches the piece step by tapping Done at the start of that iteration.
    for (uint8_t state : {OperateCut, OperatePiece}) {
        SCOPED_TRACE(int(state));
        if (state == OperatePiece) ui().tap("doneButton");
        ASSERT_EQ(editor().OperateState, state);
        // The button is disabled in these steps; the refusal guards a call that comes anyway.
        editor().ImageEdit(nullptr);
        EXPECT_EQ(alertMessage(), NSLocalizedString("setting"));
        ui().answerAlert(0);
        EXPECT_FALSE(editor().presentedViewController());
    }
    // A refused edit configures nothing.
    EXPECT_TRUE(component->calls.empty());
}

TEST_F(EditorEditTest, WithoutABackgroundPictureItWarnsAndOpensNothing) {
    handOverPhoto();
    // Right after the hand-over there is no blend result, so Edit warns.
    editor().ImageEdit(nullptr);
    EXPECT_EQ(alertMessage(), NSLocalizedString("setting"));
    EXPECT_FALSE(editor().presentedViewController());
    EXPECT_TRUE(component->calls.empty()) << "nothing is configured for an editor that does not open";
}

TEST_F(EditorEditTest, ThePlaceholderKeyGivesTheOopsAlertAndOpensNothing) {
    blend();
    // User settings carrying the placeholder key, written to disk and reloaded so the next Edit
    // sees them.
    NSDictionary settings{{"PhotoEditor", std::make_shared<NSDictionary>(NSDictionary{
                                              {"APIKey", NSString::stringWithString("<YOUR_API_KEY>")}})}};
    ASSERT_TRUE(NSPropertyListSerialization::writeToFile_atomically(settings, ComponentSettings::userSettingsPath(), true));
    ComponentSettings::shared().reload();

    EXPECT_FALSE(tapEdit());
    auto alert = ui().topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Oops!");
    EXPECT_EQ(alert->message(), "You forgot to add your API key!");
    ASSERT_EQ(alert->numberOfButtons(), 1);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
    // With no delegate, answering only closes the alert.
    EXPECT_FALSE(alert->delegate());
    ui().answerAlert(0);
    EXPECT_TRUE(component->calls.empty());
    EXPECT_EQ(editor().OperateState, OperateBlended);
}

TEST_F(EditorEditTest, WithoutAKeyEntryTheEditorOpens) {
    // Resources whose Info.plist has no entry for the component, beside the real string tables.
    ScratchFolder resources;
    const std::filesystem::path shipped = NSBundle::mainBundle().resourcePath();
    // The string tables are linked in so localized text still resolves from the scratch folder.
    for (const char* table : {"en.lproj", "zh-Hans.lproj"})
        std::filesystem::create_directory_symlink(shipped / table, std::filesystem::path(resources.path()) / table);
    ASSERT_TRUE(NSPropertyListSerialization::writeToFile_atomically(
        NSDictionary{{"CFBundleDisplayName", NSString::stringWithString("Pellora")}},
        resources.path() + "/Info.plist", true));
    NSBundle::mainBundle().setResourcePath(resources.path());
    ComponentSettings::shared().reload();
    // The Info.plist written here has only a display name, so no key path for the component
    // exists.
    ASSERT_FALSE(ComponentSettings::shared().objectForKeyPath("PhotoEditor.APIKey"));

    blend();
    auto photoEditor = tapEdit();
    NSBundle::mainBundle().setResourcePath("");
    EXPECT_TRUE(photoEditor);
    EXPECT_FALSE(ui().topAlert());
    // With no entry, an empty key is passed through and the editor still opens.
    EXPECT_EQ(component->key, "");
}

TEST_F(EditorEditTest, ALargerPictureGetsTheEditsAndGoesToTheAlbumOnceTheUserIsDone) {
    blend();
    const std::shared_ptr<UIImage> shown = editor().backimageView()->image();
    const cv::Mat large = makeTexturedPicture(cv::Size(1280, 960), 9);
    // Opens the editor directly with the shown blend plus a separate 1280x960 picture for the
    // full-resolution render.
    editor().launchPhotoEditorWithImage_highResolutionImage(shown, pictureOf(large));
    ui().advance(1);
    auto photoEditor = std::dynamic_pointer_cast<PhotoEditorController>(editor().presentedViewController());
    ASSERT_TRUE(photoEditor);
    // The full-resolution session is kept in sessions while the editor is open.
    ASSERT_EQ(editor().sessions.size(), 1u);
    EXPECT_EQ(editor().sessions[0], photoEditor->session());
    ui().tap("Orientation");
    ui().tap("Turn left");
    ui().runUntilIdle();
    // runUntilIdle drains pending work, showing that nothing is saved before Done.
    EXPECT_TRUE(PhotoAlbumPicturePaths().empty()) << "nothing before the user is done";
    EXPECT_EQ(editor().sessions.size(), 1u);

    leaveEditor("doneButton");
    ui().runUntilIdle();
    EXPECT_TRUE(editor().sessions.empty()) << "the session is let go once rendered";
    const auto saved = PhotoAlbumPicturePaths();
    ASSERT_EQ(saved.size(), 1u);
    const cv::Mat album = pixelsOf(UIImage::imageWithContentsOfFile(saved[0]));
    // 1280x960 turned a quarter left is 960 wide and 1280 tall.
    EXPECT_EQ(album.size(), cv::Size(960, 1280)) << "the larger picture, turned";
    cv::Mat turned;
    cv::rotate(large, turned, cv::ROTATE_90_COUNTERCLOCKWISE);
    // Pixel-exact match with OpenCV's counter-clockwise rotation of the large picture.
    EXPECT_EQ(cv::norm(album, turned, cv::NORM_INF), 0);
    EXPECT_EQ(pixelsOf(editor().backimageView()->image()).size(), cv::Size(shown->size().height, shown->size().width))
        << "the editor shows the edited shown picture, as ever";
}

TEST_F(EditorEditTest, ACancelledEditSavesNothingAndLetsTheSessionGo) {
    blend();
    editor().launchPhotoEditorWithImage_highResolutionImage(editor().backimageView()->image(),
                                                            pictureOf(makeTexturedPicture(cv::Size(800, 600), 2)));
    ui().advance(1);
    ui().tap("Orientation");
    ui().tap("Mirror");
    leaveEditor("cancelButton");
    ui().runUntilIdle();
    // Cancelling releases the session without rendering or saving anything.
    EXPECT_TRUE(editor().sessions.empty());
    EXPECT_TRUE(PhotoAlbumPicturePaths().empty());
}

TEST_F(EditorEditTest, OnAPadTheOrientationsComeLast) {
    // Switches to a pad only around the configuration call, then back, so later code still sees a
    // phone.
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    editor().setPhotoEditorCustomizationOptions();
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPhone);
    std::vector<std::string> expected = kConfiguration;
    expected.push_back("orientations");
    EXPECT_EQ(component->calls, expected);
    // The orientation values in the order they are passed, after all other settings.
    EXPECT_EQ(component->orientations, (std::vector<int32_t>{1, 2, 4, 3}));
}

}  // namespace
