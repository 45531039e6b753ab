#include <QTest>

#include "core/platform/file_lock.h"
#include "main_window_harness.h"
#include "run/publish_history.h"
#include "settings/settings_file.h"

using namespace main_window_test;

class RunLockWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Another run holds the settings file (the scheduler of another instance, a command
    // line run): the start button says so in a message box and starts nothing.
    void secondRunIsRefusedWithAMessage() {
        Harness h;
        platform::FileLock other;
        QCOMPARE(other.Acquire(RunLockPathFor(SettingsFilePath()), true),
                 platform::FileLock::Result::Locked);
        MessageAnswer refused;
        const ModalWatch watch = AnswerNextMessageBox(QMessageBox::Ok, &refused);
        h.Click("按钮开始更新");
        QTRY_VERIFY(refused.seen);
        StopWatching(watch);
        QCOMPARE(refused.title, U("岚舟："));
        QCOMPARE(refused.text, U("同一个设置文件的另一次站群更新正在进行，本次更新不启动！"));
        QVERIFY(!h.window->Controller().IsRunning());
        QCOMPARE(h.W<QPushButton>("按钮开始更新")->text(), U("开始站群更新"));
    }
};

static RegisterAppTest<RunLockWindowTest> registration;

#include "run_lock_window_test.moc"
