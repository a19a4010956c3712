#pragma once
// The fonts every first screen draws with, made ready off the UI thread: the
// system's font database (fontconfig reads its configuration and font list) and
// the embedded icon font. Started when the module starts (the launcher has begun
// reading the system font list by then), it runs while the UI thread waits for
// the saved settings; a UI thread that needs a font sooner waits for the font
// database's lock instead of doing the same work twice.

class StartupFonts {
public:
    // Starts the work on the global thread pool (which the application waits
    // for when it ends); nothing happens on a second call.
    static void prepareInBackground();
};
