#pragma once
// A drop-down menu entry with an icon font glyph and its own text colour (the
// shell's avatar menu draws "Sign Out" in rose red). Clicking it, or Enter while
// it is the menu's active entry, triggers the action it belongs to.
//
//   QWidgetAction *a = MenuRow::add(menu, "logout", "Sign Out", AppTheme::critical(), "logout");

#include <QWidget>

class QMenu;
class QWidgetAction;

class MenuRow : public QWidget {
    Q_OBJECT
public:
    // Adds a row to `menu`; `value` goes into the action's data.
    static QWidgetAction *add(QMenu *menu, const QString &iconName, const QString &text, const QColor &colour,
                              const QString &value);

    // An invalid colour: the text colour of the current theme.
    MenuRow(const QString &iconName, const QString &text, const QColor &colour, QWidget *parent = nullptr);

    QColor shownColour() const;

signals:
    void chosen();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;
    QSize sizeHint() const override;

private:
    QString m_icon;
    QString m_text;
    QColor m_colour;
    bool m_hover = false;
};
