// The launcher run as a real process on the offscreen platform, from a private
// copy of the program folder whose data folder holds a stand-in module (see
// test_module.cpp), another library, or nothing.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include "test_program.h"

namespace {

enum class Data { TestModule, LibraryWithoutEntry, Nothing };

struct Run {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
    QByteArray out;
    QByteArray err;
};

class ProgramFolder {
public:
    explicit ProgramFolder(Data data)
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::copy(QStringLiteral(LAUNCHER), program()));
        if (data == Data::Nothing)
            return;
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("data")));
        const QString source = data == Data::TestModule ? QStringLiteral(TEST_MODULE) : QStringLiteral(NO_ENTRY_MODULE);
        QVERIFY(QFile::copy(source, m_dir.filePath(QStringLiteral("data/" MODULE_FILE_NAME))));
    }

    QString program() const { return m_dir.filePath(QStringLiteral("Varnel_Crewmark")); }
    QString path() const { return m_dir.path(); }

    // Runs the program through the shell, so that arguments can carry any bytes.
    Run run(const QString &shellArguments = QString()) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), m_dir.path());
        process.setProcessEnvironment(env);
        process.start(QStringLiteral("/bin/sh"),
                      {QStringLiteral("-c"), QStringLiteral("exec \"$0\" ") + shellArguments, program()});
        Run result;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return result;
        }
        result.exitCode = process.exitCode();
        result.status = process.exitStatus();
        result.out = process.readAllStandardOutput();
        result.err = process.readAllStandardError();
        return result;
    }

private:
    QTemporaryDir m_dir;
};

// The lines of `err` that are not Qt's own start-up notes.
QList<QByteArray> ownLines(const QByteArray &err)
{
    QList<QByteArray> lines;
    for (const QByteArray &line : err.split('\n'))
        if (!line.isEmpty() && !line.startsWith("QStandardPaths:") && !line.contains("propagateSizeHints"))
            lines.append(line);
    return lines;
}

} // namespace

class LauncherProcessTest : public QObject {
    Q_OBJECT
private slots:
    void failsWithoutAWorkingModule_data();
    void failsWithoutAWorkingModule();
    void closingTheWindowEndsWithZero();
    void argumentsReachTheModule();
};

void LauncherProcessTest::failsWithoutAWorkingModule_data()
{
    QTest::addColumn<int>("data");
    QTest::addColumn<QString>("arguments");
    QTest::newRow("no data folder") << int(Data::Nothing) << QString();
    QTest::newRow("library without the entry") << int(Data::LibraryWithoutEntry) << QString();
    QTest::newRow("entry fails") << int(Data::TestModule) << QStringLiteral("fail-entry");
    QTest::newRow("root fails after start") << int(Data::TestModule) << QStringLiteral("fail-ready");
}

void LauncherProcessTest::failsWithoutAWorkingModule()
{
    QFETCH(int, data);
    QFETCH(QString, arguments);
    const ProgramFolder folder(static_cast<Data>(data));
    const Run run = folder.run(arguments);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(ownLines(run.err), QList<QByteArray>{"Failed to create view controller."});
    QVERIFY2(!run.out.contains("visible=1"), run.out.constData());
}

void LauncherProcessTest::closingTheWindowEndsWithZero()
{
    const ProgramFolder folder(Data::TestModule);
    const Run run = folder.run();
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(ownLines(run.err).isEmpty(), run.err.constData());
    // Hidden while the module builds its root, shown once it is built.
    QVERIFY2(run.out.contains("entry visible=0 title=Varnel Crewmark pos=10,10 size=1280x720\n"), run.out.constData());
    QVERIFY2(run.out.contains("ready visible=1 title=Varnel Crewmark"), run.out.constData());
    QVERIFY(run.out.contains("data=" + QDir(folder.path()).filePath(QStringLiteral("data")).toUtf8() + "\n"));
    QVERIFY(run.out.contains("assets=" + QDir(folder.path()).filePath(QStringLiteral("data/assets")).toUtf8() + "\n"));
}

void LauncherProcessTest::argumentsReachTheModule()
{
    const ProgramFolder folder(Data::TestModule);
    // In order, without the program path; Qt's own options too; a byte sequence
    // that is not UTF-8 arrives as an empty text.
    const Run run = folder.run(QStringLiteral("first 'Zo\u00EB two' \"$(printf '\\377')\" -style fusion ''"));
    QCOMPARE(run.exitCode, 0);
    const QByteArray expected = "argc=6\n"
                                "arg=" + QByteArray("first").toHex() + "\n"
                                "arg=" + QByteArray("Zo\xC3\xAB two").toHex() + "\n"
                                "arg=\n"
                                "arg=" + QByteArray("-style").toHex() + "\n"
                                "arg=" + QByteArray("fusion").toHex() + "\n"
                                "arg=\n";
    QVERIFY2(run.out.startsWith(expected), run.out.constData());
}

CREWMARK_TEST_GUILESS_MAIN(LauncherProcessTest)
#include "tst_launcher_process.moc"
