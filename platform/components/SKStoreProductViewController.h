#pragma once
// The store sheet: a screen that shows one item of the store (its name, maker, description and
// icon) with a Close button, which tells the delegate. It is loaded first and presented by its
// owner once the load has answered.
//
// On this machine the store is a catalogue in the resources: Store/<item identifier>.plist, a
// dictionary with "name", "maker", "description" and "icon" (a picture name in the resources), and
// optionally "localizations": per language ("zh-Hans"), a dictionary of the texts in it.
// The answer comes on a later pass of the run loop, never during the call; an identifier that is
// not all digits, a missing item or an unreadable file answer NO with an error.
//
//   auto sheet = std::make_shared<SKStoreProductViewController>();
//   sheet->setDelegate(self);
//   sheet->loadProductWithParameters_completionBlock(
//       NSDictionary{{SKStoreProductParameterITunesItemIdentifier, NSString::stringWithString("900000002")}},
//       [self, sheet](bool loaded, const NSObjectPtr& error) { if (loaded) self->present...(sheet, true, nullptr); });
//
// Main thread.
#include "platform/components/ComponentSheet.h"
#include "platform/foundation/NSTypes.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class SKStoreProductViewController;
class UIImage;

// The key of the item identifier (an NSString of digits) in the load parameters.
inline constexpr const char* SKStoreProductParameterITunesItemIdentifier = "id";

class SKStoreProductViewControllerDelegate {
public:
    virtual ~SKStoreProductViewControllerDelegate() = default;
    virtual void productViewControllerDidFinish(const std::shared_ptr<SKStoreProductViewController>& controller) = 0;
};

// One item of the local store catalogue.
struct StoreProduct {
    std::string identifier, name, maker, description;
    std::shared_ptr<UIImage> icon; // nullptr when the catalogue names none or it is missing
};

class SKStoreProductViewController : public ComponentSheetViewController {
public:
    using LoadCompletion = std::function<void(bool loaded, const NSObjectPtr& error)>;

    std::shared_ptr<SKStoreProductViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<SKStoreProductViewControllerDelegate>& delegate) { delegate_ = delegate; }

    // Starts the load; the completion runs once, on a later pass of the main run loop. The
    // sheet keeps the completion (and what it holds) only until then.
    void loadProductWithParameters_completionBlock(const NSDictionary& parameters, LoadCompletion completion);
    // The item once loaded.
    const std::optional<StoreProduct>& product() const { return product_; }

    // The person's choice (the Close button): tells the delegate.
    void close();

    std::string description() const override { return "<SKStoreProductViewController>"; }

protected:
    std::string sheetHeading() const override;
    std::vector<SheetButton> sheetButtons() override;
    void buildPage(UIView& page) override;

private:
    std::weak_ptr<SKStoreProductViewControllerDelegate> delegate_;
    std::optional<StoreProduct> product_;
};

// Reads an item of the local catalogue; nullopt with the reason when it cannot.
std::optional<StoreProduct> StoreCatalogueProduct(const std::string& identifier, std::string* error = nullptr);
