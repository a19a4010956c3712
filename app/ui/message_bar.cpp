#include "ui/message_bar.h"

#include "ui/icon_font.h"
#include "theme/app_theme.h"
#include "ui/tint.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;
}

MessageBar *MessageBar::current(const QWidget *anchor)
{
    if (!anchor)
        return nullptr;
    for (MessageBar *bar : anchor->window()->findChildren<MessageBar *>(Qt::FindDirectChildrenOnly)) {
        if (bar->isVisible() || !bar->isHidden())
            return bar;
    }
    return nullptr;
}

MessageBar *MessageBar::show(QWidget *anchor, const QString &text, Style style)
{
    if (!anchor || !anchor->isVisible())
        return nullptr;
    QWidget *window = anchor->window();
    for (MessageBar *old : window->findChildren<MessageBar *>(Qt::FindDirectChildrenOnly))
        old->dismiss();
    auto *bar = new MessageBar(window, text, style);
    bar->place();
    bar->QFrame::show();
    bar->raise();
    return bar;
}

MessageBar::MessageBar(QWidget *window, const QString &text, Style style) : QFrame(window), m_style(style)
{
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_StyledBackground);
    const VisualTheme &theme = AppTheme::current();
    const QString border = style == Style::Error
        ? QStringLiteral("1px solid %1").arg(AppTheme::critical().name())
        : QStringLiteral("none");
    setStyleSheet(QStringLiteral("#messageBar { background: %1; border: %2; border-radius: %5px; }"
                                 "#messageBar #messageText { color: %3; font-size: %4px; font-weight: 600; background: transparent; border: none; }")
                      .arg(theme.messageBarBackground.name(), border, theme.messageBarText.name())
                      .arg(theme.bodyTextSize)
                      .arg(theme.messageBarRadius));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    if (style == Style::Error) {
        auto *icon = new QLabel(IconFont::glyph(QStringLiteral("error_outline")), this);
        icon->setFont(IconFont::font(20));
        icon->setObjectName(QStringLiteral("messageIcon"));
        icon->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(AppTheme::critical().name()));
        layout->addWidget(icon);
    }
    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);

    window->installEventFilter(this);
    QTimer::singleShot(kDurationMs, this, &MessageBar::dismiss);
}

QString MessageBar::text() const
{
    return m_text->text();
}

void MessageBar::dismiss()
{
    hide();
    deleteLater();
}

void MessageBar::place()
{
    QWidget *window = parentWidget();
    const int width = qMin(kMaxWidth, window->width() - 2 * kMargin);
    const int height = qMax(heightForWidth(width), sizeHint().height());
    setGeometry((window->width() - width) / 2, window->height() - height - kMargin, width, height);
}

bool MessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}
