#pragma once
// One row of the theme selector: a dot in the option's primary colour (with a
// check mark when current), the name (and a "DEFAULT" tag for entry 0), the
// description, and the four preview circles. A current row is tinted with its
// primary colour at 15 % and has a 2-pixel border in it.

#include "theme/theme_option.h"

#include <QAbstractButton>

class ThemeOptionRow : public QAbstractButton {
    Q_OBJECT
public:
    ThemeOptionRow(const ThemeOption &option, bool current, QWidget *parent = nullptr);

    const ThemeOption &option() const { return m_option; }
    bool isCurrent() const { return m_current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ThemeOption m_option;
    bool m_current;
};
