#pragma once
// The entry dialog of the module screens: a title, fields in rows of two (or one
// full-width field), "Cancel" and one confirm button. The confirm button first
// asks the validator (a false answer keeps the dialog open, showing nothing),
// then hides the dialog, then emits confirmed(): the screen sends its request
// from there, after the dialog is off screen, and settles it with finishSave():
// a completed save deletes the dialog; a failed one opens it again with
// everything the user typed and the reason above the buttons. A cancelled
// dialog deletes itself.
//
//   auto *dlg = new FormDialog("Register Hiring Contractor", "Save Contractor", this);
//   QLineEdit *name  = dlg->addText("Company Name *", {}, FormDialog::Width::Full);
//   QLineEdit *phone = dlg->addText("Phone / Mobile");
//   QComboBox *terms = dlg->addChoice("Payment Terms",
//       {{"Immediate", "Immediate"}, {"Net 15 Days", "Net 15"}, {"Net 30 Days", "Net 30"}}, "Net 30");
//   dlg->setValidator([=] { return !name->text().trimmed().isEmpty(); });
//   connect(dlg, &FormDialog::confirmed, this, [=] {
//       Client c; c.company_name = name->text().trimmed();
//       c.payment_terms = FormDialog::choiceValue(terms, "Net 30"); ...
//       _saveClient(c, dlg);            // ends with dlg->finishSave(...)
//   });
//   dlg->open();

#include <QDate>
#include <QDialog>
#include <QPointer>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class FieldGrid;
class QLineEdit;
class QPushButton;

class FormDialog : public QDialog {
    Q_OBJECT
public:
    enum class Width { Half, Full };
    struct Choice {
        QString label;
        QString value;
    };

    FormDialog(const QString &title, const QString &confirmText, QWidget *parent = nullptr);

    QLineEdit *addText(const QString &label, const QString &initial = {}, Width width = Width::Half);
    // A drop-down of labelled values with `current` selected. A current value that
    // is not among the choices is added as its own entry, so it stays selected and
    // is kept unless the user picks another.
    QComboBox *addChoice(const QString &label, const QList<Choice> &choices, const QString &current,
                         Width width = Width::Half);
    // A calendar date, shown and read as yyyy-MM-dd.
    QDateEdit *addDate(const QString &label, const QDate &initial, Width width = Width::Half);
    // A month of a year ("December 2026"); read it with QDateEdit::date() (day 1).
    QDateEdit *addMonth(const QString &label, const QDate &initial, Width width = Width::Half);
    // A number typed as text with at most `decimals` decimals; the text stays
    // the user's (screens parse it by their own rules), the field only refuses
    // characters that cannot be part of a number.
    QLineEdit *addNumber(const QString &label, const QString &initial, int decimals = 2,
                         Width width = Width::Half);
    // Any other field widget under a label.
    void addField(const QString &label, QWidget *field, Width width = Width::Half);

    // Refills a drop-down, e.g. with choices loaded from the server after the
    // dialog opened, keeping `current` selected as addChoice does.
    static void setChoices(QComboBox *box, const QList<Choice> &choices, const QString &current);
    // The value of the selected choice, or `fallback` when nothing is selected.
    static QString choiceValue(const QComboBox *box, const QString &fallback);

    // Settles a confirmed dialog: saved, it goes away; not saved, it opens
    // again as the user left it, showing `failure` above the buttons.
    void finishSave(bool saved, const QString &failure = {});
    // The failure shown, empty when none.
    QString failureText() const;

    void setValidator(std::function<bool()> validator);
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString title() const;

protected:
    // Opens tall enough for every field when the screen has the room; the
    // fields scroll only when it has not.
    void showEvent(QShowEvent *event) override;

signals:
    // The confirm button passed the validator and the dialog has closed.
    void confirmed();

private:
    void confirm();

    FieldGrid *m_grid;
    class QScrollArea *m_scroll;
    std::function<bool()> m_validator;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
    QLabel *m_failure;
};
