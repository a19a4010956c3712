/*
 * Joins fixed names onto the program folder to describe what the window will load. Nothing here
 * touches the disk, so a missing module shows only when the window loads it.
 */
#include "engine_project.h"

#include <QDir>

QString EngineProject::moduleFileName()
{
    return QStringLiteral(CREWMARK_MODULE_FILE_NAME);
}

EngineProject EngineProject::forProgramFolder(const QString &programFolder, QList<QByteArray> entryArguments)
{
    const QDir data(QDir(programFolder).filePath(QLatin1String(dataFolderName)));
    EngineProject project;
    project.dataPath = data.path();
    project.assetsPath = data.filePath(QLatin1String(assetsFolderName));
    project.modulePath = data.filePath(moduleFileName());
    project.entryArguments = std::move(entryArguments);
    return project;
}
