#pragma once
// The text styles that the long-text tests and benchmarks lay out with.
#include "platform/graphics/UIFont.h"
#include "platform/graphics/UIStringDrawing.h"

// As ComponentSheetViewController::addText sets an address or an item's name: wrapped over as
// many lines as it takes.
inline UITextStyle SheetTextStyle() {
    UITextStyle style;
    style.font = UIFont::systemFontOfSize(15);
    style.lineBreakMode = NSLineBreakByWordWrapping;
    style.numberOfLines = 0;
    return style;
}

// A one-line label: the text is cut at the width with "…".
inline UITextStyle OneLineTextStyle() {
    UITextStyle style;
    style.font = UIFont::systemFontOfSize(17);
    return style;
}
