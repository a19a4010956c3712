#include "ui/startup_fonts.h"

#include "ui/icon_font.h"

#include <QFontDatabase>
#include <QThreadPool>

#include <atomic>

void StartupFonts::prepareInBackground()
{
    static std::atomic_bool started = false;
    if (started.exchange(true))
        return;
    QThreadPool::globalInstance()->start([] {
        // Both calls are thread-safe: the font database guards itself, and the
        // icon font is registered once behind a function-local static.
        QFontDatabase::families();
        IconFont::family();
    });
}
