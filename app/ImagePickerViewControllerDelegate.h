#pragma once
// How the picture-source screen reports the chosen picture back to whoever opened it.
#include "platform/foundation/NSObject.h"

#include <cstdint>
#include <memory>

class UIImage;
class ImagePickerViewController;

class ImagePickerViewControllerDelegate {
public:
    virtual ~ImagePickerViewControllerDelegate() = default;
    // picture is nullptr when nothing was chosen; buttonTag is the tag of the button that opened
    // the screen (0 foreground, 1 background).
    virtual void addItemViewController_didFinishEnteringItem_buttonTag(
        const std::shared_ptr<ImagePickerViewController>& controller, const std::shared_ptr<UIImage>& item,
        int32_t buttonTag) = 0;
};
