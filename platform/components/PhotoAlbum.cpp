/*
 * Saves a picture into the album folder as a new PNG file named IMG-<stamp>. Each failure goes
 * through fail, which logs a line, hands the completion the reason as an NSString and returns
 * nullopt. On success the completion hears nullptr before the path is returned.
 */
#include "platform/components/PhotoAlbum.h"

#include "platform/components/ImagePickerController.h"
#include "platform/components/Outbox.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/UIImage.h"

std::optional<std::string> UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image,
                                                          const UIImageSavedCompletion& completion) {
    auto fail = [&](const std::string& reason) -> std::optional<std::string> {
        NSLog("Photo album: the picture was not saved: %s", reason.c_str());
        if (completion) completion(image, NSString::stringWithString(reason));
        return std::nullopt;
    };
    if (!image) return fail("there is no picture");
    // An empty encoding counts as a failure, so no empty file reaches the album.
    const std::vector<uint8_t> png = UIImagePNGRepresentation(image);
    if (png.empty()) return fail("the picture cannot be encoded");
    const std::string folder = PhotoAlbumDirectory();
    if (!createDirectoryAtPath(folder)) return fail("the album folder " + folder + " cannot be made");
    std::string reason;
    // The outbox's UTC stamp is reused, so album names sort by the time of the save.
    auto path = writeFileContentsToFreshPath(folder, "IMG-" + OutboxStamp(), ".png",
                                             std::string(png.begin(), png.end()), 0644, &reason);
    // The folder is added to the reason so the log line and the completion say where the write
    // failed.
    if (!path) return fail(reason + " (in " + folder + ")");
    if (completion) completion(image, nullptr);
    return path;
}
