#include "screens/settings/settings_screen.h"

#include "api/api_service.h"
#include "screens/settings/recent_changes_card.h"
#include "screens/settings/settings_form.h"
#include "screens/settings/team_card.h"
#include "screens/settings/theme_tile.h"
#include "session/global.h"
#include "theme/app_theme.h"
#include "ui/flow_layout.h"
#include "ui/icon_font.h"
#include "ui/message_bar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The cards keep the default theme's navy panel, so their texts are set light
// here whatever the theme's own text colour is.
const QString kCardStyle = QStringLiteral(
    "QFrame#settingsCard { background-color: #131F3D; border: 1px solid #1E325C; border-radius: 14px; }"
    "QFrame#settingsCard QLabel { color: #E2E8F0; background: transparent; border: none; }"
    "QFrame#settingsCard QLabel#cardNote { color: #94A3B8; }"
    "QFrame#settingsCard QLabel#cardHeading { font-size: 16px; font-weight: bold; }");

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("settingsCard"));
    frame->setStyleSheet(kCardStyle);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    return frame;
}

QLabel *label(const QString &text, const QString &objectName, QWidget *parent, bool wrap = false)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(objectName);
    l->setWordWrap(wrap);
    return l;
}

QLabel *icon(const QString &name, const QColor &colour, QWidget *parent)
{
    auto *l = new QLabel(IconFont::glyph(name), parent);
    l->setFont(IconFont::font(22));
    l->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return l;
}

// A caption over a field, as the entry dialogs show them.
QWidget *captioned(const QString &caption, QLineEdit *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto *l = label(caption, QStringLiteral("fieldLabel"), box);
    l->setBuddy(field);
    field->setParent(box);
    field->setAccessibleName(caption);
    v->addWidget(l);
    v->addWidget(field);
    return box;
}

} // namespace

SettingsScreen::SettingsScreen(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);

    auto *page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    auto *rows = new QVBoxLayout(page);
    rows->setContentsMargins(24, 24, 24, 24);
    rows->setSpacing(20);
    // A block of the page, centred at most `maxWidth` wide.
    auto centred = [page, rows](QWidget *block, int maxWidth) {
        block->setParent(page);
        block->setMaximumWidth(maxWidth);
        auto *row = new QHBoxLayout;
        row->addStretch(0);
        row->addWidget(block, 1);
        row->addStretch(0);
        rows->addLayout(row);
    };
    auto *content = new QWidget(page);
    centred(content, kMaxContentWidth);
    scroll->setWidget(page);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    auto *title = label(QStringLiteral("Agency & System Settings"), QStringLiteral("pageTitle"), content);
    QFont tf = title->font();
    tf.setPixelSize(22);
    tf.setWeight(QFont::Bold);
    title->setFont(tf);
    auto *subtitle = label(QStringLiteral("Manage agency profile, currency parameters, theme preferences, and system settings."),
                           QStringLiteral("pageSubtitle"), content, true);
    subtitle->setStyleSheet(QStringLiteral("color: #94A3B8;"));
    auto *heading = new QVBoxLayout;
    heading->setSpacing(4);
    heading->addWidget(title);
    heading->addWidget(subtitle);
    column->addLayout(heading);

    column->addWidget(buildThemeCard());
    column->addWidget(buildSystemProfileCard());
    column->addWidget(buildCompanyProfileCard());
    // The team and its record of changes are the owner's; a manager never sees
    // them. Their tables take the page's whole width.
    if (global::userType == 1)
        centred(buildTeamCards(), kMaxTeamWidth);
    rows->addStretch(1);

    markCurrentTheme(global::themeNotifier.value());
    connect(&global::themeNotifier, &global::ThemeNotifier::changed, this, &SettingsScreen::markCurrentTheme);
}

