/*
 * Shows the sign-in card and runs the sign-in. Enter in the password field and the button both
 * start _handleLogin(), which checks the input, marks the screen busy, waits for ApiService::login
 * and then either emits signedIn() or shows an error. m_busy allows one request at a time. The
 * card is sized by a CardScroller that is told of every resize, while the background is painted by
 * the screen itself.
 */
#include "screens/signin/login_screen.h"

#include "api/api_service.h"
#include "session/global.h"
#include "screens/signin/sign_in_outcome.h"
#include "screens/signin/registration_screen.h"
#include "theme/app_theme.h"
#include "ui/busy_button.h"
#include "ui/card_scroller.h"
#include "ui/enter_key.h"
#include "ui/icon_font.h"
#include "ui/message_bar.h"
#include "ui/screen_stack.h"
#include "ui/sign_in_card.h"
#include "ui/tint.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The glyph is a character of the icon font, so the label needs that font set to draw it as a
// picture.
QLabel *brandBadge(QWidget *parent)
{
    auto *badge = new QLabel(IconFont::glyph(QStringLiteral("groups")), parent);
    badge->setFont(IconFont::font(30));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(56, 56);
    badge->setStyleSheet(QStringLiteral("QLabel { color: white; border-radius: 14px; border: none;"
                                        " background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #FF7043, stop:1 #FF5722); }"));
    return badge;
}

} // namespace

