#pragma once
// A full-width action button that, while busy, is disabled and shows a small
// white progress circle in place of its caption.
//
//   m_signIn = new BusyButton("Sign In to Portal", this);
//   m_signIn->setBusy(true);  ...  m_signIn->setBusy(false);

#include <QPushButton>

class ProgressCircle;

class BusyButton : public QPushButton {
    Q_OBJECT
public:
    explicit BusyButton(const QString &caption, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QString caption() const { return m_caption; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_caption;
    bool m_busy = false;
    bool m_hadFocus = false;
    ProgressCircle *m_circle;
};