QWidget *SettingsScreen::buildThemeCard()
{
    QFrame *frame = card(this);
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(icon(QStringLiteral("palette"), AppTheme::deepOrange(), frame));
    top->addWidget(label(QStringLiteral("Workspace Theme & Appearance"), QStringLiteral("cardHeading"), frame));
    top->addStretch(1);
    auto *tag = label(QStringLiteral("Default: Deep Orange"), QStringLiteral("defaultTag"), frame);
    tag->setStyleSheet(QStringLiteral("QLabel { color: #FF5722; background-color: rgba(255,87,34,40); border: 1px solid "
                                      "rgba(255,87,34,90); border-radius: 6px; padding: 2px 8px; font-size: 11px; "
                                      "font-weight: bold; }"));
    top->addWidget(tag);
    layout->addLayout(top);

    layout->addWidget(label(QStringLiteral("Our primary default theme is Deep Orange, Gray, White, and Black. Customers can "
                                           "choose their own custom theme below."),
                            QStringLiteral("cardNote"), frame, true));

    auto *tiles = new QWidget(frame);
    auto *flow = new FlowLayout(12, tiles);
    for (const ThemeOption &option : themeCatalogue) {
        auto *tile = new ThemeTile(option, tiles);
        flow->addWidget(tile);
        m_tiles.append(tile);
        connect(tile, &ThemeTile::chosen, this, [](int index) { QCoro::connect(changeTheme(index), qApp, [] {}); });
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    tiles->setSizePolicy(policy);
    layout->addWidget(tiles);
    return frame;
}

QWidget *SettingsScreen::buildSystemProfileCard()
{
    QFrame *frame = card(this);
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    top->addWidget(icon(QStringLiteral("shield"), AppTheme::info(), frame));
    top->addWidget(label(QStringLiteral("Company System Profile"), QStringLiteral("cardHeading"), frame));
    top->addStretch(1);
    layout->addLayout(top);
    auto *code = label(QStringLiteral("Company Code: ") + global::dataId, QStringLiteral("companyCode"), frame);
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont cf = code->font();
    cf.setWeight(QFont::DemiBold);
    code->setFont(cf);
    layout->addWidget(code);
    layout->addWidget(label(QStringLiteral("All workforce, client contracts, timesheets, and accounting records are scoped "
                                           "exclusively to this company account."),
                            QStringLiteral("cardNote"), frame, true));
    return frame;
}

QWidget *SettingsScreen::buildCompanyProfileCard()
{
    QFrame *frame = card(this);
    auto *layout = static_cast<QVBoxLayout *>(frame->layout());
    layout->addWidget(label(QStringLiteral("Company Profile"), QStringLiteral("cardHeading"), frame));

    const SettingsForm start = SettingsForm::fromSession();
    m_businessName = new QLineEdit(start.businessName);
    m_currency = new QLineEdit(start.currency);
    m_accessCode = new QLineEdit(start.accessCode);
    m_accessCode->setEchoMode(QLineEdit::Password);
    m_serverUrl = new QLineEdit(start.serverUrl);

    // Why a field cannot be saved, under the field.
    auto problemLabel = [frame](const QString &name) {
        auto *l = label(QString(), name, frame, true);
        l->setStyleSheet(QStringLiteral("color: #F43F5E;"));
        l->hide();
        return l;
    };
    m_currencyProblem = problemLabel(QStringLiteral("currencyProblem"));
    m_serverUrlProblem = problemLabel(QStringLiteral("serverUrlProblem"));

    layout->addWidget(captioned(QStringLiteral("Business Name"), m_businessName, frame));
    auto *pair = new QHBoxLayout;
    pair->setSpacing(16);
    auto *currencyBox = captioned(QStringLiteral("Currency (e.g. OMR, SAR, AED, USD)"), m_currency, frame);
    currencyBox->layout()->addWidget(m_currencyProblem);
    pair->addWidget(currencyBox, 1, Qt::AlignTop);
    pair->addWidget(captioned(QStringLiteral("Admin Access Code"), m_accessCode, frame), 1, Qt::AlignTop);
    layout->addLayout(pair);
    auto *serverBox = captioned(QStringLiteral("Central Server URL"), m_serverUrl, frame);
    serverBox->layout()->addWidget(m_serverUrlProblem);
    layout->addWidget(serverBox);
    // How long the two values that the sign-in does not keep hold.
    layout->addWidget(label(QStringLiteral("The business name is kept on this computer until the next sign-in, which "
                                           "shows the company's registered name again. The currency holds until the "
                                           "program is closed."),
                            QStringLiteral("cardNote"), frame, true));

    auto *buttons = new QHBoxLayout;
    m_save = new QPushButton(IconFont::icon(QStringLiteral("save"), Qt::white), QStringLiteral("Save Settings"), frame);
    m_save->setCursor(Qt::PointingHandCursor);
    m_logout = new QPushButton(IconFont::icon(QStringLiteral("logout"), AppTheme::critical()), QStringLiteral("Log Out"), frame);
    m_logout->setProperty("themeRole", QStringLiteral("outlined"));
    m_logout->setCursor(Qt::PointingHandCursor);
    m_logout->setStyleSheet(QStringLiteral("QPushButton { color: #F43F5E; border: 1px solid #F43F5E; background: transparent; }"
                                           "QPushButton:hover { background-color: rgba(244,63,94,30); }"));
    buttons->addWidget(m_save);
    buttons->addStretch(1);
    buttons->addWidget(m_logout);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, [this] { QCoro::connect(_saveSettings(), this, [] {}); });
    connect(m_logout, &QPushButton::clicked, this, [this] { QCoro::connect(_logout(), this, [] {}); });
    return frame;
}

