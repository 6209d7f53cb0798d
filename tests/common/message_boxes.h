// Stands in for the framework's message box while it lives: every box the
// program would show is written down and answered OK at once. For test
// programs that link the platform.
#pragma once

#include <string>
#include <vector>

#include "user_hooks.h"

class MessageBoxes {
public:
    MessageBoxes()
    {
        platform::user::setMessageBoxHook([this](HWND, const char* text, const char* caption, UINT) {
            texts.push_back(text ? text : "");
            captions.push_back(caption ? caption : "");
            return IDOK;
        });
    }
    ~MessageBoxes() { platform::user::setMessageBoxHook(nullptr); }
    MessageBoxes(const MessageBoxes&) = delete;
    MessageBoxes& operator=(const MessageBoxes&) = delete;

    // The text and the caption of each box shown, in order.
    std::vector<std::string> texts;
    std::vector<std::string> captions;
};
