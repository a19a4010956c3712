/*
 * Loads the module library, hands its entry a host record and waits for the module to answer
 * through onReady. The record holds raw pointers into this object's members, so they are filled
 * before the entry is called. The answer either shows the window or reports failure by signal.
 */
#include "engine_window.h"

#include <QCloseEvent>

EngineWindow::EngineWindow(EngineProject project, QWidget *parent)
    : QWidget(parent), m_project(std::move(project))
{
    setAttribute(Qt::WA_QuitOnClose, false); // the launcher ends the loop itself
}

bool EngineWindow::create(const QString &title)
{
    setWindowTitle(title);

    m_module.setFileName(m_project.modulePath);
    if (!m_module.load())
        return false;
    const auto entry = reinterpret_cast<CrewmarkModuleEntry>(m_module.resolve(CREWMARK_MODULE_ENTRY));
    if (!entry)
        return false;

    m_dataPath = m_project.dataPath.toUtf8();
    m_assetsPath = m_project.assetsPath.toUtf8();
    m_arguments.clear();
    for (const QByteArray &argument : std::as_const(m_project.entryArguments))
        m_arguments.push_back(argument.constData());
    // The null ends the array but is not counted: two arguments give three pointers and an
    // argumentCount of 2.
    m_arguments.push_back(nullptr);

    m_host.apiVersion = CREWMARK_MODULE_API_VERSION;
    m_host.window = static_cast<QWidget *>(this);
    m_host.dataPath = m_dataPath.constData();
    m_host.assetsPath = m_assetsPath.constData();
    m_host.argumentCount = int(m_project.entryArguments.size());
    m_host.arguments = m_arguments.data();
    m_host.context = this;
    m_host.ready = &EngineWindow::onReady;
    return entry(&m_host) == 0;
}

void EngineWindow::onReady(void *context, int ok)
{
    auto *self = static_cast<EngineWindow *>(context);
    // Only the first answer counts; later ones neither show the window nor emit again.
    if (self->m_answered)
        return;
    self->m_answered = true;
    if (!ok) {
        emit self->rootFailed();
        return;
    }
    self->showNormal();
    emit self->rootReady();
}

void EngineWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
