#pragma once
// "Select System Theme": one row per catalogue entry, in order, the current one
// marked (current: its index equals global::themeNotifier, unclamped, so an
// out-of-range index marks none). Choosing a row calls changeTheme and closes
// the dialog at once; "Close" changes nothing. Deletes itself when closed.
//
//   (new ThemeSelectorDialog(this))->open();

#include <QDialog>

class ThemeOptionRow;

class ThemeSelectorDialog : public QDialog {
    Q_OBJECT
public:
    explicit ThemeSelectorDialog(QWidget *parent = nullptr);

    QList<ThemeOptionRow *> rows() const { return m_rows; }

private:
    void choose(int index);
    QList<ThemeOptionRow *> m_rows;
};
