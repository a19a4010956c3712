#include "ui/tab_page.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

TabPage::TabPage(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_bar = new QTabBar(this);
    m_bar->setExpanding(false);
    m_bar->setUsesScrollButtons(true);
    m_bar->setElideMode(Qt::ElideNone);
    m_bar->setDrawBase(true);
    m_bar->setDocumentMode(true);
    layout->addWidget(m_bar);

    m_views = new QStackedWidget(this);
    layout->addWidget(m_views, 1);

    connect(m_bar, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < m_views->count())
            m_views->setCurrentIndex(index);
        emit currentChanged(index);
    });
}

int TabPage::addTab(const QString &title, QWidget *view)
{
    m_views->addWidget(view);
    // Titles are shown as written: "&" is not a shortcut mark.
    QString shown = title;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return m_bar->addTab(shown);
}

int TabPage::count() const
{
    return m_bar->count();
}

int TabPage::currentIndex() const
{
    return m_bar->currentIndex();
}

void TabPage::setCurrentIndex(int index)
{
    m_bar->setCurrentIndex(index);
}

QWidget *TabPage::view(int index) const
{
    return m_views->widget(index);
}

QWidget *TabPage::currentView() const
{
    return m_views->currentWidget();
}

QString TabPage::tabText(int index) const
{
    QString title = m_bar->tabText(index);
    title.replace(QStringLiteral("&&"), QStringLiteral("&"));
    return title;
}
