/*
 * Reads one item of the store catalogue from the bundle's Store folder and shows it in a sheet.
 * StoreCatalogueProduct checks the identifier, loads the property list, takes each text from the
 * preferred localization with the top-level value as fallback, and requires a name. The
 * controller's load runs that lookup through dispatch_after, stores the result in product_ and
 * calls the completion once. buildPage then lays out the icon, name, maker and description from
 * product_, and the Close button tells the weakly held delegate.
 */
#include "platform/components/SKStoreProductViewController.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/graphics/UIImage.h"
#include "platform/ui/UIImageView.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr CGFloat kIconSide = 57;

} // namespace

std::optional<StoreProduct> StoreCatalogueProduct(const std::string& identifier, std::string* error) {
    // Writes the reason only when error is non-null, so callers may pass nullptr.
    auto fail = [&](const std::string& reason) -> std::optional<StoreProduct> {
        if (error) *error = reason;
        return std::nullopt;
    };
    // Digits only: the identifier becomes part of a path.
    if (identifier.empty() || identifier.size() > 20 ||
        !std::all_of(identifier.begin(), identifier.end(), [](unsigned char c) { return std::isdigit(c); }))
        return fail("not an item identifier");
    // Only 1 to 20 digits reach here, so the path stays inside Store: "900000002" reads
    // Store/900000002.plist.
    const std::string path = NSBundle::mainBundle().resourcePath() + "/Store/" + identifier + ".plist";
    // Anything but a dictionary read from the file, including nothing at all, gives "no such
    // item".
    auto dictionary = std::dynamic_pointer_cast<NSDictionary>(NSPropertyListSerialization::readFromFile(path));
    if (!dictionary) return fail("no such item");
    // The store answers in the language of the run where the item has texts in it.
    auto localizations = dictionary->objectForKeyAs<NSDictionary>("localizations");
    auto localized = localizations ? localizations->objectForKeyAs<NSDictionary>(NSBundle::preferredLocalization())
                                   : nullptr;
    // Per key: the localized string when present, else the top-level one, else "". A localization
    // may therefore carry only some of the texts.
    auto text = [&](const char* key) {
        auto value = localized ? localized->objectForKeyAs<NSString>(key) : nullptr;
        if (!value) value = dictionary->objectForKeyAs<NSString>(key);
        return value ? value->string() : std::string();
    };
    StoreProduct product{identifier, text("name"), text("maker"), text("description"), nullptr};
    // Only the name is required; maker, description and icon may be empty.
    if (product.name.empty()) return fail("the item has no name");
    if (const std::string icon = text("icon"); !icon.empty()) product.icon = UIImage::imageNamed(icon);
    return product;
}

void SKStoreProductViewController::loadProductWithParameters_completionBlock(const NSDictionary& parameters,
                                                                          LoadCompletion completion) {
    auto identifier = parameters.objectForKeyAs<NSString>(SKStoreProductParameterITunesItemIdentifier);
    // Needs the controller to be owned by a shared_ptr; the captured self keeps it alive until the
    // load answers.
    auto self = std::static_pointer_cast<SKStoreProductViewController>(shared_from_this());
    // A missing identifier becomes "", which fails the digit check with "not an item identifier".
    const std::string id = identifier ? identifier->string() : std::string();
    // The store answers later, as over a network: never from inside this call.
    dispatch_after(0, [self, id, completion = std::move(completion)]() mutable {
        std::string reason;
        // A later load replaces product_, with nullopt when it fails.
        self->product_ = StoreCatalogueProduct(id, &reason);
        NSObjectPtr error;
        if (!self->product_) {
            NSLog("Store: item %s cannot be shown: %s", id.c_str(), reason.c_str());
            error = NSString::stringWithString(reason);
        }
        // Moved out and cleared before it is called, so the task holds the completion's captures
        // only until this point and the completion runs once.
        auto run = std::move(completion);
        completion = nullptr;
        if (run) run(self->product_.has_value(), error);
    });
}

void SKStoreProductViewController::close() {
    // Nothing happens when the delegate is gone; the sheet does not dismiss itself here.
    if (auto delegate = delegate_.lock())
        delegate->productViewControllerDidFinish(std::static_pointer_cast<SKStoreProductViewController>(shared_from_this()));
}

std::string SKStoreProductViewController::sheetHeading() const { return localizedText("StoreTitle", "App Store"); }

std::vector<ComponentSheetViewController::SheetButton> SKStoreProductViewController::sheetButtons() {
    return {buttonCalling(localizedText("StoreClose", "Close"), "closeButton", true, &SKStoreProductViewController::close)};
}

void SKStoreProductViewController::buildPage(UIView& page) {
    // Without a loaded product the page stays empty.
    if (!product_) return;
    auto icon = std::make_shared<UIImageView>(CGRectMake(10, 12, kIconSide, kIconSide));
    icon->setImage(product_->icon);
    page.addSubview(icon);
    registerOutlet("iconView", icon);
    // Name and maker beside the icon, the description under both.
    CGFloat y = addText(page, product_->name, 12, 18, true, "nameLabel");
    y = addText(page, product_->maker, y + 4, 14, false, "makerLabel");
    // The labels are first laid across the page, then each is shifted right by the icon side plus
    // 10 and narrowed by the same, so they sit beside the icon.
    for (const char* name : {"nameLabel", "makerLabel"}) {
        if (auto label = std::dynamic_pointer_cast<UIView>(outlet(name))) {
            CGRect frame = label->frame();
            frame.origin.x += kIconSide + 10;
            frame.size.width -= kIconSide + 10;
            label->setFrame(frame);
        }
    }
    // Starts 14 below whichever is lower, the maker or the icon's bottom at 69: with the maker
    // ending at 50 the description starts at 83.
    addText(page, product_->description, std::max<CGFloat>(y, 12 + kIconSide) + 14, 15, false, "descriptionLabel");
}
