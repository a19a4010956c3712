#include "ui/figure_strip.h"

#include "ui/elided_label.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

FigureStrip::FigureStrip(bool rulesBetween, QWidget *parent) : QWidget(parent), m_rules(rulesBetween)
{
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(20);
}

int FigureStrip::addFigure(const QString &caption, const QString &value, const QColor &valueColour)
{
    if (m_rules && !m_values.isEmpty()) {
        auto *rule = new QFrame(this);
        rule->setFrameShape(QFrame::VLine);
        rule->setFixedWidth(1);
        rule->setStyleSheet(QStringLiteral("background: rgba(255,255,255,30); border: none;"));
        m_layout->addWidget(rule);
    }
    auto *box = new QVBoxLayout;
    box->setSpacing(4);
    auto *captionLabel = new QLabel(caption, this);
    captionLabel->setObjectName(QStringLiteral("figureCaption"));
    captionLabel->setStyleSheet(QStringLiteral("color: #94A3B8; font-size: 12px;"));
    // A narrow window wraps the captions and elides the values (whole in the
    // tooltip) rather than growing.
    captionLabel->setWordWrap(true);
    auto *valueLabel = new ElidedLabel(this);
    valueLabel->setText(value);
    valueLabel->setObjectName(QStringLiteral("figureValue"));
    QFont vf = valueLabel->font();
    vf.setPixelSize(20);
    vf.setWeight(QFont::Bold);
    valueLabel->setFont(vf);
    box->addWidget(captionLabel);
    box->addWidget(valueLabel);
    m_layout->addLayout(box, 1);
    m_captions.append(captionLabel);
    m_values.append(valueLabel);
    const int index = int(m_values.size()) - 1;
    if (valueColour.isValid())
        setValueColour(index, valueColour);
    return index;
}

void FigureStrip::setValue(int figure, const QString &value)
{
    if (figure >= 0 && figure < m_values.size())
        m_values[figure]->setText(value);
}

void FigureStrip::setValueColour(int figure, const QColor &colour)
{
    if (figure >= 0 && figure < m_values.size())
        m_values[figure]->setStyleSheet(colour.isValid() ? QStringLiteral("color: %1;").arg(colour.name(QColor::HexArgb))
                                                         : QString());
}

QString FigureStrip::caption(int figure) const
{
    return figure >= 0 && figure < m_captions.size() ? m_captions[figure]->text() : QString();
}

QString FigureStrip::value(int figure) const
{
    return figure >= 0 && figure < m_values.size() ? m_values[figure]->text() : QString();
}
