#include "ui/module_page.h"

#include "api/api_failure.h"
#include "ui/figure_strip.h"
#include "ui/form_dialog.h"
#include "ui/message_bar.h"
#include "ui/page_header.h"
#include "ui/progress_circle.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

ModulePage::ModulePage(const QString &title, const QString &subtitle, QWidget *parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 24, 24, 24);
    m_layout->setSpacing(20);
    m_header = new PageHeader(title, subtitle, this);
    m_layout->addWidget(m_header);

    // A load that failed, said until a later load succeeds.
    m_notice = new QFrame(this);
    m_notice->setObjectName(QStringLiteral("loadNotice"));
    m_notice->setStyleSheet(QStringLiteral("QFrame#loadNotice { background-color: rgba(244, 63, 94, 31); "
                                           "border: 1px solid rgba(244, 63, 94, 110); border-radius: 8px; }"
                                           "QFrame#loadNotice QLabel { background: transparent; border: none; }"));
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(12, 8, 8, 8);
    m_noticeText = new QLabel(m_notice);
    m_noticeText->setObjectName(QStringLiteral("loadNoticeText"));
    m_noticeText->setWordWrap(true);
    m_noticeText->setTextFormat(Qt::PlainText);
    m_noticeText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    noticeRow->addWidget(m_noticeText, 1);
    m_retry = new QPushButton(QStringLiteral("Retry"), m_notice);
    m_retry->setObjectName(QStringLiteral("loadNoticeRetry"));
    m_retry->setProperty("themeRole", QStringLiteral("outlined"));
    m_retry->hide();
    noticeRow->addWidget(m_retry, 0, Qt::AlignVCenter);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_retryLoad && !isLoading())
            m_retryLoad();
    });
    m_notice->hide();
    m_layout->addWidget(m_notice);

    m_stack = new QStackedWidget(this);
    m_blank = new QWidget(m_stack); // no body yet: the header stays at the top
    m_stack->addWidget(m_blank);
    m_loading = new QWidget(m_stack);
    auto *centre = new QVBoxLayout(m_loading);
    centre->addWidget(new ProgressCircle({}, 40, m_loading), 0, Qt::AlignCenter);
    m_stack->addWidget(m_loading);
    m_layout->addWidget(m_stack, 1);
    m_stack->setCurrentWidget(m_blank);
}

void ModulePage::setFigureStrip(FigureStrip *strip)
{
    if (m_strip)
        return;
    m_strip = strip;
    strip->setParent(this);
    m_layout->insertWidget(m_layout->indexOf(m_notice) + 1, strip);
}

void ModulePage::setToolbar(QWidget *toolbar)
{
    if (m_toolbar)
        return;
    m_toolbar = toolbar;
    toolbar->setParent(this);
    m_layout->insertWidget(m_layout->indexOf(m_stack), toolbar);
}

LoadTicket ModulePage::beginLoad()
{
    ++m_loadGeneration;
    setLoading(true);
    return LoadTicket(this, m_loadGeneration, &m_loadGeneration);
}

void ModulePage::endLoad(const LoadTicket &ticket)
{
    if (!ticket.isCurrent())
        return;
    setLoading(false);
    emit loadFinished();
}

QString ModulePage::failureText(const ApiFailure &failure, const QString &what)
{
    const QString reason = failure.describe();
    return what.isEmpty() ? reason : what + QStringLiteral(": ") + reason;
}

void ModulePage::reportFailure(const ApiFailure &failure, const QString &what)
{
    if (!failure.failed())
        return;
    MessageBar::show(this, failureText(failure, what), MessageBar::Style::Error);
}

void ModulePage::reportLoad(const ApiFailure &failure, const QString &what)
{
    reportFailure(failure, what);
    setLoadNotice(failure.failed() ? failureText(failure, what) : QString());
}

QString ModulePage::exampleFiguresText(const ApiFailure &failure)
{
    const bool unreached = failure.kind == ApiFailure::Kind::NoAnswer || failure.kind == ApiFailure::Kind::TimedOut;
    return (unreached ? QStringLiteral("Example figures \u2014 the server could not be reached: ")
                      : QStringLiteral("Example figures \u2014 the agency's figures could not be loaded: "))
           + failure.describe();
}

void ModulePage::reportExampleFigures(const ApiFailure &failure)
{
    if (!failure.failed()) {
        setLoadNotice({});
        return;
    }
    const QString text = exampleFiguresText(failure);
    MessageBar::show(this, text, MessageBar::Style::Error);
    setLoadNotice(text);
}

void ModulePage::setLoadNotice(const QString &text)
{
    m_noticeText->setText(text);
    m_noticeText->setToolTip(text);
    m_notice->setVisible(!text.isEmpty());
}

QString ModulePage::loadNotice() const
{
    return m_notice->isHidden() ? QString() : m_noticeText->text();
}

void ModulePage::setRetry(std::function<void()> retry)
{
    m_retryLoad = std::move(retry);
    m_retry->setVisible(bool(m_retryLoad));
}

bool ModulePage::settleSave(FormDialog *dialog, const ApiFailure &failure, const QString &what)
{
    reportFailure(failure, what);
    if (dialog)
        dialog->finishSave(!failure.failed(), failureText(failure, what));
    return !failure.failed();
}

void ModulePage::setBody(QWidget *body)
{
    if (m_body) {
        m_stack->removeWidget(m_body);
        m_body->deleteLater();
    }
    m_body = body;
    m_stack->addWidget(body);
    if (!isLoading())
        m_stack->setCurrentWidget(body);
}

void ModulePage::setLoading(bool loading)
{
    m_loadingFlag = loading;
    if (loading)
        m_stack->setCurrentWidget(m_loading);
    else
        m_stack->setCurrentWidget(m_body ? m_body : m_blank);
}

bool ModulePage::isLoading() const
{
    return m_loadingFlag;
}
