#pragma once
// A drop-down that never asks for more width than it is given: a choice too
// long for its width is shown cut with "…", and the whole text of the chosen
// entry is its tooltip; the open list elides its long entries too. So a
// 300-character worker name cannot widen or sideways-scroll a dialog.
//
//   auto *box = new ChoiceBox;
//   box->addItem(longName, value);   // shown "Mohammed Abdul Rahman Al-…"

#include <QComboBox>

class ChoiceBox : public QComboBox {
    Q_OBJECT
public:
    explicit ChoiceBox(QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void updateToolTip();
};
