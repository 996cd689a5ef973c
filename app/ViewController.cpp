/*
 * The editor's screen setup, picture hand-over, button states and alerts. viewDidLoad builds the
 * image views, magnifier, bar captions and the hidden selection rectangle, then applies the
 * Initial button set. prepareForSegue_sender hands the picture-source screen the editor as
 * delegate plus the sender's tag. The source's answer loads the picture into the matching matrix
 * and view, resets the shared cutWorkspace's models and brushes, and applies that step's button
 * set. Every step-dependent enable goes through applyButtonSet's table, and every one-button alert
 * goes through showEditorAlert, whose taps reach alertView_clickedButtonAtIndex.
 */
#include "app/ViewController.h"

#include "app/BarCaptions.h"
#include "app/GlobalData.h"
#include "app/ImagePickerViewController.h"
#include "Vision/CutWorkspace.h"
#include "Vision/UIImageCVMatConverter.h"
#include "platform/components/UIPagedIntroView.h"
#include "platform/components/UIUserResizableView.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/CALayer.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationController.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIStoryboard.h"
#include "platform/ui/UIToolbar.h"

#include <array>
#include <vector>

namespace {

// English captions in foreign mode, Chinese otherwise; blanks are part of the captions.
constexpr std::array<const char*, 6> kBottomCaptionsEnglish = {"  Front Pic", "Cut out", " Inpainting",
                                                               "  Back Pic",  "     Blend", " Edit"};
constexpr std::array<const char*, 6> kBottomCaptionsChinese = {"  前景图", "  抠图", "      修复",
                                                               "      背景图", "  融合", "  编辑"};
// Four top captions, indexed by the English array's size in viewDidLoad, so both arrays must keep
// the same length.
constexpr std::array<const char*, 4> kTopCaptionsEnglish = {"Done", "Redo", "Help", " Share"};
constexpr std::array<const char*, 4> kTopCaptionsChinese = {"确定", "上一步", "   帮助", "  分享"};

// Main screen height in points; viewDidLoad reads it once for the work-area frames, the draw
// view's height and the bottom caption row.
CGFloat screenHeight() { return UIScreen::mainScreen()->bounds().size.height; }

// One row of the button-set table: 1 enabled, 0 disabled, -1 left as it is. Columns in the
// order the enabled flags are sent.
struct ButtonSetRow {
    // int8_t so that -1 can mean leave the button alone; the field order matches the order
    // applyButtonSet sends them.
    int8_t imageOne, imageTwo, cutImage, blendImage, setting, share, editImage, done, restore;
};

// StrokeRule is -1 everywhere except cutImage, so it only turns Cut on and every other button
// keeps the state the previous set gave it; Background and UndoCut likewise keep the restore
// button's state.
constexpr ButtonSetRow buttonSetRow(ButtonSet set) {
    switch (set) {
    case ButtonSet::Initial:    return {1, 0, 0, 0, 0, 0, 0, 0, 0};
    case ButtonSet::Foreground: return {0, 0, 1, 0, 0, 0, 0, 0, 1};
    case ButtonSet::Cut:        return {0, 0, 0, 0, 1, 0, 0, 1, 1};
    case ButtonSet::StrokeRule: return {-1, -1, 1, -1, -1, -1, -1, -1, -1};
    case ButtonSet::Piece:      return {0, 1, 0, 0, 0, 0, 0, 0, 0};
    case ButtonSet::Background: return {0, 1, 0, 1, 0, 0, 0, 0, -1};
    case ButtonSet::Blend:      return {1, 0, 0, 0, 0, 1, 1, 0, 1};
    case ButtonSet::UndoEmpty:  return {1, 0, 0, 0, 0, 0, 0, 0, 1};
    case ButtonSet::UndoCut:    return {0, 0, 1, 0, 0, 0, 0, 0, -1};
    case ButtonSet::UndoBlend:  return {0, 1, 0, 0, 0, 0, 0, 0, 0};
    case ButtonSet::UndoBlendWithoutPiece: return {1, 0, 0, 0, 0, 0, 0, 0, 0};
    }
    // Reached only for a value outside the enumerators, such as a cast integer; all -1, so nothing
    // changes.
    return {-1, -1, -1, -1, -1, -1, -1, -1, -1};
}

void sendEnabled(const std::shared_ptr<UIBarButtonItem>& button, int8_t flag) {
    // An expired or unconnected weak outlet and a flag of -1 both skip the call; 1 enables, 0
    // disables.
    if (button && flag >= 0) button->setEnabled(flag == 1);
}

}  // namespace

