/*
 * Implements the photo editor: it converts a UIImage to an upright R, G, B OpenCV matrix and back,
 * and builds the screen of bars and option buttons around the picture. A tool button calls
 * chooseTool, which fills the option strip with buttons; each button builds a PhotoEdit and hands
 * it to applyEdit, which redraws image_ from its pixels and records the edit in the session. Done
 * or Cancel closes the session once. Closing runs the queued renders of any contexts, each on a
 * later pass of the loop. A render replays the recorded edits on the context's picture, or gives
 * nullptr when the session was cancelled or has gone.
 */
#include "platform/components/PhotoEditor.h"

#include "platform/components/UIUserResizableView.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/CGContext.h"
#include "platform/graphics/UIColor.h"
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIGraphics.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIToolbar.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The height of each of the top and bottom bars; the picture view gets what is left after the two
// bars and the option strip.
constexpr CGFloat kBarHeight = 44;
constexpr CGFloat kStripHeight = 44;

// The tools this editor implements, in its own order, with their captions (key, English text).
struct ToolInfo {
    const char* name;
    const char* captionKey;
    const char* caption;
};
// This order is the default tool order. Since shownTools keeps only names found here, toolInfo
// never returns nullptr for a shown tool.
constexpr ToolInfo kTools[] = {{kPhotoEditorToolEnhance, "PhotoEditorEnhance", "Enhance"},
                               {kPhotoEditorToolOrientation, "PhotoEditorOrientation", "Orientation"},
                               {kPhotoEditorToolCrop, "PhotoEditorCrop", "Crop"},
                               {kPhotoEditorToolAdjust, "PhotoEditorAdjust", "Adjust"}};

// Linear search by name; nullptr for any name not in kTools.
const ToolInfo* toolInfo(const std::string& name) {
    for (const auto& tool : kTools)
        if (name == tool.name) return &tool;
    return nullptr;
}

// Brightness and contrast steps of the adjust tool.
constexpr double kBrightnessStep = 20;
// Less contrast uses the reciprocal (1 / 1.2 ≈ 0.833), so one step up and one step down give a
// factor of 1 again.
constexpr double kContrastStep = 1.2;

// Used as the title of a preset without a name: %g gives "4:3" for 4, 3 and "1.5:1" for 1.5, 1.
std::string proportionTitle(double width, double height) {
    return NSStringWithFormat("%g:%g", width, height);
}

// The size in pixels of the picture drawn upright.
cv::Size uprightPixelSize(const UIImage& image) {
    // UIImage reports its size in points with its orientation already applied; times the scale and
    // rounded, 320 by 480 points at scale 2 gives 640 by 960 pixels.
    const CGSize points = image.size();
    return {static_cast<int>(std::lround(points.width * image.scale())),
            static_cast<int>(std::lround(points.height * image.scale()))};
}

}  // namespace

// ---- Pixels ----

cv::Mat PhotoEditorPixelsOfImage(const std::shared_ptr<UIImage>& image) {
    // An empty matrix means "no pixels", and every caller stops on it.
    if (!image || !image->CGImage()) return cv::Mat();
    std::shared_ptr<UIImage> upright = image;
    const auto [cols, rows] = uprightPixelSize(*image);
    if (cols <= 0 || rows <= 0) return cv::Mat();
    // drawInRect applies the orientation. The result is opaque, at scale 1 and exactly cols by
    // rows, so the second drawing below needs no turn.
    if (image->imageOrientation() != UIImageOrientationUp) {
        // A turned picture is redrawn upright first, pixel for pixel.
        UIGraphicsBeginImageContextWithOptions(CGSizeMake(cols, rows), true, 1);
        image->drawInRect(CGRectMake(0, 0, cols, rows));
        upright = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        if (!upright) return cv::Mat();
    }
    // The bitmap context draws straight into rgbx's buffer, using its row stride. With alpha "none
    // skip last", the fourth byte of each pixel is padding.
    cv::Mat rgbx = cv::Mat::zeros(rows, cols, CV_8UC4);
    CGContextRef context = CGBitmapContextCreate(rgbx.data, static_cast<size_t>(cols), static_cast<size_t>(rows), 8,
                                                 rgbx.step[0], CGColorSpaceCreateDeviceRGB(),
                                                 kCGImageAlphaNoneSkipLast | kCGBitmapByteOrderDefault);
    if (!context) return cv::Mat();
    CGContextDrawImage(context, CGRectMake(0, 0, cols, rows), upright->CGImage());
    // The context only borrows rgbx's memory; it is released before the pixels are read out.
    context.reset();
    cv::Mat rgb;
    // Drops the padding byte; the first three channels keep their R, G, B order.
    cv::cvtColor(rgbx, rgb, cv::COLOR_RGBA2RGB);
    return rgb;
}

