#include "screens/settings/recent_changes_card.h"

#include "api/api_service.h"
#include "models/shown_time.h"
#include "theme/app_theme.h"
#include "ui/icon_font.h"
#include "ui/message_bar.h"
#include "ui/module_page.h"
#include "ui/record_table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowsShown = 8;

// The card keeps its navy panel in every theme, so its outlined buttons keep
// light texts of their own.
const QString kPanelButton = QStringLiteral(
    "QPushButton { color: #E2E8F0; border: 1px solid #334B7A; border-radius: 8px; background: transparent; padding: 6px 14px; }"
    "QPushButton:hover { background-color: rgba(56,189,248,30); }"
    "QPushButton:disabled { color: #64748B; border-color: #1E325C; }");

QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.first(1).toUpper() + text.mid(1);
}

} // namespace

std::vector<Column<ChangeRecord>> RecentChangesCard::columns()
{
    return {
        {"When", [](const ChangeRecord &c) { return Cell::plain(shownTime(c.at)); }, 150},
        {"Who", [](const ChangeRecord &c) { return Cell::bold(c.who()); }, 170},
        {"What", [](const ChangeRecord &c) { return Cell::coloured(capitalised(c.action), AppTheme::info()); }, 120},
        {"Record", [](const ChangeRecord &c) { return Cell::plain(c.record()); }, 120},
        {"Old \u2192 New", [](const ChangeRecord &c) { return Cell::plain(c.changes()); }},
    };
}

RecentChangesCard::RecentChangesCard(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    auto *icon = new QLabel(IconFont::glyph(QStringLiteral("history")), this);
    icon->setFont(IconFont::font(22));
    icon->setStyleSheet(QStringLiteral("color: %1;").arg(AppTheme::info().name()));
    top->addWidget(icon);
    auto *heading = new QLabel(QStringLiteral("Recent Changes"), this);
    heading->setObjectName(QStringLiteral("cardHeading"));
    top->addWidget(heading);
    top->addStretch(1);
    m_refresh = new QPushButton(IconFont::icon(QStringLiteral("refresh"), AppTheme::info()), QStringLiteral("Refresh"), this);
    m_refresh->setStyleSheet(kPanelButton);
    m_refresh->setCursor(Qt::PointingHandCursor);
    top->addWidget(m_refresh);
    layout->addLayout(top);

    auto *note = new QLabel(QStringLiteral("Every save, sign-in and team change of the company, newest first, with who made "
                                           "it. Passwords never appear here."),
                            this);
    note->setObjectName(QStringLiteral("cardNote"));
    note->setWordWrap(true);
    layout->addWidget(note);

    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("changesProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color: #F43F5E;"));
    m_problem->hide();
    layout->addWidget(m_problem);

    m_model = new RecordTableModel<ChangeRecord>(columns(), this);
    m_table = new RecordTable(this);
    m_table->setModel(m_model);
    m_table->setEmptyText(QStringLiteral("Loading changes…"));
    m_table->setFixedHeight(m_table->horizontalHeader()->sizeHint().height()
                            + kRowsShown * m_table->verticalHeader()->defaultSectionSize() + 2 * m_table->frameWidth());
    layout->addWidget(m_table);

    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    m_older = new QPushButton(IconFont::icon(QStringLiteral("expand_more"), AppTheme::info()), QStringLiteral("Load older"), this);
    m_older->setStyleSheet(kPanelButton);
    m_older->setCursor(Qt::PointingHandCursor);
    m_older->setEnabled(false);
    bottom->addWidget(m_older);
    bottom->addStretch(1);
    layout->addLayout(bottom);

    connect(m_refresh, &QPushButton::clicked, this, &RecentChangesCard::refresh);
    connect(m_older, &QPushButton::clicked, this, [this] { QCoro::connect(_load(true), this, [] {}); });
    refresh();
}

void RecentChangesCard::refresh()
{
    QCoro::connect(_load(false), this, [] {});
}

QString RecentChangesCard::loadProblem() const
{
    return m_problem->isHidden() ? QString() : m_problem->text();
}

QCoro::Task<> RecentChangesCard::_load(bool older)
{
    QPointer self(this);
    // The latest request wins: an older page that answers after a refresh
    // started is dropped.
    const quint64 generation = ++m_loadGeneration;
    const qint64 before = older && m_model->totalCount() > 0 ? m_model->records().back().id : 0;
    m_older->setEnabled(false);
    const ApiResult<QList<ChangeRecord>> page = co_await ApiService::getChanges(before, kPageSize);
    if (!self || generation != m_loadGeneration)
        co_return;
    if (!page.ok()) {
        const QString text = ModulePage::failureText(page.failure, QStringLiteral("The changes could not be loaded"));
        m_problem->setText(text);
        m_problem->show();
        MessageBar::show(this, text, MessageBar::Style::Error);
        m_older->setEnabled(older || m_model->totalCount() > 0);
        m_table->setEmptyText(QString());
        emit loaded();
        co_return;
    }
    m_problem->hide();
    std::vector<ChangeRecord> records;
    if (older)
        records = m_model->records();
    records.insert(records.end(), page.value.cbegin(), page.value.cend());
    m_model->reset(std::move(records));
    // A short page is the oldest one.
    const bool more = page.value.size() == kPageSize;
    m_older->setEnabled(more);
    m_older->setText(more ? QStringLiteral("Load older") : QStringLiteral("No older changes"));
    m_table->setEmptyText(QStringLiteral("No changes recorded yet."));
    emit loaded();
}
