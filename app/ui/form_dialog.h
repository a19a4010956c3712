#pragma once
// The entry dialog of the module screens: a title, fields in rows of two (or one
// full-width field), "Cancel" and one confirm button.
//
// The confirm button first asks the validator: a refusal (a text naming the
// field, e.g. "Company Name is required.") is shown above the buttons and the
// dialog stays as it is. Otherwise the dialog turns busy (confirm button shows
// progress, it and Cancel do nothing, Escape does not close it, the fields
// cannot be edited) and emits confirmed(): the screen sends its request from
// there and settles it with finishSave(): a completed save closes and deletes
// the dialog; a failed or timed-out one ends the busy state and shows the
// reason above the buttons, with everything the user typed still in place.
// The dialog never hides while its request runs, so a screen has one dialog
// per form on screen, never a stack of hidden ones. The time limit is the
// request's own (ApiService's saves and postJson have one). A cancelled dialog
// deletes itself.
//
//   auto *dlg = new FormDialog("Register Hiring Contractor", "Save Contractor", this);
//   QLineEdit *name  = dlg->addText("Company Name *", {}, FormDialog::Width::Full);
//   QLineEdit *limit = dlg->addText("Credit Limit (OMR)", "15000");
//   dlg->setValidator([=]() -> QString {
//       if (name->text().trimmed().isEmpty())
//           return FormDialog::requiredProblem("Company Name *");   // "Company Name is required."
//       return TypedNumber::read("Credit Limit (OMR)", limit->text(), NumberRange::amount()).problem;
//   });
//   connect(dlg, &FormDialog::confirmed, this, [=] {
//       _saveClient(client, dlg);       // ends with dlg->finishSave(...) (ModulePage::settleSave)
//   });
//   dlg->open();

#include "models/choice.h"
#include "ui/busy_button.h"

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

    FormDialog(const QString &title, const QString &confirmText, QWidget *parent = nullptr);

    QLineEdit *addText(const QString &label, const QString &initial = {}, Width width = Width::Half);
    // A drop-down of labelled values with `current` selected. A current value that
    // is not among the choices is added as its own entry, so it stays selected and
    // is kept unless the user picks another. A long choice is elided, whole in
    // the tooltip (a ChoiceBox).
    QComboBox *addChoice(const QString &label, const QList<Choice> &choices, const QString &current,
                         Width width = Width::Half);
    // A calendar date, shown and read as yyyy-MM-dd.
    QDateEdit *addDate(const QString &label, const QDate &initial, Width width = Width::Half);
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

    // Settles a confirmed dialog: saved, it closes and goes away; not saved,
    // it stops being busy and shows `failure` above the buttons, the fields
    // as the user left them.
    void finishSave(bool saved, const QString &failure = {});
    // The failure or refusal shown, empty when none.
    QString failureText() const;
    // Shows a refusal or failure above the buttons (empty: hides it).
    void showFailure(const QString &text);

    // Asked when the confirm button is pressed: an empty answer lets the
    // dialog go ahead; any other text is shown and nothing is confirmed.
    void setValidator(std::function<QString()> validator);
    // The same without a reason: false refuses silently.
    void setValidator(std::function<bool()> validator);
    // "<label without its * mark> is required."
    static QString requiredProblem(const QString &label);

    // A confirmed dialog waiting for its request: see above.
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);

    // Escape and the window's close do nothing while busy.
    void reject() override;
    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }
    QString title() const;

protected:
    // Opens tall enough for every field when the screen has the room, and
    // grows when a failure is shown; the fields scroll only when it has not.
    void showEvent(QShowEvent *event) override;

signals:
    // The confirm button passed the validator; the dialog is busy until
    // finishSave().
    void confirmed();

private:
    void confirm();
    // Grows the dialog to show every field and the failure, as far as the
    // screen has room.
    void fitHeight();

    FieldGrid *m_grid;
    class QScrollArea *m_scroll;
    std::function<QString()> m_validator;
    BusyButton *m_confirm;
    bool m_busy = false;
    QPushButton *m_cancel;
    QLabel *m_failure;
};
