#pragma once
// The entry dialog of the module screens: a title, fields in rows of two (or one
// full-width field), "Cancel" and one confirm button. The confirm button first
// asks the validator (a false answer keeps the dialog open, showing nothing),
// then closes the dialog, then emits confirmed(): the screen sends its request
// from there, after the dialog is gone. The dialog deletes itself once closed.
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
//       _saveClient(c);                 // the fields are still readable here
//   });
//   dlg->open();

#include <QDialog>
#include <functional>

class QComboBox;
class QGridLayout;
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
    // Any other field widget under a label.
    void addField(const QString &label, QWidget *field, Width width = Width::Half);

    // The value of the selected choice, or `fallback` when nothing is selected.
    static QString choiceValue(const QComboBox *box, const QString &fallback);

    void setValidator(std::function<bool()> validator);
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString title() const;

signals:
    // The confirm button passed the validator and the dialog has closed.
    void confirmed();

private:
    void confirm();

    QGridLayout *m_grid;
    int m_row = 0;
    int m_column = 0;
    std::function<bool()> m_validator;
    QPushButton *m_confirm;
    QPushButton *m_cancel;
};