QWidget *SettingsScreen::buildTeamCards()
{
    auto *box = new QWidget(this);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(20);
    QFrame *teamFrame = card(box);
    m_team = new TeamCard(teamFrame);
    teamFrame->layout()->addWidget(m_team);
    QFrame *changesFrame = card(box);
    m_changes = new RecentChangesCard(changesFrame);
    changesFrame->layout()->addWidget(m_changes);
    v->addWidget(teamFrame);
    v->addWidget(changesFrame);
    // A team change is a change record of its own.
    connect(m_team, &TeamCard::teamChanged, m_changes, &RecentChangesCard::refresh);
    return box;
}

void SettingsScreen::markCurrentTheme(int index)
{
    for (ThemeTile *tile : std::as_const(m_tiles))
        tile->setCurrent(tile->index() == index);
}

QCoro::Task<> SettingsScreen::_saveSettings()
{
    QPointer self(this);
    SettingsForm form;
    form.businessName = m_businessName->text();
    form.currency = m_currency->text();
    form.accessCode = m_accessCode->text();
    form.serverUrl = m_serverUrl->text();
    // An address that cannot work or a blank currency is refused beside its
    // field, and nothing is saved.
    const SettingsForm::Problems problems = form.problems();
    for (const auto &[shown, text] : {std::pair{m_currencyProblem, problems.currency},
                                      std::pair{m_serverUrlProblem, problems.serverUrl}}) {
        shown->setText(text);
        shown->setVisible(!text.isEmpty());
    }
    if (problems.any()) {
        MessageBar::show(this, QStringLiteral("The settings were not saved: ")
                                   + (problems.currency.isEmpty() ? problems.serverUrl : problems.currency),
                         MessageBar::Style::Error);
        co_return;
    }
    form.applyToSession();
    co_await global::saveUserSetting();
    if (!self)
        co_return;
    MessageBar::show(this, QStringLiteral("✓ Settings saved successfully."));
    emit saved();
}

QCoro::Task<> SettingsScreen::_logout()
{
    QPointer self(this);
    co_await ApiService::logout();
    if (!self)
        co_return;
    emit signedOut();
}

QString SettingsScreen::currencyProblem() const
{
    return m_currencyProblem->isHidden() ? QString() : m_currencyProblem->text();
}

QString SettingsScreen::serverUrlProblem() const
{
    return m_serverUrlProblem->isHidden() ? QString() : m_serverUrlProblem->text();
}
