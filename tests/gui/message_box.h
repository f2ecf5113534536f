#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "windows_of.h"

namespace quorvane::gui {

// The text's child id in the system's message box; its icon's differs between Windows and Wine.
constexpr int kMessageBoxTextId = 0xFFFF;

// The system's icons that a message box can show.
enum class BoxIcon { None, Exclamation, Error, Information, Question };
inline void PrintTo(BoxIcon icon, std::ostream* os)
{
    constexpr const char* kNames[] = {"no icon", "exclamation", "error", "information", "question"};
    *os << kNames[static_cast<int>(icon)];
}

// A message box as a user sees it.
struct MessageBoxView {
    HWND window = nullptr;
    HWND owner = nullptr;
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    std::vector<int> buttonIds;
};

bool IsMessageBox(HWND window);
MessageBoxView ReadMessageBox(HWND box);
// Presses one of its buttons, as a click would; the box then goes away.
void Answer(HWND box, int buttonId);

}  // namespace quorvane::gui
