/*
 * Lays a picture of the old look over the window, applies the change beneath it, then fades the
 * picture out and deletes it.
 */
#include "root/theme_cross_fade.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

void ThemeCrossFade::run(QWidget *window, int durationMs, const std::function<void()> &change)
{
    if (!window || !window->isVisible() || durationMs <= 0) {
        change();
        return;
    }
    auto *overlay = new QLabel(window);
    overlay->setObjectName(QStringLiteral("themeCrossFade"));
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Grabbed before change() runs, or the picture would already hold the new look.
    overlay->setPixmap(window->grab());
    overlay->setGeometry(window->rect());
    overlay->show();
    overlay->raise();

    change();

    auto *effect = new QGraphicsOpacityEffect(overlay);
    effect->setOpacity(1.0);
    overlay->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", overlay);
    fade->setDuration(durationMs);
    fade->setStartValue(1.0);
    fade->setEndValue(0.0);
    // The effect and the animation belong to the overlay, so this deletion frees them too.
    QObject::connect(fade, &QPropertyAnimation::finished, overlay, &QObject::deleteLater);
    fade->start();
}
