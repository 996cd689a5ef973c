#include "main/MainStoryboard.h"

#include "app/BarCaptions.h"
#include "app/EditorScene.h"
#include "app/ImageListViewController.h"
#include "app/ImagePickerViewController.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIToolbar.h"
#include "share/ShareScene.h"

#include <string>
#include <vector>

namespace {

constexpr CGFloat kBarHeight = 44;

using Items = std::vector<std::shared_ptr<UIBarButtonItem>>;

std::shared_ptr<UIBarButtonItem> fixedSpace(CGFloat width) {
    auto space = UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFixedSpace);
    space->setWidth(width);
    return space;
}

// An item of the given width; its caption is a label the screen lays under it.
std::shared_ptr<UIBarButtonItem> barItem(CGFloat width) {
    auto item = std::make_shared<UIBarButtonItem>();
    item->setWidth(width);
    return item;
}

// Items of equal width on a fixed pitch from the left edge, so each stands over its caption.
Items onPitch(const Items& buttons, CGFloat width, CGFloat pitch) {
    Items items;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0) items.push_back(fixedSpace(pitch - width));
        items.push_back(buttons[i]);
    }
    return items;
}

template <class T>
std::shared_ptr<T> shared(UIViewController& controller) {
    return std::static_pointer_cast<T>(controller.shared_from_this());
}

// The picture-source screen: camera, album and scene items in the bottom bar under their
// captions (x 5, 135, 265), the confirm button on the right of the navigation bar.
void buildPicker(UIViewController& controller, UIView& view) {
    auto& picker = static_cast<ImagePickerViewController&>(controller);
    auto self = shared<ImagePickerViewController>(controller);
    const CGFloat H = UIScreen::mainScreen()->bounds().size.height;

    auto camera = barItem(50);
    camera->setTarget_action(self, &ImagePickerViewController::loadImageFromCamera);
    auto album = barItem(50);
    album->setTarget_action(self, &ImagePickerViewController::loadImageFromPhotoLibrary);
    auto scene = barItem(50);
    scene->setSegue(self, "list");

    auto toolbar = std::make_shared<UIToolbar>(CGRectMake(0, H - kBarHeight, 320, kBarHeight));
    toolbar->setItems(onPitch({camera, album, scene}, 50, 130));
    view.addSubview(toolbar);

    // The bar lies over the screen's own caption of this button, so the button says it itself.
    auto done = std::make_shared<UIBarButtonItem>();
    done->setTitle(isForeignMode() ? "Selected" : "选定");
    done->setTarget_action(self, &ImagePickerViewController::doneButtonAction);
    done->setEnabled(true); // album and scene picks must be confirmable
    picker.navigationItem()->setRightBarButtonItem(done);

    picker.setToolbar(toolbar);
    picker.setCameraButton(camera);
    picker.setAlbumButton(album);
    picker.setDoneButton(done);
    picker.registerOutlet("toolbar", toolbar);
    picker.registerOutlet("cameraButton", camera);
    picker.registerOutlet("albumButton", album);
    picker.registerOutlet("sceneButton", scene);
    picker.registerOutlet("doneButton", done);
}

} // namespace

std::shared_ptr<UIStoryboard> MainStoryboard() {
    auto board = std::make_shared<UIStoryboard>();
    addEditorScene(*board, "editor");
    board->addNavigationScene("root", "editor");
    board->addScene("picker", [] { return std::make_shared<ImagePickerViewController>(); }, buildPicker);
    board->addScene("list", [] { return std::make_shared<ImageListViewController>(); });
    board->addSegue("editor", kEditorForegroundSegue, "picker", UIStoryboardSegueKind::Push);
    board->addSegue("editor", kEditorBackgroundSegue, "picker", UIStoryboardSegueKind::Push);
    board->addSegue("picker", "list", "list", UIStoryboardSegueKind::Push);
    addShareScene(*board, "editor", "share");
    // No "help" segue: this build has no tutorial, and the editor's Help button only logs that.
    board->setInitialScene("root");
    return board;
}
