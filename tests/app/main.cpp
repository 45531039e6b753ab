#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app_test_support.h"

// test_app [TestClass] [QTest options]: a first argument naming a test class runs only that
// class, since QTest's own function selection would fail in every other class.
int main(int argc, char** argv) {
    // Headless by default, and never a real shutdown, even when started by hand.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QINGLUAN_NO_SHUTDOWN", "1");
    QApplication app(argc, argv);

    std::vector<std::unique_ptr<QObject>> tests;
    for (const auto& make : AppTests()) tests.push_back(make());
    std::vector<char*> args(argv, argv + argc);
    const char* only = nullptr;
    if (args.size() > 1) {
        for (const auto& test : tests)
            if (std::strcmp(test->metaObject()->className(), args[1]) == 0) only = args[1];
        if (only) args.erase(args.begin() + 1);
    }
    // QINGLUAN_TEST_LOG_DIR: each class's results in <dir>/<class>.txt. Under Wine, Qt Test
    // sends what it would print to the debugger's channel, where nobody reads it.
    const QByteArray logDir = qgetenv("QINGLUAN_TEST_LOG_DIR");
    int failures = 0;
    for (const auto& test : tests) {
        const char* name = test->metaObject()->className();
        if (only && std::strcmp(name, only) != 0) continue;
        std::vector<char*> classArgs = args;
        std::string output;
        if (!logDir.isEmpty()) {
            output = logDir.toStdString() + "/" + name + ".txt,txt";
            classArgs.push_back(const_cast<char*>("-o"));
            classArgs.push_back(output.data());
        }
        failures += QTest::qExec(test.get(), static_cast<int>(classArgs.size()), classArgs.data());
    }
    return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
