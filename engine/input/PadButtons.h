// Names of game-controller buttons as they arrive in Key input events. A controller's press is a
// key press named "Pad…"; screens may bind these names like any key, and a name a screen does not
// bind stands for the keyboard key of the same role (KeyBindings), so the screens' key bindings
// serve a controller as they are.
#pragma once

#include <string_view>
#include <vector>

namespace mirabelto::pad {

inline constexpr const char* A = "PadA";  // the bottom face button: the screen's main button
inline constexpr const char* B = "PadB";  // the right face button: back
inline constexpr const char* X = "PadX";
inline constexpr const char* Y = "PadY";
inline constexpr const char* Back = "PadBack";
inline constexpr const char* Start = "PadStart";
inline constexpr const char* LeftShoulder = "PadLeftShoulder";
inline constexpr const char* RightShoulder = "PadRightShoulder";
inline constexpr const char* Up = "PadUp";  // the D-pad
inline constexpr const char* Down = "PadDown";
inline constexpr const char* Left = "PadLeft";
inline constexpr const char* Right = "PadRight";

// The keyboard keys a controller button stands for, first choice first; empty for a button without
// a role (X, Y) and for anything that is not a controller button. A and Start press the main
// button (Return, Space), B and Back go back (Escape), the left shoulder and the D-pad's left are
// Left, the right ones Right.
inline std::vector<std::string_view> StandsFor(std::string_view button_) {
    if (button_ == A || button_ == Start) return {"Return", "Space"};
    if (button_ == B || button_ == Back) return {"Escape"};
    if (button_ == LeftShoulder || button_ == Left) return {"Left"};
    if (button_ == RightShoulder || button_ == Right) return {"Right"};
    if (button_ == Up) return {"Up"};
    if (button_ == Down) return {"Down"};
    return {};
}

}  // namespace mirabelto::pad
