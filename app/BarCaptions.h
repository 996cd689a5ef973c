#pragma once
// The small captions the screens lay under their bar buttons, and the language choice between
// their English and Chinese texts.
#include "platform/graphics/CGGeometry.h"

#include <memory>
#include <string>

class UILabel;

// Whether the string table asks for the English captions. A language whose table lacks the key
// is not foreign.
bool isForeignMode();

// A caption: centred blue 10-point text on a clear background.
std::shared_ptr<UILabel> barCaption(CGRect frame, const std::string& text);
