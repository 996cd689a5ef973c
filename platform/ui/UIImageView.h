#pragma once
// Shows a picture scaled to fill its bounds (the default) or fitted inside them with its aspect
// kept. Image views take no touches unless told to, so touches pass to what lies behind.
#include "platform/ui/UIView.h"

class UIImage;

class UIImageView : public UIView {
public:
    UIImageView();
    explicit UIImageView(CGRect frame);
    // Sized to the picture, at the origin.
    explicit UIImageView(std::shared_ptr<UIImage> image);

    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }

    // Where the picture lands in the bounds for the content mode.
    CGRect imageRect() const;

    CGSize sizeThatFits(CGSize size) const override;
    void drawRect(CGRect rect) override;
    std::string description() const override;

private:
    std::shared_ptr<UIImage> image_;
};
