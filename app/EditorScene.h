#pragma once
// The editor's scene as the storyboard builds it: the top and bottom bars with the ten bar
// buttons, their tags, segues and outlets. The main storyboard adds it with addEditorScene;
// tests use the same scene so that they exercise what the application shows.
#include <memory>
#include <string>

class UIStoryboard;
class UIView;
class UIViewController;

// Segue identifiers that start from the editor.
inline constexpr const char* kEditorForegroundSegue = "photo";
inline constexpr const char* kEditorBackgroundSegue = "photo2";
inline constexpr const char* kEditorHelpSegue = "help";
inline constexpr const char* kEditorShareSegue = "share";

// Adds the scene under the identifier (the editor class, its bars and outlets). The segues'
// destinations are the storyboard's to add.
void addEditorScene(UIStoryboard& board, const std::string& identifier = "editor");

// What the scene puts into the editor's view before viewDidLoad: the two bars and their items.
void buildEditorSceneView(UIViewController& controller, UIView& view);
