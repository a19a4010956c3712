#pragma once
// A strip of captioned figures across a module screen, optionally with thin
// rules between them.
//
//   auto *strip = new FigureStrip(true, this);
//   const int deployed = strip->addFigure("Deployed", "0", AppTheme::info());
//   strip->setValue(deployed, QString::number(n));

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class ElidedLabel;
class QLabel;

class FigureStrip : public QWidget {
    Q_OBJECT
public:
    explicit FigureStrip(bool rulesBetween = false, QWidget *parent = nullptr);

    // Adds a figure at the right end; gives its position for setValue.
    int addFigure(const QString &caption, const QString &value, const QColor &valueColour = {});
    void setValue(int figure, const QString &value);
    void setValueColour(int figure, const QColor &colour);

    int count() const { return int(m_values.size()); }
    QString caption(int figure) const;
    QString value(int figure) const;

private:
    bool m_rules;
    QHBoxLayout *m_layout;
    QList<QLabel *> m_captions;
    QList<ElidedLabel *> m_values;
};
