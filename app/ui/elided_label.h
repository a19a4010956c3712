#pragma once
// A one-line label that never asks for more width than it is given: a text too
// long for its width is cut with "…" and the whole text becomes its tooltip. So
// a long company or worker name can never widen the window.
//
//   auto *title = new ElidedLabel(header);
//   title->setText(global::userCompany);   // text() stays the whole text

#include <QLabel>

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setText(const QString &text);   // hides QLabel::setText, which it calls
    bool isElided() const;
    QString shownText() const;           // the text as drawn at the current width

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;

private:
    void updateToolTip();
};
