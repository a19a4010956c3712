// The launcher's portable pieces: entry argument conversion, DPI arithmetic and
// the engine project's paths.

#include "command_line.h"
#include "dpi_scaling.h"
#include "engine_project.h"
#include "local_arguments.h"

#include <QTest>
#include "test_program.h"

class LauncherUnitsTest : public QObject {
    Q_OBJECT
private slots:
    void utf16Argument_data();
    void utf16Argument();
    void longArgumentIsCutAtTheLimit();
    void programPathIsDropped();
    void localArgument_data();
    void localArgument();
    void dpi_data();
    void dpi();
    void projectPaths();
};

void LauncherUnitsTest::utf16Argument_data()
{
    QTest::addColumn<std::u16string>("argument");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("ASCII") << std::u16string(u"--name") << QByteArray("--name");
    QTest::newRow("Latin") << std::u16string(u"Zo\u00EB") << QByteArray("Zo\xC3\xAB");
    QTest::newRow("Arabic") << std::u16string(u"\u0645\u0633\u0642\u0637") << QByteArray("\xD9\x85\xD8\xB3\xD9\x82\xD8\xB7");
    QTest::newRow("surrogate pair") << std::u16string(u"\U0001F600") << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("empty") << std::u16string() << QByteArray();
    QTest::newRow("unpaired high surrogate") << std::u16string{u'a', char16_t(0xD83D), u'b'} << QByteArray();
    QTest::newRow("high surrogate at the end") << std::u16string{u'a', char16_t(0xD83D)} << QByteArray();
    QTest::newRow("lone low surrogate") << std::u16string{char16_t(0xDE00), u'a'} << QByteArray();
}

void LauncherUnitsTest::utf16Argument()
{
    QFETCH(std::u16string, argument);
    QFETCH(QByteArray, utf8);
    QCOMPARE(QByteArray::fromStdString(command_line::utf16ToUtf8(argument)), utf8);
}

void LauncherUnitsTest::longArgumentIsCutAtTheLimit()
{
    const std::u16string longArgument(40000, u'x');
    QCOMPARE(command_line::utf16ToUtf8(longArgument).size(), command_line::maxArgumentUnits);
}

void LauncherUnitsTest::programPathIsDropped()
{
    using Arguments = std::vector<std::string>;
    const std::vector<std::u16string> commandLine{u"C:\\Program Files\\Varnel\\Varnel_Crewmark.exe", u"one",
                                                  std::u16string{char16_t(0xDC00)}, u"three"};
    QVERIFY(command_line::fromUtf16(commandLine) == (Arguments{"one", "", "three"}));
    QVERIFY(command_line::fromUtf16({u"program"}).empty());
    QVERIFY(command_line::fromUtf16({}).empty());

    const char *argv[] = {"/opt/varnel/Varnel_Crewmark", "a", "\xff", "c"};
    QCOMPARE(local_arguments::fromLocal(4, argv), (QList<QByteArray>{"a", "", "c"}));
}

void LauncherUnitsTest::localArgument_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("utf8");
    QTest::newRow("UTF-8") << QByteArray("Zo\xC3\xAB") << QByteArray("Zo\xC3\xAB");
    QTest::newRow("invalid byte") << QByteArray("a\xff") << QByteArray();
    QTest::newRow("cut sequence") << QByteArray("a\xC3") << QByteArray();
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << QByteArray();
}

void LauncherUnitsTest::localArgument()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, utf8);
    QCOMPARE(local_arguments::toUtf8(bytes.constData()), utf8);
}

void LauncherUnitsTest::dpi_data()
{
    QTest::addColumn<int>("dpi");
    QTest::addColumn<QPoint>("origin");
    QTest::addColumn<QSize>("size");
    QTest::newRow("100 %") << 96 << QPoint(10, 10) << QSize(1280, 720);
    QTest::newRow("125 %") << 120 << QPoint(12, 12) << QSize(1600, 900);
    QTest::newRow("150 %") << 144 << QPoint(15, 15) << QSize(1920, 1080);
    QTest::newRow("175 %") << 168 << QPoint(17, 17) << QSize(2240, 1260);
    QTest::newRow("200 %") << 192 << QPoint(20, 20) << QSize(2560, 1440);
}

void LauncherUnitsTest::dpi()
{
    QFETCH(int, dpi);
    QFETCH(QPoint, origin);
    QFETCH(QSize, size);
    const auto physical = dpi_scaling::toPhysical({10, 10}, {1280, 720}, dpi);
    QCOMPARE(QPoint(physical.origin.x, physical.origin.y), origin);
    QCOMPARE(QSize(physical.size.width, physical.size.height), size);
}

void LauncherUnitsTest::projectPaths()
{
    const EngineProject project = EngineProject::forProgramFolder(QStringLiteral("/opt/varnel"), {"x"});
    QCOMPARE(project.dataPath, QStringLiteral("/opt/varnel/data"));
    QCOMPARE(project.assetsPath, QStringLiteral("/opt/varnel/data/assets"));
    QCOMPARE(project.modulePath, QStringLiteral("/opt/varnel/data/") + EngineProject::moduleFileName());
#ifdef Q_OS_LINUX
    QCOMPARE(EngineProject::moduleFileName(), QStringLiteral("libapp.so"));
#endif
    QCOMPARE(project.entryArguments, QList<QByteArray>{"x"});
}

CREWMARK_TEST_GUILESS_MAIN(LauncherUnitsTest)
#include "tst_launcher_units.moc"
