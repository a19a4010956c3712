// The theme catalogue, AppTheme::getTheme and changeTheme.

#include "session/global.h"
#include "log_capture.h"
#include "preferences_fixture.h"
#include "theme/app_theme.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTest>

#include <QCoro/QCoroTask>
#include "test_program.h"

// Checks the theme catalogue, the colours that AppTheme::getTheme() derives from an entry, and how
// changeTheme() passes an index on. An index goes into global::themeNotifier unchanged, listeners
// hear of it, and then it is written to the preferences file; it is mapped to a valid entry when a
// theme is looked up. The notifier is shared by the tests, so init() resets it before each one.
// The tests that call changeTheme() create their own PreferencesFixture.
class ThemeTest : public QObject {
    Q_OBJECT
private slots:
    // Undoes what an earlier test left in the notifier, such as the 42 set by
    // currentFollowsTheNotifier().
    void init() { global::resetSessionToInitial(); }

    void catalogueHasNineEntriesInIndexOrder();
    void darkEntriesPreviewPrimarySurfaceWhiteBackground();
    void outOfRangeIndexGivesTheDefault_data();
    void outOfRangeIndexGivesTheDefault();
    void lightThemeRoles();
    void darkThemeRoles();
    void obsidianSharesPrimaryWithDefault();
    void styleSheetCarriesTheColours();
    void currentFollowsTheNotifier();

    void changeThemeNotifiesBeforeSaving();
    void changeThemeKeepsOtherKeysAndDoesNotClamp();
    void changeThemeFailureIsLoggedAndThemeStays();
};

void ThemeTest::catalogueHasNineEntriesInIndexOrder()
{
    // Checked first because the fixed positions up to 8 used below need nine entries; a failed
    // comparison leaves the test before at() is called.
    QCOMPARE(themeCatalogue.size(), 9);
    // The position in the list and the index field must agree, since a stored theme_index is such
    // a number. Inserting an entry in the middle would give users another theme than the one they
    // saved.
    for (int i = 0; i < themeCatalogue.size(); ++i)
        QCOMPARE(themeCatalogue.at(i).index, i);
    QCOMPARE(themeCatalogue.at(0).name, QStringLiteral("Executive Navy & Orange (Default)"));
    QCOMPARE(themeCatalogue.at(0).description,
             QString::fromUtf8("Default Theme \u2022 Deep Navy Blue, Slate Card, Vibrant Orange & Crisp White"));
    QCOMPARE(themeCatalogue.at(3).primaryColor, QColor::fromRgba(0xFFF59E0B));
    QCOMPARE(themeCatalogue.at(6).borderColor, QColor::fromRgba(0xFF242E5E));
    QCOMPARE(themeCatalogue.at(8).name, QStringLiteral("Daylight Sky (Clean Light)"));
    for (const ThemeOption &option : themeCatalogue)
        QCOMPARE(option.isDark, option.index != 8);
}

// A dark entry's preview is derived from its own colours in a fixed order. The light entry has a
// list of its own: its third colour is 0xFFE2E8F0 rather than white, and its last is the dark
// 0xFF0F172A, although its window background is 0xFFF1F5F9.
void ThemeTest::darkEntriesPreviewPrimarySurfaceWhiteBackground()
{
    for (const ThemeOption &o : themeCatalogue) {
        if (!o.isDark)
            continue;
        const std::array<QColor, 4> expected{o.primaryColor, o.surfaceColor, QColor(Qt::white), o.backgroundColor};
        QVERIFY2(o.previewColors == expected, qPrintable(o.name));
        // Equality with the entry's own colours would still hold if one of them were translucent,
        // so opacity is checked separately.
        for (const QColor &c : o.previewColors)
            QCOMPARE(c.alpha(), 255);
    }
    const std::array<QColor, 4> light{QColor::fromRgba(0xFF1D4ED8), QColor::fromRgba(0xFFFFFFFF),
                                      QColor::fromRgba(0xFFE2E8F0), QColor::fromRgba(0xFF0F172A)};
    QVERIFY(themeCatalogue.at(8).previewColors == light);
}

