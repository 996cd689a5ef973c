// The process entry.
#include "app/AppDelegate.h"
#include "main/UIApplicationMain.h"

// Hands the process to UIApplicationMain, naming AppDelegate's class as the delegate.
int main(int argc, char* argv[]) { return UIApplicationMain(argc, argv, nullptr, AppDelegate::className()); }
