#pragma once
// Layer properties of views (corner radius, border, clipping to bounds, mask, shadow) and free
// standing layers used as masks (a picture's alpha, or a shape).
#include "platform/foundation/NSObject.h"
#include "platform/graphics/CGGeometry.h"
#include "platform/graphics/CGImage.h"

#include <memory>

class UIColor;
class UIView;
class UIBezierPath;

class CALayer : public NSObject {
public:
    static std::shared_ptr<CALayer> layer();
    CALayer() = default;

    // A view's own layer shares the view's geometry; a free standing layer has its own frame.
    CGRect frame() const;
    void setFrame(CGRect frame);
    CGRect bounds() const;

    // The picture drawn over the layer's bounds (stretched to fill), or nullptr.
    const CGImageRef& contents() const { return contents_; }
    void setContents(CGImageRef contents) { contents_ = std::move(contents); }

    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat radius) { cornerRadius_ = radius; }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat width) { borderWidth_ = width; }
    // Black when never set, as on the platform.
    std::shared_ptr<UIColor> borderColor() const;
    void setBorderColor(std::shared_ptr<UIColor> color) { borderColor_ = std::move(color); }
    // Clips the layer's content and sublayers (for a view: its subviews) to the rounded bounds.
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
    // The mask's alpha, laid out by its frame in this layer's coordinates, cuts the layer's
    // rendering; outside the mask nothing shows.
    const std::shared_ptr<CALayer>& mask() const { return mask_; }
    void setMask(std::shared_ptr<CALayer> mask) { mask_ = std::move(mask); }

    // Shadow under the layer's rendered shape (or under shadowPath when set). Black, offset
    // (0, -3), radius 3, opacity 0 (no shadow) by default.
    std::shared_ptr<UIColor> shadowColor() const;
    void setShadowColor(std::shared_ptr<UIColor> color) { shadowColor_ = std::move(color); }
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize offset) { shadowOffset_ = offset; }
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float opacity) { shadowOpacity_ = opacity; }
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat radius) { shadowRadius_ = radius; }
    const std::shared_ptr<UIBezierPath>& shadowPath() const { return shadowPath_; }
    void setShadowPath(std::shared_ptr<UIBezierPath> path) { shadowPath_ = std::move(path); }

    // Kept for the screens that set them; rendering is always done afresh.
    bool shouldRasterize() const { return shouldRasterize_; }
    void setShouldRasterize(bool rasterize) { shouldRasterize_ = rasterize; }
    CGFloat rasterizationScale() const { return rasterizationScale_; }
    void setRasterizationScale(CGFloat scale) { rasterizationScale_ = scale; }

    // The view this layer belongs to, if any.
    UIView* delegateView() const { return view_; }

    std::string description() const override;

protected:
    friend class UIView;
    UIView* view_ = nullptr; // the owning view; it clears this when it goes
    CGRect frame_{};
    CGImageRef contents_;
    CGFloat cornerRadius_ = 0;
    CGFloat borderWidth_ = 0;
    std::shared_ptr<UIColor> borderColor_;
    bool masksToBounds_ = false;
    std::shared_ptr<CALayer> mask_;
    std::shared_ptr<UIColor> shadowColor_;
    CGSize shadowOffset_{0, -3};
    float shadowOpacity_ = 0;
    CGFloat shadowRadius_ = 3;
    std::shared_ptr<UIBezierPath> shadowPath_;
    bool shouldRasterize_ = false;
    CGFloat rasterizationScale_ = 1;
};

// A layer that is its path, filled (black by default). As a mask it lets through what the
// path covers.
class CAShapeLayer : public CALayer {
public:
    static std::shared_ptr<CAShapeLayer> layer();

    const std::shared_ptr<UIBezierPath>& path() const { return path_; }
    void setPath(std::shared_ptr<UIBezierPath> path) { path_ = std::move(path); }
    std::shared_ptr<UIColor> fillColor() const;
    void setFillColor(std::shared_ptr<UIColor> color) { fillColor_ = std::move(color); }

    std::string description() const override { return "<CAShapeLayer>"; }

private:
    std::shared_ptr<UIBezierPath> path_;
    std::shared_ptr<UIColor> fillColor_;
};