ViewController::ViewController() = default;
ViewController::~ViewController() = default;

// ---- Screen lifecycle ----

void ViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    iSEdit = false;
    PhotoEditorComponent::shared()->beginLoadingResources();

    // Example: with H = 480 the bottom captions sit at y 470 and the draw view is 480 points tall
    // below the top bar.
    const CGFloat H = screenHeight();
    std::shared_ptr<UIView> root = view();
    root->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("bg_home@2x.jpg")));

    // On a pad the storyboard supplies both image views.
    if (UI_USER_INTERFACE_IDIOM() != UIUserInterfaceIdiomPad) {
        setImageView(std::make_shared<UIImageView>(workAreaFrame(H)));
        setBackimageView(std::make_shared<UIImageView>(workAreaFrame(H)));
        // The background view is added first, so the foreground view stacks above it.
        root->addSubview(backimageView());
        root->addSubview(imageView());
    }
    // Added after both image views so that stroke dots lie over the picture.
    setDrawView(std::make_shared<UIImageView>(CGRectMake(0, kBarHeight, kScreenWidth, H)));
    root->addSubview(drawView());
    if (imageView()) imageView()->setAutoresizingMask(UIViewAutoresizingNone);

    auto barBackground = UIImage::imageNamed("help04@2x.jpg");
    // Both bars get the same background picture, each set for the bottom toolbar position.
    if (toolbar()) toolbar()->setBackgroundImage_forToolbarPosition_barMetrics(barBackground, UIToolbarPositionBottom,
                                                                               UIBarMetricsDefault);
    if (topbar()) topbar()->setBackgroundImage_forToolbarPosition_barMetrics(barBackground, UIToolbarPositionBottom,
                                                                             UIBarMetricsDefault);

    // The magnifier's mask; it joins a view only when the magnifier shows.
    maskview = CALayer::layer();
    // If mask.png does not load, the layer stays without contents but still gets its frame.
    if (auto maskPicture = UIImage::imageNamed("mask.png")) maskview->setContents(maskPicture->CGImage());
    // 70 x 70 matches the magnifier view and the magnifier's picture size.
    maskview->setFrame(CGRectMake(0, 0, 70, 70));

    setThumImageView(std::make_shared<UIImageView>(CGRectMake(125, 0, 70, 70)));
    root->addSubview(thumImageView());
    // This only raises it over views added so far; the captions and selection rectangle added
    // later still stack above it.
    root->bringSubviewToFront(thumImageView());

    OperateState = OperateForeground;
    iSclickPopView = false;
    // The editor starts with no brush chosen and no strokes recorded.
    cutWorkspace.clearBrushes();

    if (auto button = imageOneButton())
        button->setBackButtonBackgroundImage_forState_barMetrics(UIImage::imageNamed("btn_backgrounds.png"),
                                                                 UIControlStateNormal, UIBarMetricsDefault);

    const bool foreign = isForeignMode();
    // Bottom captions are 50 x 10 at x = 52 * i; i = 5 gives x 260. Top captions are 50 x 9 at x =
    // 89 * i, y 33; i = 3 gives x 267.
    for (size_t i = 0; i < kBottomCaptionsEnglish.size(); ++i)
        root->addSubview(barCaption(CGRectMake(52.0 * i, H - 10, 50, 10),
                                    foreign ? kBottomCaptionsEnglish[i] : kBottomCaptionsChinese[i]));
    for (size_t i = 0; i < kTopCaptionsEnglish.size(); ++i)
        root->addSubview(
            barCaption(CGRectMake(89.0 * i, 33, 50, 9), foreign ? kTopCaptionsEnglish[i] : kTopCaptionsChinese[i]));

    // Only the first picture button is enabled; the rest are off.
    applyButtonSet(ButtonSet::Initial);

    // The selection rectangle; the foreground hand-over gives it its real frame and shows it.
    userResizableViewa = std::make_shared<UIUserResizableView>(CGRectMake(50, 50, 200, 150));
    auto selection = std::make_shared<UIView>(CGRectMake(50, 50, 200, 150));
    selection->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("photo_cropper_rect@2x.png")));
    userResizableViewa->setContentView(selection);
    // The editor receives the rectangle's begin and end editing callbacks.
    userResizableViewa->setDelegate(std::dynamic_pointer_cast<UIUserResizableViewDelegate>(selfController()));
    userResizableViewa->showEditingHandles();
    // Both tracking fields start on the selection, so the first edit callback already has a view
    // to compare against.
    currentlyEditingView = userResizableViewa;
    lastEditedView = userResizableViewa;
    root->addSubview(userResizableViewa);
    userResizableViewa->setHidden(true);

    // Names for drivers and scripts.
    registerOutlet("imageView", imageView());
    registerOutlet("backimageView", backimageView());
    registerOutlet("drawView", drawView());
    registerOutlet("thumImageView", thumImageView());
    registerOutlet("userResizableViewa", userResizableViewa);
}