std::shared_ptr<UIImage> PhotoEditorImageOfPixels(const cv::Mat& rgb, double scale) {
    // Only 8-bit three-channel matrices are accepted; anything else gives nullptr.
    if (rgb.empty() || rgb.type() != CV_8UC3) return nullptr;
    // The rows are copied into a packed buffer because a matrix row can be longer than its pixels
    // (a crop is a view with the parent's stride). For example, 100 columns give 300 bytes per
    // row.
    const size_t rowBytes = static_cast<size_t>(rgb.cols) * 3;
    std::vector<uint8_t> bytes(rowBytes * static_cast<size_t>(rgb.rows));
    for (int y = 0; y < rgb.rows; ++y) std::memcpy(bytes.data() + y * rowBytes, rgb.ptr(y), rowBytes);
    CGImageRef bitmap = CGImageCreate(static_cast<size_t>(rgb.cols), static_cast<size_t>(rgb.rows), 8, 24, rowBytes,
                                      CGColorSpaceCreateDeviceRGB(), kCGImageAlphaNone | kCGBitmapByteOrderDefault,
                                      std::move(bytes));
    // With the source scale, 640 pixels at scale 2 show as 320 points.
    return UIImage::imageWithCGImage_scale_orientation(bitmap, scale, UIImageOrientationUp);
}

namespace {

// The edits replayed on a picture; nullptr when it has no pixels.
std::shared_ptr<UIImage> renderEdits(const std::shared_ptr<UIImage>& image, const std::vector<PhotoEdit>& edits) {
    // Edits are applied in the order they were recorded. Crops are stored as fractions, so they
    // cut the same share of a larger copy.
    cv::Mat pixels = PhotoEditorPixelsOfImage(image);
    if (pixels.empty()) return nullptr;
    for (const auto& edit : edits) pixels = applyPhotoEdit(pixels, edit);
    return PhotoEditorImageOfPixels(pixels, image->scale());
}

}  // namespace

// ---- Session and rendering context ----

PhotoEditorSession::~PhotoEditorSession() {
    // Tasks still queued when an open session is destroyed run here. A context's render then finds
    // the session gone and gives nullptr.
    for (auto& task : whenClosed_) task();
}

void PhotoEditorSession::whenClosed(std::function<void()> task) {
    // While the session is open, the task waits; once it is closed, the task runs at once.
    if (state_ == State::Open) whenClosed_.push_back(std::move(task));
    else task();
}

void PhotoEditorSession::close(State state) {
    // Only the first close counts: a later finish or cancel leaves the state as it is.
    if (state_ != State::Open) return;
    state_ = state;
    // The tasks are moved out before any runs. The state has already changed, so a task that calls
    // whenClosed runs its new task directly and does not add to this list.
    auto tasks = std::move(whenClosed_);
    whenClosed_.clear();
    for (auto& task : tasks) task();
}

std::shared_ptr<PhotoEditorContext> PhotoEditorSession::createContextWithImage(const std::shared_ptr<UIImage>& image) {
    // The context keeps only a weak reference, so it does not keep the session alive.
    return std::make_shared<PhotoEditorContext>(
        std::static_pointer_cast<PhotoEditorSession>(shared_from_this()), image);
}

