#pragma once
// The share screen's scene as the storyboard builds it, and the editor's segue to it. The main
// storyboard adds both with addShareScene; tests use the same so that they exercise what the
// application shows.
#include <string>

class UIStoryboard;

// Adds the scene under the identifier and the push segue "share" from the editor's scene to it.
// Every use of the segue makes a new screen.
void addShareScene(UIStoryboard& board, const std::string& editorIdentifier = "editor",
                   const std::string& identifier = "share");