// Covers both edges of the valid range 0 to 8, with -1 just below and 9 just above, and two values
// further out.
void ThemeTest::outOfRangeIndexGivesTheDefault_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("9") << 9;
    QTest::newRow("100") << 100;
    QTest::newRow("12") << 12;
}

void ThemeTest::outOfRangeIndexGivesTheDefault()
{
    QFETCH(int, index);
    const VisualTheme theme = AppTheme::getTheme(index);
    const VisualTheme fallback = AppTheme::getTheme(0);
    // The returned theme reports index 0 and not the index asked for, so a caller can tell which
    // entry is really in use.
    QCOMPARE(theme.option.index, 0);
    QCOMPARE(theme.primary, fallback.primary);
    // A literal colour, because comparing with getTheme(0) alone would also pass if both results
    // were wrong in the same way.
    QCOMPARE(theme.windowBackground, QColor::fromRgba(0xFF0A1226));
    QCOMPARE(theme.styleSheet, fallback.styleSheet);
}

void ThemeTest::lightThemeRoles()
{
    const VisualTheme t = AppTheme::getTheme(8);
    QVERIFY(!t.isDark);
    QCOMPARE(t.surface, QColor(Qt::white));
    QCOMPARE(t.onSurface, QColor(Qt::black));
    QCOMPARE(t.windowBackground, QColor::fromRgba(0xFFF1F5F9));
    QCOMPARE(t.error, QColor::fromRgba(0xFFE53935));
    QCOMPARE(t.onError, QColor(Qt::white));
    QCOMPARE(t.onPrimary, QColor(Qt::white));
    QCOMPARE(t.schemeBackground, QColor(Qt::white));
    QCOMPARE(t.headerIcon, QColor::fromRgba(0xFF334155));
    QCOMPARE(t.headerTitle, QColor::fromRgba(0xFF0F172A));
    QCOMPARE(t.fieldFill, QColor::fromRgba(0xFFF1F5F9));
    QCOMPARE(t.fieldLabel, QColor::fromRgba(0xFF475569));
    QCOMPARE(t.outlinedButtonText, QColor::fromRgba(0xFF0F172A));
    QCOMPARE(t.messageBarBackground, QColor::fromRgba(0xFF0F172A));
    QCOMPARE(t.raisedButtonElevation, 1);
    QCOMPARE(t.palette.color(QPalette::Window), QColor::fromRgba(0xFFF1F5F9));
    // The call value(0) gives an empty string for an empty list, so a missing family fails the
    // comparison instead of stopping the program. The next check asks for at least one fallback
    // family for systems without the first.
    QCOMPARE(t.font.families().value(0), QStringLiteral("Segoe UI"));
    QVERIFY(t.font.families().size() > 1);
}

// Most roles are fixed colours, but the field fill is blended in advance. For red, 0x11 is 17, and
// 17 + 0.04 * (255 - 17) = 26.5, rounded to 27 or 0x1B; green goes from 30 to 39 and blue from 59
// to 67 in the same way.
void ThemeTest::darkThemeRoles()
{
    const VisualTheme t = AppTheme::getTheme(2);
    QVERIFY(t.isDark);
    QCOMPARE(t.primary, QColor::fromRgba(0xFF06B6D4));
    QCOMPARE(t.onPrimary, QColor(Qt::black));
    QCOMPARE(t.error, QColor::fromRgba(0xFFF43F5E));
    QCOMPARE(t.schemeBackground, QColor::fromRgba(0xFF121212));
    QCOMPARE(t.onSurface, QColor(Qt::white));
    // Stays translucent, with alpha 179 of 255 or about 70 %, unlike the field fill, which is
    // opaque.
    QCOMPARE(t.headerIcon, QColor(255, 255, 255, 179));
    // White at 4 % laid over the surface 0xFF111E3B.
    QCOMPARE(t.fieldFill, QColor(0x1B, 0x27, 0x43));
    QCOMPARE(t.fieldFocusOutline, t.primary);
    QCOMPARE(t.fieldOutline, QColor::fromRgba(0xFF1C315B));
    QCOMPARE(t.messageBarBackground, QColor::fromRgba(0xFF1E293B));
    QCOMPARE(t.raisedButtonElevation, 2);
    QCOMPARE(t.cardRadius, 16);
    QCOMPARE(t.dialogRadius, 20);
}

