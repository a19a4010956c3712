#include "ui/page_header.h"

#include "ui/icon_font.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    QFont tf = m_title->font();
    tf.setPixelSize(22);
    tf.setWeight(QFont::Bold);
    m_title->setFont(tf);
    // A long title wraps rather than widening the window.
    m_title->setWordWrap(true);
    m_subtitle = new QLabel(subtitle, this);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);

    m_actions = new QHBoxLayout;
    m_actions->setSpacing(8);
    row->addLayout(m_actions);
}

void PageHeader::setTitle(const QString &title)
{
    m_title->setText(title);
}

void PageHeader::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString PageHeader::title() const
{
    return m_title->text();
}

QString PageHeader::subtitle() const
{
    return m_subtitle->text();
}

QPushButton *PageHeader::addAction(const QString &text, const QString &iconName, bool primary)
{
    auto *button = new QPushButton(text, this);
    if (!primary)
        button->setProperty("themeRole", QStringLiteral("outlined"));
    button->setCursor(Qt::PointingHandCursor);
    if (!iconName.isEmpty())
        button->setIcon(IconFont::icon(iconName, primary ? QColor(Qt::white) : palette().color(QPalette::ButtonText)));
    m_actions->addWidget(button);
    return button;
}

void PageHeader::addWidget(QWidget *widget)
{
    widget->setParent(this);
    m_actions->addWidget(widget);
}
