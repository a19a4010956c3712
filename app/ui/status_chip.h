#pragma once
// A rounded chip holding a short text (a status, a tag), in a ChipStyle.
//
//   auto *chip = new StatusChip("Deployed", ChipStyle::tinted(AppTheme::info()), parent);
//   chip->setChip("Available", ChipStyle::tinted(AppTheme::good()));
//
// The record table draws the same chip through StatusChip::paint, so a chip in a
// table cell and a chip widget look alike.

#include "ui/chip_style.h"

#include <QWidget>

class StatusChip : public QWidget {
    Q_OBJECT
public:
    explicit StatusChip(const QString &text = {}, const ChipStyle &style = ChipStyle::neutral(), QWidget *parent = nullptr);

    void setChip(const QString &text, const ChipStyle &style);
    QString text() const { return m_text; }
    ChipStyle style() const { return m_style; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The chip's size for `text` in `font` (semi-bold, as drawn).
    static QSize chipSize(const QString &text, const QFont &font);
    // Draws the chip at the left of `bounds`, centred vertically; the text is
    // elided when the chip would not fit.
    static void paint(QPainter *painter, const QRect &bounds, const QString &text, const ChipStyle &style,
                      const QFont &font);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    ChipStyle m_style;
};
