#pragma once
// Saving a picture to the photo album (the album folder, see ImagePickerController.h).
//
// Each save writes a new PNG file under a fresh name (IMG-<stamp>.png, then -2, -3... within one
// millisecond), atomically: a temporary file in the album folder, renamed once whole. Nothing in
// the album is ever replaced, and the newest save is listed first. Main thread or any other.
#include "platform/foundation/NSTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class UIImage;

// The completion, when given, hears the picture and nullptr, or an NSString saying why it failed.
using UIImageSavedCompletion = std::function<void(const std::shared_ptr<UIImage>& image, const NSObjectPtr& error)>;

// Writes the picture into the album. The new file's path, or nullopt (with one log line) when
// there is no picture or it cannot be written.
std::optional<std::string> UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image,
                                                          const UIImageSavedCompletion& completion = nullptr);
