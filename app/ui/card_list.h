#pragma once
// A list of cards and headings drawn by one delegate, in list order, with no
// widget per card: a list of 20,000 cards costs little more than its records.
//
//   auto *list = new CardList(this);
//   list->setModel(m_model);                  // a CardListModel
//   connect(list, &CardList::buttonClicked, this, [this](int row) { ... });
//
// A card's button is pressed with the mouse, or with Enter or Space on the
// focused card. Inside a page that scrolls as a whole, setFitToContents(true)
// makes the list as tall as its cards and lets the page do the scrolling.

#include <QListView>

class CardList : public QListView {
    Q_OBJECT
public:
    explicit CardList(QWidget *parent = nullptr);

    void setModel(QAbstractItemModel *model) override;

    void setFitToContents(bool fit);
    // The height of every entry together.
    int contentHeight() const;

signals:
    // The button of the card in row `row` was pressed.
    void buttonClicked(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void fitHeight();
    bool m_fit = false;
};