void PhotoEditorContext::render(std::function<void(std::shared_ptr<UIImage>)> completion) {
    // A second call returns here, so its completion is never called. hasRendered is true from the
    // first call on, before any result exists.
    if (started_) return;
    started_ = true;
    // The captured self keeps the context alive until the completion has run.
    auto self = std::static_pointer_cast<PhotoEditorContext>(shared_from_this());
    // The rendering itself runs on a later pass of the loop, never inside the caller.
    auto renderSoon = [self, completion = std::move(completion)] {
        // A delay of zero still moves the rendering to a later pass of the loop.
        dispatch_after(0, [self, completion] {
            auto session = self->session_.lock();
            std::shared_ptr<UIImage> result;
            if (!session) NSLog("PhotoEditor: the editing session went before its rendering; nothing rendered");
            else if (!session->isCancelled()) result = renderEdits(self->image_, session->edits());
            if (completion) completion(result);
        });
    };
    // While the session lives, rendering waits for it to close. Without a session, rendering is
    // scheduled now and yields nullptr.
    if (auto session = session_.lock()) session->whenClosed(std::move(renderSoon));
    else renderSoon();
}

// ---- The component ----

void LocalPhotoEditorComponent::setAPIKey_secret(const std::string& key, const std::string& secret) {
    // The local editor needs no key; it is kept as a real component would keep it.
    key_ = key;
    secret_ = secret;
}

void LocalPhotoEditorComponent::setCropToolPresets(const std::vector<std::shared_ptr<NSDictionary>>& presets) {
    // Each call replaces every earlier preset.
    settings_.cropPresets.clear();
    for (const auto& preset : presets) {
        auto width = preset ? preset->objectForKeyAs<NSNumber>(kPhotoEditorCropPresetWidth) : nullptr;
        auto height = preset ? preset->objectForKeyAs<NSNumber>(kPhotoEditorCropPresetHeight) : nullptr;
        // A missing key counts as 0, and NaN fails w > 0, so both are left out. For example,
        // {width 4, height 3} with no name becomes "4:3".
        const double w = width ? width->doubleValue() : 0, h = height ? height->doubleValue() : 0;
        if (!(w > 0 && h > 0 && std::isfinite(w) && std::isfinite(h))) {
            NSLog("PhotoEditor: a crop preset without positive width and height is left out");
            continue;
        }
        // preset is not null here: a null preset gave w = 0 and was skipped above.
        auto name = preset->objectForKeyAs<NSString>(kPhotoEditorCropPresetName);
        settings_.cropPresets.push_back({name ? name->string() : proportionTitle(w, h), w, h});
    }
}

void LocalPhotoEditorComponent::beginLoadingResources() {
    // The local editor draws its controls from fonts and colours; there is nothing to load ahead.
}

std::shared_ptr<PhotoEditorController> LocalPhotoEditorComponent::editorControllerWithImage(
    const std::shared_ptr<UIImage>& image) {
    // The settings are copied into the editor, so later setter calls change only editors made
    // afterwards.
    return std::make_shared<PhotoEditorController>(image, settings_);
}

// ---- The editor ----

PhotoEditorController::PhotoEditorController(std::shared_ptr<UIImage> image, PhotoEditorSettings settings)
    : image_(std::move(image)), settings_(std::move(settings)) {
    // Kept for the "Original" crop. A null image leaves it at zero by zero.
    if (image_) originalSize_ = image_->size();
}

// After done, the session is Finished already, and this cancel is ignored.
PhotoEditorController::~PhotoEditorController() { session_->cancel(); }

std::vector<std::string> PhotoEditorController::shownTools() const {
    std::vector<std::string> tools;
    if (settings_.toolOrder.empty()) {
        for (const auto& tool : kTools) tools.emplace_back(tool.name);
        return tools;
    }
    // Unknown names are dropped, and a repeated name stays at its first place. For example,
    // {"crop", "blur", "crop", "enhance"} gives {"crop", "enhance"}; an order of unknown names
    // only gives no tools.
    for (const auto& name : settings_.toolOrder)
        if (toolInfo(name) && std::find(tools.begin(), tools.end(), name) == tools.end()) tools.push_back(name);
    return tools;
}

std::vector<PhotoEditorCropOption> PhotoEditorController::cropOptions() const {
    std::vector<PhotoEditorCropOption> options;
    // Width and height of 0, 0 stand for the picture's own proportions; this option comes before
    // the presets.
    if (settings_.cropOriginalEnabled) options.push_back({localizedText("PhotoEditorOriginal", "Original"), 0, 0});
    for (const auto& preset : settings_.cropPresets) options.push_back(preset);
    return options;
}

