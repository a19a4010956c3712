#pragma once

// The tests of an area are one program: each test file registers its runner
// under the file's name, and CTest starts the program with that name first,
// e.g. `tst_api tst_api_records [Qt Test options]`. A file ends with
// CREWMARK_TEST_MAIN(Class) or CREWMARK_TEST_GUILESS_MAIN(Class) where a lone
// test program would have QTEST_MAIN or QTEST_GUILESS_MAIN, or with
// CREWMARK_TEST_RUNNER(function) for a runner that sets up the process first.

#include <QtTest>

namespace test_program {

using Runner = int (*)(int argc, char **argv);

// Registers `run` under the base name of `sourceFile` (its __FILE__).
bool add(const char *sourceFile, Runner run);

// The arguments that start this program's running tests again (for a test that
// runs its own program as a child process).
QStringList ownArguments();

} // namespace test_program

#define CREWMARK_TEST_RUNNER(run) \
    static const bool crewmarkTestRegistered = test_program::add(__FILE__, &run);

#define CREWMARK_TEST_RUN_CLASS(TestObject, ...) \
    static int crewmarkRunTests(int argc, char *argv[]) \
    { \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__ \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    } \
    CREWMARK_TEST_RUNNER(crewmarkRunTests)

// QApplication where the program links Qt Widgets, as QTEST_MAIN does.
#define CREWMARK_TEST_MAIN(TestObject) CREWMARK_TEST_RUN_CLASS(TestObject, QTEST_MAIN_SETUP())
#define CREWMARK_TEST_GUILESS_MAIN(TestObject) \
    CREWMARK_TEST_RUN_CLASS(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
