#pragma once
// One card centred in a vertically scrolling area, its width chosen from the
// area's width by a rule (the sign-in screens: 460 when wider than 900, else the
// width less 24 on each side).
//
//   auto *scroller = new CardScroller([](int w) { return w > 900 ? 460 : w - 48; }, this);
//   QVBoxLayout *content = scroller->cardLayout();

#include <QScrollArea>
#include <functional>

class QFrame;
class QVBoxLayout;

class CardScroller : public QScrollArea {
    Q_OBJECT
public:
    using WidthRule = std::function<int(int availableWidth)>;

    explicit CardScroller(WidthRule rule, QWidget *parent = nullptr);

    QFrame *card() const { return m_card; }
    QVBoxLayout *cardLayout() const { return m_cardLayout; }
    // Chooses the card width again (done on every resize).
    void placeCard();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    WidthRule m_rule;
    QFrame *m_card;
    QVBoxLayout *m_cardLayout;
};
