#pragma once
// A navigation entry of the shell, drawn in the fixed navy panel colours:
// a compact side-list row (icon then label) or a bottom-bar tab (icon over label).
//
//   auto *row = new NavigationButton(item, NavigationButton::Shape::SideRow, panel);
//   row->setMarked(index == selectedIndex);

#include "ui/navigation_item.h"

#include <QAbstractButton>

class NavigationButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Shape { SideRow, BottomTab };

    NavigationButton(const NavigationItem &item, Shape shape, QWidget *parent = nullptr);

    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }
    NavigationItem item() const { return m_item; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    NavigationItem m_item;
    Shape m_shape;
    bool m_marked = false;
    bool m_hover = false;
};