void ViewController::viewDidUnload() {
    // The magnifier is taken out of the view tree before its reference drops; the other views and
    // outlets are only released.
    if (thumImageView()) thumImageView()->removeFromSuperview();
    setThumImageView(nullptr);
    setImageView(nullptr);
    setImageOneButton(nullptr);
    setImageTwoButton(nullptr);
    setDrawView(nullptr);
    setBlendImageButton(nullptr);
    setToolbar(nullptr);
    setEditing(false);
    setTabBarItem(nullptr);
    UIViewController::viewDidUnload();
}

void ViewController::didReceiveMemoryWarning() { UIViewController::didReceiveMemoryWarning(); }

bool ViewController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation interfaceOrientation) {
    (void)interfaceOrientation;
    // Every orientation is accepted.
    return true;
}

void ViewController::viewWillAppear(bool animated) {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden_animated(true, animated);
    // The intro shows on each appearance for as long as firstLauncha is true; only introDidFinish
    // writes it false.
    if (NSUserDefaults::standardUserDefaults()->boolForKey("firstLauncha")) showIntroWithCrossDissolve();
    UIViewController::viewWillAppear(animated);
}

void ViewController::viewWillDisappear(bool animated) {
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden_animated(false, animated);
    UIViewController::viewWillDisappear(animated);
}

// ---- First-launch intro ----

void ViewController::showIntroWithCrossDissolve() {
    const bool foreign = isForeignMode();
    // Both page-name arrays have five entries; the loop runs over kPages and picks from either
    // array by the same index.
    static constexpr std::array<const char*, 5> kForeignPages = {"111", "222", "333", "444", "555"};
    static constexpr std::array<const char*, 5> kPages = {"1", "2", "3", "4", "5"};
    std::vector<std::shared_ptr<UIPagedIntroPage>> pages;
    for (size_t i = 0; i < kPages.size(); ++i) {
        auto page = UIPagedIntroPage::page();
        page->setBgImage(UIImage::imageNamed(foreign ? kForeignPages[i] : kPages[i]));
        pages.push_back(std::move(page));
    }
    std::shared_ptr<UIView> root = view();
    auto intro = std::make_shared<UIPagedIntroView>(root->bounds(), std::move(pages));
    intro->setDelegate(std::dynamic_pointer_cast<UIPagedIntroViewDelegate>(selfController()));
    registerOutlet("skipButton", intro->skipButton()); // for scripts, whatever the language of its caption
    // The intro view removes itself when the user is done; the editor keeps no reference.
    intro->showInView_animateDuration(root, foreign ? 0.3 : 0);
}

