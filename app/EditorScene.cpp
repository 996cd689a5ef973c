#include "app/EditorScene.h"

#include "app/BarCaptions.h"
#include "app/Layout.h"
#include "app/ViewController.h"
#include "platform/foundation/NSLog.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIToolbar.h"

#include <vector>

namespace {

// Items are as wide as their captions and stand on the captions' pitch (52 points apart at the
// bottom, 89 at the top), so that each icon is centred over its caption.
constexpr CGFloat kItemWidth = 50;
constexpr CGFloat kBottomItemPitch = 52;
constexpr CGFloat kTopItemPitch = 89;

std::shared_ptr<UIBarButtonItem> makeItem(int32_t tag) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->setTag(tag);
    return item;
}

// Help and Share lead to screens a storyboard may not have (this build has neither the tutorial
// nor the share screen). Performing a segue the storyboard lacks is a fault that ends the
// program, so the tap asks first and otherwise only says on the log that the screen is missing.
void setSegueIfAvailable(UIBarButtonItem& item, const std::shared_ptr<UIViewController>& source,
                         const char* identifier, const char* missingLine) {
    std::weak_ptr<UIViewController> weakSource = source;
    item.setHandler([weakSource, identifier, missingLine](const std::shared_ptr<NSObject>& sender) {
        auto editor = weakSource.lock();
        if (!editor) return;
        auto board = editor->storyboard();
        if (board && board->hasSegue(editor->storyboardIdentifier(), identifier))
            editor->performSegueWithIdentifier_sender(identifier, sender);
        else
            NSLog("%s", missingLine);
    });
}

}  // namespace

void buildEditorSceneView(UIViewController& controller, UIView& view) {
    auto* editor = dynamic_cast<ViewController*>(&controller);
    if (!editor) return;
    auto self = std::static_pointer_cast<UIViewController>(controller.shared_from_this());
    const CGFloat H = UIScreen::mainScreen()->bounds().size.height;

    auto topbar = std::make_shared<UIToolbar>(CGRectMake(0, 0, kScreenWidth, kBarHeight));
    auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, H - kBarHeight, kScreenWidth, kBarHeight));
    view.addSubview(topbar);
    view.addSubview(toolbar);
    editor->setTopbar(topbar);
    editor->setToolbar(toolbar);
    editor->registerOutlet("topbar", topbar);
    editor->registerOutlet("toolbar", toolbar);

    // On a pad the editor makes no image views of its own; the scene gives them the phone's
    // frames so that a pad shows the same screen.
    if (UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiomPad) {
        auto backimageView = std::make_shared<UIImageView>(workAreaFrame(H));
        auto imageView = std::make_shared<UIImageView>(workAreaFrame(H));
        view.addSubview(backimageView);
        view.addSubview(imageView);
        editor->setBackimageView(backimageView);
        editor->setImageView(imageView);
    }

    // Bottom bar, in the order of its captions.
    auto imageOne = makeItem(0);
    auto cutImage = makeItem(0);
    auto setting = makeItem(0);
    auto imageTwo = makeItem(1);
    auto blendImage = makeItem(0);
    auto editImage = makeItem(0);
    imageOne->setSegue(self, kEditorForegroundSegue);
    cutImage->setTarget_action(editor, &ViewController::graphcut);
    setting->setTarget_action(editor, &ViewController::PopView);
    imageTwo->setSegue(self, kEditorBackgroundSegue);
    blendImage->setTarget_action(editor, &ViewController::blend);
    editImage->setTarget_action(editor, &ViewController::ImageEdit);
    toolbar->setItems(barItemsOnPitch({imageOne, cutImage, setting, imageTwo, blendImage, editImage}, kItemWidth,
                                      kBottomItemPitch));

    // Top bar.
    auto done = makeItem(0);
    auto restore = makeItem(0);
    auto help = makeItem(0);
    auto share = makeItem(0);
    done->setTarget_action(editor, &ViewController::Done);
    restore->setTarget_action(editor, &ViewController::restore);
    setSegueIfAvailable(*help, self, kEditorHelpSegue, "Help: the tutorial is not available in this build");
    setSegueIfAvailable(*share, self, kEditorShareSegue, "Share: the share screen is not available in this build");
    topbar->setItems(barItemsOnPitch({done, restore, help, share}, kItemWidth, kTopItemPitch));

    editor->setImageOneButton(imageOne);
    editor->setCutImageButton(cutImage);
    editor->setSettingButton(setting);
    editor->setImageTwoButton(imageTwo);
    editor->setBlendImageButton(blendImage);
    editor->setEditImageButton(editImage);
    editor->setDoneButton(done);
    editor->setRestoreButton(restore);
    editor->setHelpButton(help);
    editor->setShareButton(share);
    const std::vector<std::pair<const char*, std::shared_ptr<UIBarButtonItem>>> outlets = {
        {"imageOneButton", imageOne}, {"cutImageButton", cutImage}, {"settingButton", setting},
        {"imageTwoButton", imageTwo}, {"blendImageButton", blendImage}, {"EditImageButton", editImage},
        {"doneButton", done},         {"restoreButton", restore},   {"helpButton", help},
        {"shareButton", share}};
    for (const auto& [name, item] : outlets) {
        editor->registerOutlet(name, item);
        setBarIcon(*item, name);
    }
}

void addEditorScene(UIStoryboard& board, const std::string& identifier) {
    board.addScene(identifier, [] { return std::make_shared<ViewController>(); }, buildEditorSceneView);
}
