#pragma once
// Opening links with the desktop's own handler. http, https and mailto links go to xdg-open (run
// with an argument vector, never through a shell) when it is on the PATH; any other link, and
// every link when xdg-open is missing, is only logged. The answer says whether xdg-open started.
//
//   UIApplication::sharedApplication()->setOpenURLHandler(SystemLinkOpener);
#include "platform/foundation/NSURL.h"

#include <memory>
#include <string>

bool SystemLinkOpener(const std::shared_ptr<NSURL>& url);

// Whether the scheme is one handed to the desktop.
bool isSystemOpenableScheme(const std::string& scheme);
