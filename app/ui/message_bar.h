#pragma once
// The brief message at the bottom of the window: floating, 4 seconds, one at a
// time per window (a newer one replaces the older at once).
//
//   MessageBar::show(this, "✓ Worker saved");                        // plain
//   MessageBar::show(this, "Please enter a valid email address.", MessageBar::Style::Error);
//
// `anchor` is any widget of the window (normally the screen itself); when it is
// not on display nothing is shown and nullptr comes back.

#include <QFrame>
#include <QPointer>

class QLabel;
class QTimer;

class MessageBar : public QFrame {
    Q_OBJECT
public:
    enum class Style { Plain, Error };
    static constexpr int kDurationMs = 4000;

    static MessageBar *show(QWidget *anchor, const QString &text, Style style = Style::Plain);
    // The message bar showing in `anchor`'s window, or nullptr.
    static MessageBar *current(const QWidget *anchor);

    QString text() const;
    Style style() const { return m_style; }
    void dismiss();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    MessageBar(QWidget *window, const QString &text, Style style);
    void place();

    QLabel *m_text = nullptr;
    Style m_style;
};
