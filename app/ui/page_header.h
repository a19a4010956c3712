#pragma once
// A module screen's header: title, subtitle under it, action buttons on the right.
//
//   auto *header = new PageHeader("Workforce & Labour Registry", {}, this);
//   QPushButton *add = header->addAction("Add New Labour", "person_add");
//   connect(add, &QPushButton::clicked, this, [this] { _openAddLabourDialog(); });
//   header->setSubtitle(QString("Tracking %1 of %2 ...").arg(n).arg(m));

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;

class PageHeader : public QWidget {
    Q_OBJECT
public:
    explicit PageHeader(const QString &title, const QString &subtitle = {}, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;

    // A button at the right end, after the ones added before. `primary` gives the
    // raised (filled) look, otherwise outlined.
    QPushButton *addAction(const QString &text, const QString &iconName = {}, bool primary = true);
    // Any other widget at the right end (a drop-down, a chip).
    void addWidget(QWidget *widget);

private:
    QLabel *m_title;
    QLabel *m_subtitle;
    QHBoxLayout *m_actions;
};