void PhotoEditorController::viewDidLoad() {
    UIViewController::viewDidLoad();
    auto root = view();
    const CGSize size = root->bounds().size;
    root->setBackgroundColor(UIColor::colorWithWhite_alpha(0.12, 1));
    // The handlers hold the editor weakly, so the buttons do not keep it alive.
    std::weak_ptr<PhotoEditorController> weak = self();

    auto topBar = std::make_shared<UIToolbar>(CGRectMake(0, 0, size.width, kBarHeight));
    auto cancelItem = UIBarButtonItem::itemWithTitle(localizedText("ComponentCancel", "Cancel"));
    cancelItem->setHandler([weak](const auto&) {
        if (auto editor = weak.lock()) editor->cancel();
    });
    auto doneItem = UIBarButtonItem::itemWithTitle(localizedText("PhotoEditorDone", "Done"));
    doneItem->setHandler([weak](const auto&) {
        if (auto editor = weak.lock()) editor->done();
    });
    topBar->setItems({cancelItem, UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFlexibleSpace),
                      doneItem});
    root->addSubview(topBar);

    // For example, a 480-point-high view gives 480 − 88 − 44 = 348 points to the picture.
    pictureView_ = std::make_shared<UIImageView>(
        CGRectMake(0, kBarHeight, size.width, size.height - 2 * kBarHeight - kStripHeight));
    pictureView_->setContentMode(UIViewContentModeScaleAspectFit);
    root->addSubview(pictureView_);

    optionStrip_ = std::make_shared<UIView>(CGRectMake(0, size.height - kBarHeight - kStripHeight, size.width, kStripHeight));
    optionStrip_->setBackgroundColor(UIColor::colorWithWhite_alpha(0.2, 1));
    root->addSubview(optionStrip_);

    toolBar_ = std::make_shared<UIToolbar>(CGRectMake(0, size.height - kBarHeight, size.width, kBarHeight));
    std::vector<std::shared_ptr<UIBarButtonItem>> items;
    for (const auto& name : shownTools()) {
        // toolInfo cannot be null here, because shownTools returns only names from kTools.
        auto item = UIBarButtonItem::itemWithTitle(localizedText(toolInfo(name)->captionKey, toolInfo(name)->caption));
        item->setHandler([weak, name](const auto&) {
            if (auto editor = weak.lock()) editor->chooseTool(name);
        });
        // Flexible spaces between the tool items spread them evenly across the bar.
        if (!items.empty()) items.push_back(UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFlexibleSpace));
        items.push_back(item);
        // Outlets are named after the tool, such as "cropTool".
        registerOutlet(std::string(name) + "Tool", item);
    }
    toolBar_->setItems(items);
    root->addSubview(toolBar_);

    registerOutlet("cancelButton", cancelItem);
    registerOutlet("doneButton", doneItem);
    registerOutlet("pictureView", pictureView_);
    showPicture();
}

bool PhotoEditorController::shouldAutorotateToInterfaceOrientation(UIInterfaceOrientation orientation) {
    // An iPad with a configured list allows only the listed orientations. Every other case, an
    // iPad with an empty list included, allows portrait only.
    if (UI_USER_INTERFACE_IDIOM() == UIUserInterfaceIdiomPad && !settings_.ipadOrientations.empty())
        return std::find(settings_.ipadOrientations.begin(), settings_.ipadOrientations.end(),
                         static_cast<int32_t>(orientation)) != settings_.ipadOrientations.end();
    return orientation == UIInterfaceOrientationPortrait;
}

void PhotoEditorController::showPicture() {
    if (pictureView_) pictureView_->setImage(image_);
}

