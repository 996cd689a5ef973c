#pragma once
// The process entry's way into the platform: makes the application and its delegate (by class
// name), loads the main storyboard into the window and runs the application.
//
// On this machine the application runs in the headless host:
//   pellora --headless [--screen-height 480|568] [--seconds S] [--screenshot FILE]
// It launches, lets S seconds of the run loop's clock pass (1 by default) so that animations and
// timers finish, writes the screen to FILE as PNG when asked, and ends. The exit status is 0 when
// the launch succeeded (and the screenshot was written), 1 when not, 2 for a bad command line.

// principalClassName: the application class, nullptr for the platform's own. delegateClassName:
// the application delegate's class; an unknown name ends the process with status 1.
int UIApplicationMain(int argc, char* argv[], const char* principalClassName, const char* delegateClassName);
