#pragma once
// The fonts every first screen draws with, made ready off the UI thread: the
// system's font database (fontconfig reads its configuration and font list) and
// the embedded icon font. Started when the module starts (the launcher has begun
// reading the system font list by then), it runs while the UI thread waits for
// the saved settings; a UI thread that needs a font sooner waits for the font
// database's lock instead of doing the same work twice.
//
// Fonts shipped with the program (the Windows package's <data>/assets/fonts,
// where the screens' and the invoice's families are not the system's own) are
// added to the font database first, so every screen finds them.

#include <QString>

class StartupFonts {
public:
    // Starts the work on the global thread pool (which the application waits
    // for when it ends); nothing happens on a second call. `shippedFonts` is a
    // folder of .ttf/.otf files to add (none when empty or absent).
    static void prepareInBackground(const QString &shippedFonts = QString());

    // Adds every .ttf and .otf file of `folder` to the font database; the
    // number of files added.
    static int addShippedFonts(const QString &folder);
};
