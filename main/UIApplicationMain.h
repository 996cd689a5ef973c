#pragma once
// The process entry's way into the platform: makes the application and its delegate (by class
// name), loads the main storyboard into the window and runs the application.
//
// On this machine the application runs in a window (SDL2) or, with --headless, in the headless
// host (see `pellora --help`):
//   pellora [--script FILE] [--screen-height 480|568] [--lang en|zh-Hans] [--home DIR] [--scale S]
//   pellora --headless [--script FILE] [...] [--seconds S] [--screenshot FILE]
// Headless, it launches, runs the script or lets S seconds of the run loop's clock pass (1 by
// default) so that animations and timers finish, writes the screen to FILE as PNG when asked, and
// ends. In the window a script runs on the real clock and the window stays open afterwards. The
// exit status is 0 when the launch (and the script, and the screenshot) succeeded, 1 when not, 2
// when the command line cannot be carried out (a bad option, an unreadable or malformed script,
// a home folder that cannot be used, no display for the window).

class ScriptRunner;

// Adds the steps that know this application's screens to a script runner:
//   scene CATEGORY POSITION   in the scene catalogue, the category (Landmark, Animal, Humor,
//                             Occasions) and its picture at POSITION (from 1, in reading order)
//   share-image FILE.png      writes the picture to share (GlobalData's shareImage) as PNG
void addApplicationScriptSteps(ScriptRunner& runner);

// principalClassName: the application class, nullptr for the platform's own. delegateClassName:
// the application delegate's class; an unknown name ends the process with status 1.
int UIApplicationMain(int argc, char* argv[], const char* principalClassName, const char* delegateClassName);
