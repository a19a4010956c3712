#include "ui/module_page.h"

#include "ui/figure_strip.h"
#include "ui/page_header.h"
#include "ui/progress_circle.h"

#include <QStackedWidget>
#include <QVBoxLayout>

ModulePage::ModulePage(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 24, 24, 24);
    m_layout->setSpacing(20);
    m_header = new PageHeader(title, subtitle, this);
    m_layout->addWidget(m_header);

    m_stack = new QStackedWidget(this);
    m_blank = new QWidget(m_stack); // no body yet: the header stays at the top
    m_stack->addWidget(m_blank);
    m_loading = new QWidget(m_stack);
    auto *centre = new QVBoxLayout(m_loading);
    centre->addWidget(new ProgressCircle({}, 40, m_loading), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);
    m_layout->addWidget(m_stack, 1);
    m_stack->setCurrentWidget(m_blank);
}

void ModulePage::setFigureStrip(FigureStrip *strip)
{
    if (m_strip)
        return;
    m_strip = strip;
    strip->setParent(this);
    m_layout->insertWidget(1, strip);
}

void ModulePage::setBody(QWidget *body)
{
    if (m_body) {
        m_stack->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = body;
    m_stack->addWidget(body);
    if (!isLoading())
        m_stack->setCurrentWidget(body);
}

void ModulePage::setLoading(bool loading)
{
    m_loadingFlag = loading;
    if (loading)
        m_stack->setCurrentWidget(m_loading);
    else
        m_stack->setCurrentWidget(m_body ? m_body : m_blank);
}

bool ModulePage::isLoading() const
{
    return m_loadingFlag;
}
