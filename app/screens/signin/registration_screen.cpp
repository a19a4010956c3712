#include "screens/signin/registration_screen.h"

#include "api/api_service.h"
#include "session/global.h"
#include "screens/signin/sign_in_outcome.h"
#include "theme/app_theme.h"
#include "ui/busy_button.h"
#include "ui/card_scroller.h"
#include "ui/field_grid.h"
#include "ui/enter_key.h"
#include "ui/icon_font.h"
#include "ui/message_bar.h"
#include "ui/screen_stack.h"
#include "ui/sign_in_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>


RegistrationScreen::RegistrationScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("registrationScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Title bar with the back control.
    auto *bar = new QFrame(this);
    bar->setProperty("themeRole", QStringLiteral("header"));
    bar->setFixedHeight(56);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 16, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("backButton"));
    back->setAutoRaise(true);
    back->setToolTip(QStringLiteral("Back"));
    back->setIcon(IconFont::icon(QStringLiteral("arrow_back"), AppTheme::current().headerIcon));
    back->setIconSize(QSize(22, 22));
    back->setCursor(Qt::PointingHandCursor);
    EnterKey::activates(back);
    connect(back, &QToolButton::clicked, this, [this] {
        if (ScreenStack *stack = ScreenStack::of(this))
            stack->pop();
    });
    barRow->addWidget(back);
    auto *barTitle = new QLabel(QStringLiteral("Create Company Account"), bar);
    barTitle->setProperty("themeRole", QStringLiteral("headerTitle"));
    barRow->addWidget(barTitle, 1);
    outer->addWidget(bar);

    m_scroll = new CardScroller([](int width) { return qMin(500, width - 48); }, this);
    outer->addWidget(m_scroll, 1);
    QFrame *cardFrame = m_scroll->card();
    QVBoxLayout *card = m_scroll->cardLayout();
    card->setSpacing(12);

    auto *heading = new QLabel(QStringLiteral("Create Company Account"), cardFrame);
    QFont hf = heading->font();
    hf.setPixelSize(22);
    hf.setWeight(QFont::Bold);
    heading->setFont(hf);
    card->addWidget(heading);
    auto *intro = new QLabel(QStringLiteral("Enter company credentials and authorization passcode to set up workspace."),
                             cardFrame);
    intro->setWordWrap(true);
    intro->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    card->addWidget(intro);
    card->addSpacing(6);

    // The entry dialogs' field grid, with the sign-in cards' captions.
    auto *grid = new FieldGrid(cardFrame, [](const QString &text, QWidget *parent) {
        return SignInCard::fieldCaption(text, parent);
    });
    grid->setSpacing(12, 12);
    m_firstName = new QLineEdit;
    m_firstName->setObjectName(QStringLiteral("firstNameField"));
    grid->add(QStringLiteral("First Name"), m_firstName);
    m_lastName = new QLineEdit;
    m_lastName->setObjectName(QStringLiteral("lastNameField"));
    grid->add(QStringLiteral("Last Name"), m_lastName);
    m_company = new QLineEdit;
    m_company->setObjectName(QStringLiteral("companyField"));
    grid->add(QStringLiteral("Company Name *"), m_company, FieldGrid::Width::Full);
    m_email = new QLineEdit;
    m_email->setObjectName(QStringLiteral("workEmailField"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    grid->add(QStringLiteral("Work Email *"), m_email, FieldGrid::Width::Full);
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setEchoMode(QLineEdit::Password);
    grid->add(QStringLiteral("Password *"), m_password, FieldGrid::Width::Full);
    m_passcode = new QLineEdit;
    m_passcode->setObjectName(QStringLiteral("passcodeField"));
    m_passcode->setEchoMode(QLineEdit::Password);
    grid->add(QStringLiteral("Internal Passcode *"), m_passcode, FieldGrid::Width::Full);
    m_phone = new QLineEdit;
    m_phone->setObjectName(QStringLiteral("phoneField"));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    grid->add(QStringLiteral("Phone / Mobile Number"), m_phone, FieldGrid::Width::Full);
    card->addWidget(grid);
    card->addSpacing(8);

    m_create = new BusyButton(QStringLiteral("Create Company Account"), cardFrame);
    m_create->setObjectName(QStringLiteral("createAccountButton"));
    m_create->setMinimumHeight(48);
    connect(m_create, &QPushButton::clicked, this, &RegistrationScreen::submit);
    // Enter in any field submits the form, like the button.
    for (QLineEdit *field : {m_firstName, m_lastName, m_company, m_email, m_password, m_passcode, m_phone})
        connect(field, &QLineEdit::returnPressed, this, &RegistrationScreen::submit);
    card->addWidget(m_create);

    card->addWidget(SignInCard::inquiriesFooter(cardFrame));
}

void RegistrationScreen::submit()
{
    QCoro::connect(_handleRegister(), this, [] {});
}

void RegistrationScreen::showEvent(QShowEvent *)
{
    // The first field takes the keyboard focus when the screen opens.
    if (!m_focused) {
        m_focused = true;
        m_firstName->setFocus(Qt::OtherFocusReason);
    }
}

void RegistrationScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_create->setBusy(busy);
}

void RegistrationScreen::showMessage(const QString &text)
{
    MessageBar::show(this, text, MessageBar::Style::Error);
}

QCoro::Task<> RegistrationScreen::_handleRegister()
{
    if (m_busy)
        co_return;
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text().trimmed();
    const QString company = m_company->text().trimmed();
    const QString passcode = m_passcode->text().trimmed();
    if (email.isEmpty() || password.isEmpty() || company.isEmpty() || passcode.isEmpty()) {
        showMessage(QStringLiteral("Please fill all required fields."));
        co_return;
    }
    if (passcode != global::registrationPasscode) {
        showMessage(QStringLiteral("Invalid internal security passcode. Company setup denied."));
        co_return;
    }

    // Every value handed to the call is a named copy made before the await: no
    // temporary, conditional or field text takes part in the awaited expression.
    QString firstName = m_firstName->text().trimmed();
    if (firstName.isEmpty())
        firstName = QStringLiteral("Admin");
    const QString lastName = m_lastName->text().trimmed();
    const QString phone = m_phone->text().trimmed();

    QPointer self(this);
    setBusy(true);
    QCoro::Task<QVariantMap> call = ApiService::registerCompany(company, email, firstName, lastName, phone, password);
    const QVariantMap result = co_await std::move(call);
    if (!self)
        co_return;
    setBusy(false);

    if (isSignInSuccess(result)) {
        emit signedIn();
        co_return;
    }
    if (!isVisible())
        co_return;
    const QString message = result.value(QStringLiteral("message")).toString();
    showMessage(message.isEmpty() ? QStringLiteral("Registration failed.") : message);
}

void RegistrationScreen::resizeEvent(QResizeEvent *)
{
    m_scroll->placeCard();
}

void RegistrationScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppTheme::current().windowBackground);
}
