#pragma once
// One colour theme of the catalogue as a tile of the settings page, 230 pixels
// wide: the theme's colour (checked when current) and its four preview colours,
// its name (with "DEFAULT" for the first entry) and its description cut at two
// lines. Drawn on the fixed navy panel, so it reads the same under every theme.
// A click (or Space / Enter) emits chosen(index).

#include "theme/theme_option.h"

#include <QWidget>

class ThemeTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 230;
    static constexpr int kHeight = 112;

    explicit ThemeTile(const ThemeOption &option, QWidget *parent = nullptr);

    int index() const { return m_option.index; }
    bool isCurrent() const { return m_current; }
    void setCurrent(bool current);

    QSize sizeHint() const override { return {kWidth, kHeight}; }

    // The description as drawn in `width` pixels with `font`: at most two lines,
    // the second cut with an ellipsis when the text goes on.
    static QStringList descriptionLines(const QString &text, const QFont &font, int width);

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QFont nameFont() const;
    QFont descriptionFont() const;

    ThemeOption m_option;
    bool m_current = false;
};
