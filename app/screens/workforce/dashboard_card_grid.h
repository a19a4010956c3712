#pragma once
// The dashboard's key-figure cards in a grid whose column count follows the
// width it is given: 4 columns over 1100 logical pixels, 2 over 650, else 1;
// 16 pixels between cards; each card 2.1 times as wide as it is high.

#include <QSize>
#include <QWidget>

class DashboardCardGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 16;
    static constexpr double aspectRatio = 2.1;

    explicit DashboardCardGrid(QWidget *parent = nullptr);

    static int columnsFor(int width);
    static QSize cardSizeFor(int width);
    static int heightFor(int width, int cardCount);

    void addCard(QWidget *card);
    int columnCount() const { return columnsFor(width()); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeCards();
    QList<QWidget *> m_cards;
};
