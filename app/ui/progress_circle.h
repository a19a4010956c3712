#pragma once
// A small turning arc: the busy sign of buttons and of loading screens. It turns
// only while shown.
//
//   auto *spinner = new ProgressCircle(Qt::white, 18, parent);

#include <QColor>
#include <QWidget>

class QVariantAnimation;

class ProgressCircle : public QWidget {
    Q_OBJECT
public:
    explicit ProgressCircle(const QColor &colour = {}, int diameter = 36, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    void setColour(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    QColor m_colour;
    int m_diameter;
    QVariantAnimation *m_turn;
};