void ViewController::introDidFinish() {
    NSLog("Intro callback");
    auto defaults = NSUserDefaults::standardUserDefaults();
    // synchronize writes the flag at once, so the next viewWillAppear skips the intro.
    defaults->setBool_forKey(false, "firstLauncha");
    defaults->synchronize();
}

// ---- Work area ----

CGRect ViewController::adoptRectForImage(const std::shared_ptr<UIImage>& image) {
    return fitPictureInWorkArea(image);
}

// ---- Workflow ----

void ViewController::applyButtonSet(ButtonSet set) {
    // Each of the nine table columns reaches exactly one button. The help button has no column, so
    // no button set ever changes it.
    const ButtonSetRow row = buttonSetRow(set);
    sendEnabled(imageOneButton(), row.imageOne);
    sendEnabled(imageTwoButton(), row.imageTwo);
    sendEnabled(cutImageButton(), row.cutImage);
    sendEnabled(blendImageButton(), row.blendImage);
    sendEnabled(settingButton(), row.setting);
    sendEnabled(shareButton(), row.share);
    sendEnabled(EditImageButton(), row.editImage);
    sendEnabled(doneButton(), row.done);
    sendEnabled(restoreButton(), row.restore);
}

// ---- Alerts ----

void ViewController::showEditorAlert(const char* messageKey) {
    std::string title = NSLocalizedString("Title");
    std::string message = NSLocalizedString(messageKey);
    std::string button = NSLocalizedString("buttonTitle");
    // The editor is the delegate, so the single button reports index 0 to
    // alertView_clickedButtonAtIndex, which returns early for any index other than 1.
    auto self = std::dynamic_pointer_cast<UIAlertViewDelegate>(selfController());
    auto alert = std::make_shared<UIAlertView>(std::move(title), std::move(message), self, std::move(button),
                                               std::vector<std::string>{});
    alert->show();
}

void ViewController::showWarningROI() { showEditorAlert("messageROI"); }
void ViewController::showWarningCut() { showEditorAlert("messageCut"); }
void ViewController::showWarningDone() { showEditorAlert("messagedone"); }
void ViewController::showWarningchoiceback() { showEditorAlert("choicebackground"); }
void ViewController::showWarningshezhi() { showEditorAlert("setting"); }
void ViewController::showButtonForbid() { showEditorAlert("setting"); }
void ViewController::showWarningchoicefront() { showEditorAlert("choicefrontground"); }
void ViewController::showFaceforbid() { showEditorAlert("noface"); }
void ViewController::showchangepicture() { showEditorAlert("rechoice"); }
void ViewController::showFaceback() { showEditorAlert("backface"); }
void ViewController::showFacefront() { showEditorAlert("frontface"); }

// ---- Pictures in ----

