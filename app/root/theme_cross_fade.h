#pragma once
// Restyles a window in place behind a cross-fade: the window as it looks now is
// grabbed into an overlay, the change is applied underneath, and the overlay
// fades out over `durationMs`. A hidden window is changed at once.

#include <functional>

class QWidget;

class ThemeCrossFade {
public:
    static void run(QWidget *window, int durationMs, const std::function<void()> &change);
};
