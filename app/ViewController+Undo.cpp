// Undo: one step back along the road, chosen by the current step, after the user confirms.
#include "app/ViewController.h"

#include "Vision/CutWorkspace.h"
#include "platform/components/UIUserResizableView.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSTypes.h"
#include "platform/ui/UIImageView.h"

void ViewController::restore(const std::shared_ptr<NSObject>& sender) {
    (void)sender;
    showRestore();
}

void ViewController::showRestore() {
    auto self = std::dynamic_pointer_cast<UIAlertViewDelegate>(selfController());
    auto alert = std::make_shared<UIAlertView>(NSLocalizedString("titlerestore"), NSLocalizedString("restorecontent"),
                                               self, NSLocalizedString("notsave"),
                                               std::vector<std::string>{NSLocalizedString("save")});
    alert->show();
}

void ViewController::alertView_clickedButtonAtIndex(const std::shared_ptr<UIAlertView>& alertView,
                                                    int32_t buttonIndex) {
    (void)alertView;
    NSString msg(NSStringWithFormat("您点击的是第%d个按钮!", buttonIndex));
    NSLog("msg:%@", &msg);
    if (buttonIndex != 1) return;

    if (userResizableViewa) userResizableViewa->setHidden(true);

    if (OperateState == OperateForeground || OperateState == OperateRectangle) {
        applyButtonSet(ButtonSet::UndoEmpty);
        if (imageView()) imageView()->setImage(nullptr);
    }
    if (OperateState == OperateCut || OperateState == OperatePiece) {
        applyButtonSet(ButtonSet::UndoCut);
        cutWorkspace.cutSourceImage = inputMat().clone();
        if (imageView()) imageView()->setImage(copyforeUIImage);
        resetCutState();
        OperateState = OperateForeground;
        if (userResizableViewa) userResizableViewa->setHidden(false);
    }
    if (OperateState == OperateBlended && !imageResizableView) {
        // The piece left with the start of a new foreground choice that the user backed out of:
        // there is nothing to place again. Take the blend back to the background picture and
        // leave the way to a new foreground open, instead of a Blend that can only refuse.
        applyButtonSet(ButtonSet::UndoBlendWithoutPiece);
        cutWorkspace.cutBackgroundImage = TemplateMat().clone();
        if (backimageView()) backimageView()->setImage(Template_UIImage());
        OperateState = OperateBackground;
    }
    if (OperateState == OperateBlended) {
        applyButtonSet(ButtonSet::UndoBlend);
        if (backimageView()) backimageView()->setImage(nullptr);
        if (imageResizableView) imageResizableView->setHidden(false);
        OperateState = OperateBackground;
    }
}
