#include "title_bar_theme.h"

#include <dwmapi.h>

#include <cwchar>

namespace win32 {

namespace {

constexpr wchar_t personalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t appsUseLightTheme[] = L"AppsUseLightTheme";

} // namespace

std::optional<bool> appsUseDarkTheme()
{
    DWORD light = 1;
    DWORD size = sizeof(light);
    if (RegGetValueW(HKEY_CURRENT_USER, personalizeKey, appsUseLightTheme, RRF_RT_REG_DWORD, nullptr, &light, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    return light == 0;
}

std::optional<bool> updateTitleBarTheme(HWND window, SetWindowAttribute setAttribute)
{
    const std::optional<bool> dark = appsUseDarkTheme();
    if (!dark)
        return std::nullopt;
    const BOOL value = *dark ? TRUE : FALSE;
    (setAttribute ? setAttribute : &DwmSetWindowAttribute)(window, darkModeAttribute, &value, sizeof(value));
    return dark;
}

bool isThemeChangeMessage(UINT message, LPARAM lParam)
{
    if (message == WM_DWMCOLORIZATIONCOLORCHANGED)
        return true;
    return message == WM_SETTINGCHANGE && lParam
        && std::wcscmp(reinterpret_cast<const wchar_t *>(lParam), L"ImmersiveColorSet") == 0;
}

} // namespace win32
