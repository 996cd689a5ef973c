#pragma once
// The components' own alerts (a push that arrived, an update on offer, a post that could not be
// written), shown over the key window. Not for the application's screens: they build their alerts
// themselves.
#include <functional>
#include <string>
#include <vector>

// Shows an alert with a cancel button (index 0) and, when otherButton is not empty, one more
// (index 1); onButton, when given, hears the index tapped. Main thread.
void ComponentShowAlert(const std::string& title, const std::string& message, const std::string& cancelButton,
                        const std::string& otherButton, std::function<void(int buttonIndex)> onButton);
// The same with any number of other buttons (indexes 1, 2, ... after the cancel button).
void ComponentShowAlert(const std::string& title, const std::string& message, const std::string& cancelButton,
                        std::vector<std::string> otherButtons, std::function<void(int buttonIndex)> onButton);
