#include "ui/field_grid.h"

#include "ui/elided_label.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

FieldGrid::FieldGrid(QWidget *parent, CaptionMaker caption) : QWidget(parent), m_caption(std::move(caption))
{
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(16);
    m_grid->setVerticalSpacing(12);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    if (!m_caption) {
        m_caption = [](const QString &text, QWidget *p) {
            // A caption never widens its field: cut with "…", whole in its tooltip.
            auto *label = new ElidedLabel(p);
            label->setText(text);
            label->setObjectName(QStringLiteral("fieldLabel"));
            return label;
        };
    }
}

void FieldGrid::setSpacing(int horizontal, int vertical)
{
    m_grid->setHorizontalSpacing(horizontal);
    m_grid->setVerticalSpacing(vertical);
}

void FieldGrid::add(const QString &label, QWidget *field, Width width)
{
    if (width == Width::Full && m_column != 0) {
        ++m_row;
        m_column = 0;
    }
    auto *box = new QWidget(this);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    QLabel *caption = m_caption(label, box);
    caption->setBuddy(field);
    field->setParent(box);
    field->setAccessibleName(label);
    v->addWidget(caption);
    v->addWidget(field);
    m_grid->addWidget(box, m_row, m_column, 1, width == Width::Full ? 2 : 1);
    m_fields.append(field);
    if (width == Width::Full || m_column == 1) {
        ++m_row;
        m_column = 0;
    } else {
        m_column = 1;
    }
}
