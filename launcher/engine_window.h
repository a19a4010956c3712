#pragma once
// The main window: loads the application module from the engine project's data
// folder, lets it build its root inside the window and shows the window only once
// the root is built. Closing the window is reported through closed().

#include "engine_project.h"
#include "module_api.h"

#include <QLibrary>
#include <QWidget>

#include <vector>

class EngineWindow : public QWidget {
    Q_OBJECT
public:
    explicit EngineWindow(EngineProject project, QWidget *parent = nullptr);

    // Titles the still hidden window, loads the module and calls its entry. False
    // when the module, its entry or its start fails.
    bool create(const QString &title);

signals:
    void rootReady();  // the module built its root; the window is now shown
    void rootFailed(); // the module could not build its root after starting
    void closed();     // the user closed the window

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    static void onReady(void *context, int ok);

    EngineProject m_project;
    QLibrary m_module;
    // Everything the host record points at lives as long as the window.
    QByteArray m_dataPath;
    QByteArray m_assetsPath;
    std::vector<const char *> m_arguments;
    CrewmarkModuleHost m_host{};
    bool m_answered = false;
};
