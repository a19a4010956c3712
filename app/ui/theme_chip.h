#pragma once
// The shell's theme chip: a dot in the theme's primary colour, a palette icon and
// the first word of the theme's name; it follows global::themeNotifier (an index
// outside 0 to 8 shows entry 0) and its tooltip reads
// "Workspace Theme: <name> (Click to switch)". Clicking it emits clicked().

#include <QAbstractButton>

class ThemeChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit ThemeChip(QWidget *parent = nullptr);

    // The entry shown (after clamping).
    int shownIndex() const { return m_index; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void follow(int themeIndex);
    int m_index = 0;
};
