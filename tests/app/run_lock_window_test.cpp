#include <QTableWidget>
#include <QTest>

#include "app/history_window.h"
#include "core/platform/file_lock.h"
#include "main_window_harness.h"
#include "run/publish_history.h"
#include "run/publish_journal.h"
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

    // The window on another settings file (--settings q.ini) takes that file's run lock
    // and shows that file's journal, the ones qingluan-cli and the service use for it.
    void anotherSettingsFileHasItsOwnLockAndJournal() {
        Harness h({U("[站点配置]"), U("站点数=1"), U("[站点序号_1]"), U("域名=a.example"),
                   U("用户=admin")},
                  QStringLiteral("q.ini"));
        const std::string settings = Gbk(h.iniPath);
        QVERIFY(RunLockPathFor(settings) != RunLockPathFor(SettingsFilePath()));
        {
            PublishJournal journal;
            std::string error;
            QVERIFY(journal.Open(JournalPathFor(settings), error));
            journal.Begin({"a.example", "admin"}, {"/1.txt", 1, 1, "h1"}, Gbk(U("第一篇")),
                          "2026-01-02 03:04:05");
        }
        platform::FileLock other;
        QCOMPARE(other.Acquire(RunLockPathFor(settings), true), platform::FileLock::Result::Locked);
        MessageAnswer refused;
        const ModalWatch watch = AnswerNextMessageBox(QMessageBox::Ok, &refused);
        h.Click("按钮开始更新");
        QTRY_VERIFY(refused.seen);
        StopWatching(watch);
        QCOMPARE(refused.text, U("同一个设置文件的另一次站群更新正在进行，本次更新不启动！"));
        QVERIFY(!h.window->Controller().IsRunning());
        QVERIFY(!QFile::exists(
            QString::fromStdString(charset::GbkToUtf8(RunLockPathFor(SettingsFilePath())))));

        h.Click("按钮发布记录");
        auto* window = h.window->findChild<HistoryWindow*>(U("发布记录窗口"));
        QVERIFY(window);
        auto* table = Child<QTableWidget>(window, "列表框发布记录");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->text(), U("第一篇"));
    }
};

static RegisterAppTest<RunLockWindowTest> registration;

#include "run_lock_window_test.moc"