void ViewController::addItemViewController_didFinishEnteringItem_buttonTag(
    const std::shared_ptr<ImagePickerViewController>& controller, const std::shared_ptr<UIImage>& item,
    int32_t buttonTag) {
    (void)controller;
    // A null picture returns before any state is touched.
    if (!item) return;

    // These resets run for every tag, before the branch.
    iSclickPopView = false;
    if (drawView()) drawView()->setImage(nullptr);
    isResize = 0;

    if (buttonTag == 0) {
        if (userResizableViewa) userResizableViewa->setHidden(false);
        OperateState = OperateForeground;
        // setInputMat shares pixels with the converted matrix. cutSourceImage gets its own clone,
        // so cutting never writes into inputMat, and undo clones from it again.
        setInputMat(UIImageCVMatConverter::cvMatFromUIImage(item));
        cutWorkspace.cutSourceImage = inputMat().clone();
        // A fresh label mask for this picture's size.
        cutWorkspace.mask = cv::Mat(inputMat().rows, inputMat().cols, CV_8UC1);
        resetCutState();
        const CGRect iv = adoptRectForImage(item);
        if (imageView()) imageView()->setFrame(iv);
        // The selection covers the middle half of the shown picture.
        if (userResizableViewa)
            userResizableViewa->setFrame(CGRectMake(iv.origin.x + iv.size.width * 0.25, iv.origin.y + iv.size.height * 0.25,
                                                    iv.size.width * 0.5, iv.size.height * 0.5));
        // A new picture object over the same bitmap, scale and orientation; undo of a cut puts it
        // back in the image view.
        copyforeUIImage = std::make_shared<UIImage>(item->CGImage(), item->scale(), item->imageOrientation());
        if (imageView()) {
            imageView()->setImage(item);
            imageView()->setHidden(false);
        }
        if (backimageView()) {
            backimageView()->setImage(nullptr);
            backimageView()->setHidden(true);
        }
        // Only Cut and restore are enabled at this point.
        applyButtonSet(ButtonSet::Foreground);
    } else if (buttonTag == 1) {
        if (backimageView()) backimageView()->setHidden(false);
        // The background view is shown and the foreground view hidden, so only the new picture is
        // visible.
        if (imageView()) imageView()->setHidden(true);
        setTemplateMat(UIImageCVMatConverter::cvMatFromUIImage(item));
        setTemplate_UIImage(item);
        if (backimageView()) {
            backimageView()->setFrame(adoptRectForImage(item));
            backimageView()->setImage(item);
        }
        // Only OperatePiece advances; any other state is kept, so a second background picked in
        // OperateBackground stays there.
        if (OperateState == OperatePiece) OperateState = OperateBackground;
        applyButtonSet(ButtonSet::Background);
    }

    // This also runs after a foreground hand-over; with no background yet, TemplateMat is empty,
    // and so is this clone.
    cutWorkspace.cutBackgroundImage = TemplateMat().clone();
    GlobalData::shareData()->setISCut(true);
    // The colour models and brushes are dropped so that the next Cut builds fresh models for the
    // new pictures.
    cutWorkspace.backgroundColorModel.release();
    cutWorkspace.foregroundColorModel.release();
    cutWorkspace.clearBrushes();
}

void ViewController::prepareForSegue_sender(const std::shared_ptr<UIStoryboardSegue>& segue,
                                            const std::shared_ptr<NSObject>& sender) {
    const std::string& identifier = segue->identifier();
    // For "photo", once a background is loaded and a piece overlay exists, the overlay is removed.
    // Undo in OperateBlended then finds imageResizableView null and takes the
    // UndoBlendWithoutPiece branch.
    if (identifier == "photo" && !cutWorkspace.cutBackgroundImage.empty() && imageResizableView) {
        // The piece of the finished blend goes; the next Done makes a fresh one.
        imageResizableView->removeFromSuperview();
        imageResizableView = nullptr;
    }
    // True only for "photo"; every other identifier, including segues other than the two picker
    // ones, sets it false.
    GlobalData::shareData()->setISBackorFore(identifier == "photo");
    if (identifier == "photo" || identifier == "photo2") {
        auto picker = std::dynamic_pointer_cast<ImagePickerViewController>(segue->destinationViewController());
        if (picker) {
            picker->setDelegate(std::dynamic_pointer_cast<ImagePickerViewControllerDelegate>(selfController()));
            int32_t tag = 0;
            // A bar item is tried first, then a view; any other sender, or none, leaves the tag at
            // 0.
            if (auto item = std::dynamic_pointer_cast<UIBarItem>(sender)) tag = item->tag();
            else if (auto control = std::dynamic_pointer_cast<UIView>(sender)) tag = control->tag();
            picker->setSelectedButton(tag);
        }
    }
}
