#pragma once
// The small captions the screens lay under their bar buttons, the language choice between
// their English and Chinese texts, and the bar items that stand over the captions.
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>
#include <vector>

class UIBarButtonItem;
class UILabel;

// Whether the string table asks for the English captions. A language whose table lacks the key
// is not foreign.
bool isForeignMode();

// A caption: centred blue 10-point text on a clear background.
std::shared_ptr<UILabel> barCaption(CGRect frame, const std::string& text);

// Items of equal width on a fixed pitch from the bar's left edge (fixed spaces between them), so
// each stands over its caption.
std::vector<std::shared_ptr<UIBarButtonItem>> barItemsOnPitch(const std::vector<std::shared_ptr<UIBarButtonItem>>& items,
                                                              CGFloat width, CGFloat pitch);

// Gives the item the icon picture of its outlet (resource bar_<outlet>@2x.png), so that a person
// sees which items work: the toolbar draws an icon faded while its item is disabled.
void setBarIcon(UIBarButtonItem& item, const std::string& outlet);