std::shared_ptr<UIButton> PhotoEditorController::makeButton(const std::string& title, std::function<void()> action) {
    auto button = std::make_shared<UIButton>();
    button->setTitle_forState(title, UIControlStateNormal);
    button->setTitleColor_forState(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleColor_forState(UIColor::lightGrayColor(), UIControlStateHighlighted);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    // The button runs the action when a touch ends inside it.
    button->addHandler_forControlEvents([action = std::move(action)](const auto&) { action(); },
                                        UIControlEventTouchUpInside);
    return button;
}

// The options lie side by side in equal parts of the strip.
void PhotoEditorController::showOptions(const std::vector<std::pair<std::string, std::function<void()>>>& options) {
    // The subviews are copied first, because removing each one changes the list. Empty options
    // leave the strip bare.
    for (const auto& old : std::vector<std::shared_ptr<UIView>>(optionStrip_->subviews())) old->removeFromSuperview();
    if (options.empty()) return;
    // For example, a 320-point strip with 3 options gives buttons about 106.67 points wide.
    const CGFloat width = optionStrip_->bounds().size.width / static_cast<CGFloat>(options.size());
    for (size_t i = 0; i < options.size(); ++i) {
        auto button = makeButton(options[i].first, options[i].second);
        button->setFrame(CGRectMake(width * static_cast<CGFloat>(i), 0, width, kStripHeight));
        optionStrip_->addSubview(button);
    }
}

void PhotoEditorController::chooseTool(const std::string& tool) {
    const auto shown = shownTools();
    // A tool that is not shown is ignored, and the active tool stays as it was.
    if (std::find(shown.begin(), shown.end(), tool) == shown.end()) return;
    // Any custom rectangle goes first, also when crop is chosen again (Back).
    endCustomCrop();
    activeTool_ = tool;
    // Before the view loads, the tool is remembered but no options are drawn.
    if (!isViewLoaded()) return;
    std::weak_ptr<PhotoEditorController> weak = self();
    // Wraps a fixed PhotoEdit into a button action that applies it to the editor, if the editor
    // still exists.
    auto edit = [weak](PhotoEdit e) {
        return [weak, e] {
            if (auto editor = weak.lock()) editor->applyEdit(e);
        };
    };
    std::vector<std::pair<std::string, std::function<void()>>> options;
    if (tool == kPhotoEditorToolEnhance) {
        options = {{localizedText("PhotoEditorAutoLevels", "Auto levels"), edit(PhotoEdit::autoLevels())}};
    } else if (tool == kPhotoEditorToolOrientation) {
        options = {{localizedText("PhotoEditorTurnLeft", "Turn left"), edit(PhotoEdit::turnLeft())},
                   {localizedText("PhotoEditorTurnRight", "Turn right"), edit(PhotoEdit::turnRight())},
                   {localizedText("PhotoEditorMirror", "Mirror"), edit(PhotoEdit::mirror())}};
    } else if (tool == kPhotoEditorToolAdjust) {
        options = {{localizedText("PhotoEditorBrighter", "Brighter"), edit(PhotoEdit::adjust(kBrightnessStep, 1))},
                   {localizedText("PhotoEditorDarker", "Darker"), edit(PhotoEdit::adjust(-kBrightnessStep, 1))},
                   {localizedText("PhotoEditorMoreContrast", "Contrast +"), edit(PhotoEdit::adjust(0, kContrastStep))},
                   {localizedText("PhotoEditorLessContrast", "Contrast -"), edit(PhotoEdit::adjust(0, 1 / kContrastStep))}};
    } else if (tool == kPhotoEditorToolCrop) {
        for (const auto& option : cropOptions()) {
            options.emplace_back(option.title, [weak, option] {
                auto editor = weak.lock();
                if (!editor || !editor->image_) return;
                // The picture's own proportions are those it came with (they differ after a turn).
                const bool own = option.width <= 0 || option.height <= 0;
                const double w = own ? editor->originalSize_.width : option.width;
                const double h = own ? editor->originalSize_.height : option.height;
                // Only the size is needed here: applyEdit reads the pixels, and does nothing
                // for a picture that has none.
                const cv::Size size = uprightPixelSize(*editor->image_);
                // For example, a 3:4 picture turned to 1200 by 900 pixels, with Original chosen:
                // 0.75 is below 1.333, so the crop keeps the full height at width 0.5625, starting
                // at x = 0.21875.
                editor->applyEdit(PhotoEdit::cropTo(centredCropForProportions(size, w, h)));
            });
        }
        // Custom comes last, after Original and the presets.
        if (settings_.cropCustomEnabled) options.emplace_back(localizedText("PhotoEditorCustom", "Custom"), [weak] {
            if (auto editor = weak.lock()) editor->beginCustomCrop();
        });
    }
    showOptions(options);
}

void PhotoEditorController::applyEdit(const PhotoEdit& edit) {
    // After done or cancel, no edit changes the picture or the session.
    if (reported_) return;
    const cv::Mat pixels = PhotoEditorPixelsOfImage(image_);
    if (pixels.empty()) return;
    // Each edit works on the current picture, so edits add up. The new picture keeps the scale of
    // the one before.
    image_ = PhotoEditorImageOfPixels(applyPhotoEdit(pixels, edit), image_->scale());
    // An edit is recorded only when it could be applied, so a replay meets the same steps.
    session_->addEdit(edit);
    showPicture();
}

void PhotoEditorController::endCustomCrop() {
    // Does nothing when no custom crop is showing.
    if (cropArea_) cropArea_->removeFromSuperview();
    cropArea_ = nullptr;
    cropRectangle_ = nullptr;
}

void PhotoEditorController::beginCustomCrop() {
    if (!isViewLoaded() || !pictureView_ || !image_) return;
    endCustomCrop();
    // The rectangle lives in a view over the shown picture, which it cannot leave: dragged as far
    // as it goes, it still stops at the picture's edge, clear of the bars and the options.
    const CGRect shown = pictureView_->convertRect_toView(pictureView_->imageRect(), view());
    cropArea_ = std::make_shared<UIView>(shown);
    view()->addSubview(cropArea_);
    // Starts as the middle of the picture, inset by a tenth on each side.
    const CGRect area = cropArea_->bounds();
    // For example, a 300 by 200 area gives a 240 by 160 rectangle at (30, 20).
    cropRectangle_ = std::make_shared<UIUserResizableView>(CGRectInset(area, area.size.width / 10, area.size.height / 10));
    auto content = std::make_shared<UIView>(cropRectangle_->bounds());
    content->setBackgroundColor(UIColor::colorWithWhite_alpha(1, 0.15));
    content->layer()->setBorderWidth(1);
    content->layer()->setBorderColor(UIColor::whiteColor());
    cropRectangle_->setContentView(content);
    cropRectangle_->showEditingHandles();
    cropRectangle_->setPreventsPositionOutsideSuperview(true);
    cropArea_->addSubview(cropRectangle_);
    registerOutlet("cropRectangle", cropRectangle_);
    std::weak_ptr<PhotoEditorController> weak = self();
    // While cropping, the strip offers only Apply and Back. Back chooses crop again, which removes
    // the rectangle.
    showOptions({{localizedText("PhotoEditorApplyCrop", "Apply crop"), [weak] {
                      if (auto editor = weak.lock()) editor->applyCustomCrop();
                  }},
                 {localizedText("NavigationBack", "Back"), [weak] {
                      if (auto editor = weak.lock()) editor->chooseTool(kPhotoEditorToolCrop);
                  }}});
}

void PhotoEditorController::applyCustomCrop() {
    if (!cropRectangle_ || !cropArea_) return;
    // The crop area covers the shown picture, so the rectangle's frame divided by the area's size
    // is a fraction of the picture. For example, (30, 20, 240, 160) in 300 by 200 gives (0.1, 0.1,
    // 0.8, 0.8).
    const CGSize shown = cropArea_->bounds().size;
    const CGRect chosen = cropRectangle_->frame();
    if (shown.width <= 0 || shown.height <= 0) return;
    const cv::Rect2d fraction(chosen.origin.x / shown.width, chosen.origin.y / shown.height,
                              chosen.size.width / shown.width, chosen.size.height / shown.height);
    applyEdit(PhotoEdit::cropTo(fraction));
    // Removes the rectangle and shows the crop options again.
    chooseTool(kPhotoEditorToolCrop);
}

void PhotoEditorController::done() {
    if (reported_) return;
    // The flag is set before closing and reporting, so a done or cancel triggered from inside the
    // delegate is ignored.
    reported_ = true;
    // Closing as finished lets any waiting renders proceed.
    session_->finish();
    // The delegate is held weakly. If it has gone, nothing is reported, but the session still
    // closes.
    if (auto d = delegate()) d->photoEditor_finishedWithImage(self(), image_);
}

void PhotoEditorController::cancel() {
    if (reported_) return;
    reported_ = true;
    // The session is cancelled before the delegate hears of it, so any waiting render gives
    // nullptr.
    session_->cancel();
    if (auto d = delegate()) d->photoEditorCanceled(self());
}

bool PhotoEditorController::accessibilityPerformEscape() {
    cancel();
    // Escape is always handled here, also when a report has already been made.
    return true;
}
