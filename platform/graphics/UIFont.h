#pragma once
// Fonts for text drawn with Pango. The system font is WenQuanYi Micro Hei, which carries both
// Latin and Chinese glyphs, so mixed text keeps one look and one line height.
#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>

typedef struct _PangoFontDescription PangoFontDescription;

class UIFont : public NSObject {
public:
    static std::shared_ptr<UIFont> systemFontOfSize(CGFloat pointSize);
    static std::shared_ptr<UIFont> boldSystemFontOfSize(CGFloat pointSize);
    // A font family by name (falls back to the system font's family for missing glyphs);
    // nullptr for an empty name or a size that is not positive.
    static std::shared_ptr<UIFont> fontWithName_size(const std::string& fontName, CGFloat pointSize);

    const std::string& fontName() const { return fontName_; }
    const std::string& familyName() const { return familyName_; }
    CGFloat pointSize() const { return pointSize_; }
    bool isBold() const { return bold_; }
    // Distances in points from the baseline (descender is negative) and between baselines.
    CGFloat ascender() const;
    CGFloat descender() const;
    CGFloat lineHeight() const;

    // Internal: the Pango description (size in points as absolute units).
    const PangoFontDescription* pangoDescription() const { return description_.get(); }

    std::string description() const override;

    UIFont(std::string fontName, std::string familyName, CGFloat pointSize, bool bold);

private:
    std::string fontName_, familyName_;
    CGFloat pointSize_;
    bool bold_;
    std::shared_ptr<PangoFontDescription> description_;
};
