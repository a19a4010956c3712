#pragma once
// A title bar that follows the user's light/dark setting for apps: the per-user
// value "AppsUseLightTheme" under the key
// "Software\Microsoft\Windows\CurrentVersion\Themes\Personalize", applied as
// the desktop window manager's immersive dark mode attribute.

#include <windows.h>

#include <optional>

namespace win32 {

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDKs do not name it.
constexpr DWORD darkModeAttribute = 20;

// True when the user's apps are dark ("AppsUseLightTheme" is 0), false for any
// other value; empty when the value is missing or not a double word.
std::optional<bool> appsUseDarkTheme();

// DwmSetWindowAttribute, or a stand-in with its signature.
using SetWindowAttribute = HRESULT(WINAPI *)(HWND, DWORD, LPCVOID, DWORD);

// Sets the dark mode attribute of the window from the setting; an unreadable
// setting leaves the title bar as it is. Gives the value set, if any.
std::optional<bool> updateTitleBarTheme(HWND window, SetWindowAttribute setAttribute = nullptr);

// True for the messages after which the setting may have changed: the desktop
// colourisation change and the "ImmersiveColorSet" setting change.
bool isThemeChangeMessage(UINT message, LPARAM lParam);

} // namespace win32