// Entries 0 and 7 differ in background, surface and border but not in primary or secondary, so a
// theme cannot be recognised by its primary colour.
void ThemeTest::obsidianSharesPrimaryWithDefault()
{
    const VisualTheme a = AppTheme::getTheme(0);
    const VisualTheme b = AppTheme::getTheme(7);
    QCOMPARE(a.primary, b.primary);
    QCOMPARE(a.secondary, b.secondary);
    QVERIFY(a.windowBackground != b.windowBackground);
    QVERIFY(a.surface != b.surface);
    QVERIFY(a.border != b.border);
}

// The search is case-sensitive, so the style sheet must write colours as lower-case #rrggbb
// without alpha: 0xFFF59E0B becomes #f59e0b.
void ThemeTest::styleSheetCarriesTheColours()
{
    const VisualTheme amber = AppTheme::getTheme(3);
    QVERIFY(amber.styleSheet.contains(QStringLiteral("#f59e0b"))); // raised buttons
    QVERIFY(amber.styleSheet.contains(QStringLiteral("#1e376a"))); // outlines
    QVERIFY(amber.styleSheet.contains(QStringLiteral("#09142b"))); // window background
}

void ThemeTest::currentFollowsTheNotifier()
{
    global::themeNotifier.setValue(4);
    QCOMPARE(AppTheme::current().primary, QColor::fromRgba(0xFF10B981));
    // The notifier accepts an index outside the catalogue; current() has to map it to entry 0.
    global::themeNotifier.setValue(42);
    QCOMPARE(AppTheme::current().option.index, 0);
}

void ThemeTest::changeThemeNotifiesBeforeSaving()
{
    PreferencesFixture prefs;
    // Starts as true, and notified as -1, so that the checks also fail if the signal never
    // arrives.
    bool storedWhenNotified = true;
    int notified = -1;
    // The slot runs inside the emit, so reading the file here shows its state at the moment of the
    // notification.
    auto connection = connect(&global::themeNotifier, &global::ThemeNotifier::changed, this, [&](int value) {
        notified = value;
        storedWhenNotified = prefs.read().contains(QStringLiteral("theme_index"));
    });
    QCoro::waitFor(changeTheme(3));
    // The lambda refers to local variables, while its context object, the test, lives on. It must
    // be disconnected before this function returns, and before a failing check can return early,
    // or the next theme change would use dead variables.
    disconnect(connection);
    QCOMPARE(notified, 3);
    QVERIFY(!storedWhenNotified);
    QCOMPARE(prefs.read().value(QStringLiteral("theme_index")), QJsonValue(3));
}

// The index 11 is beyond the catalogue but is kept as given in memory and in the file, next to the
// untouched server key.
void ThemeTest::changeThemeKeepsOtherKeysAndDoesNotClamp()
{
    PreferencesFixture prefs;
    prefs.write(QJsonObject{{"server", "https://h.example/"}, {"theme_index", 1}});
    QCoro::waitFor(changeTheme(11));
    QCOMPARE(global::themeNotifier.value(), 11);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(prefs.read(), (QJsonObject{{"server", "https://h.example/"}, {"theme_index", 11}}));
}

// A failed save does not undo the change: the running program shows theme 3 while the file still
// holds 1, which the next start would load.
void ThemeTest::changeThemeFailureIsLoggedAndThemeStays()
{
    PreferencesFixture prefs;
    prefs.write(QJsonObject{{"theme_index", 1}});
    LogCapture log;
    {
        ReadOnlyFile readOnly(prefs.path());
        QCoro::waitFor(changeTheme(3));
    }
    QCOMPARE(global::themeNotifier.value(), 3);
    QCOMPARE(log.startingWith(QStringLiteral("Error saving theme preference: ")).size(), 1);
    QCOMPARE(prefs.read().value(QStringLiteral("theme_index")), QJsonValue(1));
}

static int runTests(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    // A QApplication rather than a QCoreApplication, since themes carry a palette and a font.
    QApplication app(argc, argv);
    ThemeTest test;
    return QTest::qExec(&test, argc, argv);
}

CREWMARK_TEST_RUNNER(runTests)

#include "tst_theme.moc"