LoginScreen::LoginScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("loginScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // Gives the card's width for a given screen width: 460 above 900, otherwise all but 48 pixels.
    // A width of 1200 gives 460, 900 gives 852 and 360 gives 312, so the card is widest just below
    // the switch.
    m_scroll = new CardScroller([](int width) { return width > 900 ? 460 : width - 48; }, this);
    outer->addWidget(m_scroll);
    m_card = m_scroll->card();
    QVBoxLayout *card = m_scroll->cardLayout();

    card->addWidget(brandBadge(m_card), 0, Qt::AlignHCenter);
    card->addSpacing(6);
    auto *title = new QLabel(QStringLiteral("Varnel Crewmark"), m_card);
    title->setObjectName(QStringLiteral("loginTitle"));
    QFont tf = title->font();
    tf.setPixelSize(26);
    tf.setWeight(QFont::Bold);
    title->setFont(tf);
    title->setAlignment(Qt::AlignCenter);
    card->addWidget(title);
    auto *subtitle = new QLabel(QStringLiteral("Manpower & Labour Supply Operations ERP"), m_card);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setWordWrap(true);
    subtitle->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    card->addWidget(subtitle);
    card->addSpacing(18);

    const QColor iconColour = QColor(0x94, 0xA3, 0xB8);
    card->addWidget(SignInCard::fieldCaption(QStringLiteral("Email Address"), m_card));
    // Starts with the e-mail the session holds, so it is empty when there is none.
    m_email = new QLineEdit(global::userEmail, m_card);
    m_email->setObjectName(QStringLiteral("emailField"));
    m_email->setPlaceholderText(QStringLiteral("operations@gulfmanpower.com"));
    // The hints steer on-screen keyboards; they do not check what is typed, which is left to
    // _handleLogin().
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->addAction(IconFont::icon(QStringLiteral("email"), iconColour), QLineEdit::LeadingPosition);
    card->addWidget(m_email);
    card->addSpacing(6);

    card->addWidget(SignInCard::fieldCaption(QStringLiteral("Password"), m_card));
    m_password = new QLineEdit(global::userPassword, m_card);
    m_password->setObjectName(QStringLiteral("passwordField"));
    m_password->setPlaceholderText(QStringLiteral("••••••••"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_password->addAction(IconFont::icon(QStringLiteral("lock"), iconColour), QLineEdit::LeadingPosition);
    // The field starts hidden, so the icon and tooltip set here must match what togglePassword()
    // uses for the hidden state.
    m_eye = m_password->addAction(IconFont::icon(QStringLiteral("visibility_off"), iconColour), QLineEdit::TrailingPosition);
    m_eye->setObjectName(QStringLiteral("passwordEye"));
    m_eye->setToolTip(QStringLiteral("Show password"));
    connect(m_eye, &QAction::triggered, this, &LoginScreen::togglePassword);
    // The coroutine is started with this screen as its context; the empty callback is there
    // because nothing is left to do when it ends.
    connect(m_password, &QLineEdit::returnPressed, this, [this] { QCoro::connect(_handleLogin(), this, [] {}); });
    card->addWidget(m_password);
    card->addSpacing(14);
    setTabOrder(m_email, m_password);

    m_signIn = new BusyButton(QStringLiteral("Sign In to Portal"), m_card);
    m_signIn->setObjectName(QStringLiteral("signInButton"));
    m_signIn->setMinimumHeight(48);
    connect(m_signIn, &QPushButton::clicked, this, [this] { QCoro::connect(_handleLogin(), this, [] {}); });
    card->addWidget(m_signIn);
    card->addSpacing(10);

    auto *createRow = new QHBoxLayout;
    createRow->setSpacing(0);
    createRow->addStretch(1);
    auto *need = new QLabel(QStringLiteral("Need a company workspace? "), m_card);
    need->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    createRow->addWidget(need);
    auto *create = new QPushButton(QStringLiteral("Create Company"), m_card);
    create->setObjectName(QStringLiteral("createCompanyLink"));
    create->setFlat(true);
    create->setCursor(Qt::PointingHandCursor);
    create->setStyleSheet(QStringLiteral("QPushButton { color: #FF5722; font-weight: bold; background: transparent;"
                                         " border: none; padding: 0; }"
                                         "QPushButton:hover { text-decoration: underline; }"
                                         "QPushButton:focus { text-decoration: underline; border-bottom: 2px solid #FF5722; }"));
    EnterKey::activates(create);
    connect(create, &QPushButton::clicked, this, &LoginScreen::_openRegistration);
    createRow->addWidget(create);
    createRow->addStretch(1);
    card->addLayout(createRow);
    card->addSpacing(8);

    card->addWidget(SignInCard::inquiriesFooter(m_card));
}

// The field's echo mode is itself the state, so there is no separate flag that could drift from
// what is drawn.
bool LoginScreen::isPasswordHidden() const
{
    return m_password->echoMode() == QLineEdit::Password;
}

// hide is the state being switched to. The icon shows that state, while the tooltip names what the
// next click will do: a hidden password has the crossed-out eye and "Show password".
void LoginScreen::togglePassword()
{
    const bool hide = !isPasswordHidden();
    m_password->setEchoMode(hide ? QLineEdit::Password : QLineEdit::Normal);
    const QColor iconColour = QColor(0x94, 0xA3, 0xB8);
    m_eye->setIcon(IconFont::icon(hide ? QStringLiteral("visibility_off") : QStringLiteral("visibility"), iconColour));
    m_eye->setToolTip(hide ? QStringLiteral("Show password") : QStringLiteral("Hide password"));
}

// Sets the flag and the button together. The flag is what _handleLogin() tests, because Enter in
// the password field does not pass through the button.
void LoginScreen::setBusy(bool busy)
{
    m_busy = busy;
    m_signIn->setBusy(busy);
}

// Checks run from cheap to costly, and a failed one ends with a message before any request is
// made. The fields keep their text after a failure, so the user can correct it and try again.
QCoro::Task<> LoginScreen::_handleLogin()
{
    if (m_busy)
        co_return; // one sign-in at a time
    const QString email = m_email->text().trimmed();
    const QString password = m_password->text().trimmed();
    // Tested before the e-mail's form, so that an empty field gets its own message and not the one
    // about an invalid address.
    if (email.isEmpty() || password.isEmpty()) {
        _showSnackbar(QStringLiteral("Please enter both email and password."));
        co_return;
    }
    if (!global::isEmailValid(email)) {
        _showSnackbar(QStringLiteral("Please enter a valid email address."));
        co_return;
    }

    // The screen may be destroyed while the server answers. After the co_await this guard is
    // tested before any member is used, setBusy() included.
    QPointer self(this);
    setBusy(true);
    QCoro::Task<QVariantMap> call = ApiService::login(email, password);
    const QVariantMap result = co_await std::move(call);
    if (!self)
        co_return;
    // Cleared before the result is examined, so both outcomes leave the screen ready for another
    // attempt.
    setBusy(false);

    if (isSignInSuccess(result)) {
        // Even with the registration screen on top: the user is signed in now.
        emit signedIn();
        co_return;
    }
    // A missing key gives an empty string, and the general text then takes the place of the
    // server's message.
    const QString message = result.value(QStringLiteral("message")).toString();
    _showSnackbar(message.isEmpty() ? QStringLiteral("Invalid email or password.") : message);
}

void LoginScreen::_showSnackbar(const QString &text)
{
    MessageBar::show(this, text, MessageBar::Style::Error);
}

// The stack is looked up from this widget. If there is none, nothing happens, and no registration
// screen is created that would be left without an owner.
void LoginScreen::_openRegistration()
{
    if (ScreenStack *stack = ScreenStack::of(this))
        stack->push(new RegistrationScreen());
}

void LoginScreen::showEvent(QShowEvent *)
{
    // The e-mail field takes the keyboard focus when the screen opens.
    if (!m_focused) {
        // Set at the first show, so when the screen is shown again the focus stays where the user
        // left it.
        m_focused = true;
        m_email->setFocus(Qt::OtherFocusReason);
    }
}

// The card does not follow the window by itself; its place is worked out again from the new size.
void LoginScreen::resizeEvent(QResizeEvent *)
{
    m_scroll->placeCard();
}

void LoginScreen::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The theme is read at each paint, so a newly chosen theme appears with the next repaint.
    p.fillRect(rect(), AppTheme::current().windowBackground);
    // Two large faint circles: orange near the top-left, cyan near the bottom-right.
    const qreal big = qMax(width(), height()) * 0.45;
    // Without a pen the circles have no outline. Sizes follow the longer side: at 1000 by 600, big
    // is 450, so the orange circle has radius 315 around (80, 30) and the cyan one radius 360
    // around (950, 570). Both run past the edges and are cut off there.
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(AppTheme::deepOrange(), 0.08));
    p.drawEllipse(QPointF(width() * 0.08, height() * 0.05), big * 0.7, big * 0.7);
    p.setBrush(withOpacity(AppTheme::info(), 0.07));
    p.drawEllipse(QPointF(width() * 0.95, height() * 0.95), big * 0.8, big * 0.8);
}
