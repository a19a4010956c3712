#pragma once
// What the module is started with, built from the data folder beside the program:
// the module library, the assets folder and the entry arguments.

#include <QByteArray>
#include <QList>
#include <QString>

struct EngineProject {
    QString dataPath;      // <program folder>/data
    QString assetsPath;    // <data>/assets
    QString modulePath;    // <data>/libapp.so, <data>/app.dll
    QList<QByteArray> entryArguments;

    static constexpr const char *dataFolderName = "data";
    static constexpr const char *assetsFolderName = "assets";

    // The module's file name on this platform.
    static QString moduleFileName();

    static EngineProject forProgramFolder(const QString &programFolder, QList<QByteArray> entryArguments);
};
