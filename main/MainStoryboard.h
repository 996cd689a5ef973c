#pragma once
// The application's main storyboard, built in code: a navigation controller with the editor as
// its root, the picture-source screen reached from the editor by the push segues "photo"
// (foreground button, tag 0) and "photo2" (background button, tag 1), and the scene catalogue
// reached from the picture-source screen by the push segue "list", and the share screen reached
// from the editor by the push segue "share".
//
// Scene identifiers: "root" (initial), "editor", "picker", "list", "share".
#include "platform/ui/UIStoryboard.h"

#include <memory>

std::shared_ptr<UIStoryboard> MainStoryboard();
