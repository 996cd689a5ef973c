#pragma once
// The result callback every share of the share screen hands the sharing component: one console
// line for a success or a failure (with the component's error code and description), nothing for
// any other state. It shows nothing and changes nothing.
#include "platform/components/ShareContent.h"

// The two wordings the share paths use.
enum class ShareResultTexts { FamilyA, FamilyB };

ShareResultHandler shareResultLogger(ShareResultTexts texts);
