/*
 * Drives the main window through a Harness built on a temporary settings file. It covers loading
 * saved settings into the controls, adding, modifying and deleting sites with their duplicate
 * checks, and row checks written to the file at once. It also covers the options each alias type
 * shows, the folder picker, the log toggle, the global save and help dialog, and runs against a
 * sandbox site, including closing in the middle of a run. Modal message boxes and dialogs are
 * answered by watchers armed before the click that opens them and stopped right after. Two tests
 * start the built program as a separate process and skip when it is absent.
 */
#include "app/main_window.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>

#include "app/form_controls.h"
#include "app/log_window.h"
#include "app/qt_text.h"
#include "app/text_dialog.h"
#include "app_test_support.h"
#include "core/charset.h"
#include "core/platform/paths.h"
#include "core/platform/shutdown.h"
#include "main_window_harness.h"
#include "qingluan_version.h"
#include "run/run_controller.h"
#include "sandbox/sandbox_server.h"
#include "settings/config_store.h"
#include "settings/site_editor.h"

using namespace main_window_test;

namespace {

// Registered through QDesktopServices::setUrlHandler, it records each file URL instead of opening
// it. open has to be a slot so the handler can be called by name.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The window program of this build, beside the test programs' folder.
QString ProgramPath() {
#ifdef Q_OS_WIN
    // The path is relative to the test program's folder, so it holds only for the build's own
    // layout; both tests using it skip when the file is missing.
    return QCoreApplication::applicationDirPath() + U("/../src/app/qingluan.exe");
#else
    return QCoreApplication::applicationDirPath() + U("/../src/app/qingluan");
#endif
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Runs once before this class's tests, so any run that would end in a shutdown calls this
    // lambda, which returns false.
    void initTestCase() {
        // Nothing here may switch the machine off.
        platform::SetShutdownActionForTesting([] { return false; });
    }

    void startUpShowsTheSettingsFileAndTheSavedRow() {
        Harness h({U("[基本配置]"),
                   U("同步循环=真"),
                   U("先后独立=假"),
                   U("同时站点数=9"),
                   U("启用全局更新数量=真"),
                   U("全局更新数量=4"),
                   U("选择框完成关机=真"),
                   U("选择框失败时重复尝试=假"),
                   U("[站点配置]"),
                   U("站点数=2"),
                   U("现行项=1"),
                   U("[站点序号_1]"),
                   U("启用=真"),
                   U("用户=admin"),
                   U("密码=a"),
                   U("域名=one.example"),
                   U("[站点序号_2]"),
                   U("启用=假"),
                   U("用户=bob"),
                   U("域名=two.example"),
                   U("别名类型=6"),
                   U("间隔秒1=0.009999999776483")});
        // This case checks the caption's fixed text; programVersionIsTheCaptions ties it to the
        // build's version macro.
        QCOMPARE(h.window->windowTitle(), U("岚舟·青鸾助手 v1.1.0.0"));
        QVERIFY(h.W<QRadioButton>("单选框同步循环")->isChecked());
        QVERIFY(!h.W<QRadioButton>("单选框先后独立")->isChecked());
        QCOMPARE(h.Text("编辑框同时站点数"), U("9"));
        QVERIFY(h.W<QLineEdit>("编辑框全局更新数量")->isEnabled());
        QCOMPARE(h.Text("编辑框全局更新数量"), U("4"));
        QVERIFY(h.W<QCheckBox>("选择框完成关机")->isChecked());
        QVERIFY(!h.W<QCheckBox>("选择框失败时重复尝试")->isChecked());
        // Group A keys inherit the previous site's value: site 2 keeps site 1's password.
        QCOMPARE(h.Rows(), (QStringList{U("one.example(admin)"), U("two.example(bob)")}));
        QCOMPARE(h.CheckedRows(), QList<int>{0});
        // 现行项=1 is zero-based: row 1, the second site, becomes current and fills the editor.
        QCOMPARE(h.List()->currentRow(), 1);
        QCOMPARE(h.Text("编辑框域名"), U("two.example"));
        QCOMPARE(h.Text("编辑框密码"), U("a"));
        // The stored pause is shown rounded: 0.009999999776483 becomes 0.01 in the edit box.
        QCOMPARE(h.Text("编辑框间隔秒1"), U("0.01"));
        // Alias type 6 shows the start-value field and hides the letter-count fields, as
        // aliasTypeShowsItsOwnOptions checks for each type.
        QVERIFY(!h.W<QLineEdit>("编辑框别名起始值")->isHidden());
        QVERIFY(h.W<QLineEdit>("编辑框字母数1")->isHidden());
        // The group's title counts the rows: two sites give (2).
        QVERIFY(h.W<QGroupBox>("分组框3")->title().startsWith(U("emlog网站列表(2) - ")));
        // Unchecking the box disables its count again.
        h.W<QCheckBox>("选择框全局更新数量")->click();
        QVERIFY(!h.W<QLineEdit>("编辑框全局更新数量")->isEnabled());
        SavePicture(h.window.get(), U("main-window-loaded"));
    }

    void addModifyAndDeleteThroughTheButtons() {
        Harness h;
        // The scheme, the slash and the surrounding spaces are stripped while the letter case is
        // kept, so the row reads Blog.Example.com(admin).
        h.SetText("编辑框域名", U(" HTTP://Blog.Example.com/ "));
        h.SetText("编辑框用户", U("admin"));
        h.SetText("编辑框密码", U("pw"));
        h.Click("按钮添加");
        QCOMPARE(h.Rows(), QStringList{U("Blog.Example.com(admin)")});
        QCOMPARE(h.CheckedRows(), QList<int>{0});
        QCOMPARE(h.List()->currentRow(), 0);
        QVERIFY(h.W<QGroupBox>("分组框3")->title().startsWith(U("emlog网站列表(1) - ")));

        // The same domain and user again: refused, with the question to locate it.
        MessageAnswer duplicate;
        // The watcher is armed before the click because the modal box would block until answered.
        // Cancel declines locating, so the list stays at one row.
        const ModalWatch watch = AnswerNextMessageBox(QMessageBox::Cancel, &duplicate);
        h.Click("按钮添加");
        StopWatching(watch);
        QVERIFY(duplicate.seen);
        QVERIFY(duplicate.text.startsWith(
            U("网站列表中已存在相同的‘域名(用户名)’：Blog.Example.com(admin)")));
        QCOMPARE(duplicate.title, U("岚舟："));
        QCOMPARE(h.List()->count(), 1);

        // The same domain with another user is not a duplicate: the key is the pair of domain and
        // user.
        h.SetText("编辑框用户", U("editor"));
        h.Click("按钮添加");
        QCOMPARE(h.Rows(),
                 (QStringList{U("Blog.Example.com(admin)"), U("Blog.Example.com(editor)")}));
        QCOMPARE(h.List()->currentRow(), 1);

        // Selecting a row shows its site; 修改 writes the controls back into it.
        h.ClickRow(0);
        QCOMPARE(h.Text("编辑框用户"), U("admin"));
        h.SetText("编辑框更新数量", U("7"));
        h.Click("按钮修改");
        // 修改 writes into the selected row only: site 0 gets 7 from the edit box, and the button's
        // caption is 修改 again.
        QCOMPARE(h.window->Sites()[0].更新数量, 7);
        QCOMPARE(h.W<QPushButton>("按钮修改")->text(), U("修改"));

        // Modify into another row's domain and user: refused; OK locates that row.
        h.SetText("编辑框用户", U("editor"));
        // OK accepts locating: the clashing row 1 becomes current and site 0 keeps its user admin.
        const ModalWatch locate = AnswerNextMessageBox(QMessageBox::Ok, nullptr);
        h.Click("按钮修改");
        StopWatching(locate);
        QCOMPARE(h.List()->currentRow(), 1);
        QCOMPARE(h.window->Sites()[0].用户, std::string("admin"));

        // Deleting the last row selects the new last row and shows it.
        h.Click("按钮删除");
        QCOMPARE(h.Rows(), QStringList{U("Blog.Example.com(admin)")});
        QCOMPARE(h.List()->currentRow(), 0);
        QCOMPARE(h.Text("编辑框更新数量"), U("7"));
        // Deleting the only row leaves no selection; the controls keep the values.
        h.Click("按钮删除");
        QCOMPARE(h.List()->count(), 0);
        QCOMPARE(h.Text("编辑框用户"), U("admin"));
        // With no row left, 按钮删除 answers with a message instead of deleting.
        MessageAnswer nothing;
        const ModalWatch none = AnswerNextMessageBox(QMessageBox::Ok, &nothing);
        h.Click("按钮删除");
        StopWatching(none);
        QCOMPARE(nothing.text, U("请先选定一个站点配置再删除！"));
    }

    void rowChecksAreSavedAtOnceAndFollowShiftAndCtrl() {
        // Sites 1 and 6 start enabled and row 2 is current, so the shift range below starts at row
        // 2.
        QStringList ini{U("[站点配置]"), U("站点数=6"), U("现行项=2")};
        for (int n = 1; n <= 6; ++n)
            ini << U("[站点序号_%1]").arg(n)
                << U("启用=%1").arg(n == 1 || n == 6 ? U("真") : U("假")) << U("用户=u")
                << U("密码=p") << U("域名=site%1.example").arg(n);
        Harness h(ini);
        QCOMPARE(h.CheckedRows(), (QList<int>{0, 5}));
        // Shift-click from the selected row 2 to row 4: exactly rows 2 … 4 stay checked.
        h.ClickRow(4, Qt::ShiftModifier);
        QCOMPARE(h.CheckedRows(), (QList<int>{2, 3, 4}));
        // The checks are written at once, not at exit: site 6, outside the range, is already saved
        // as 假.
        QVERIFY(h.Ini().contains(U("[站点序号_6]\r\n启用=假")));
        // Ctrl checks the clicked row and never unchecks one.
        h.ClickRow(0, Qt::ControlModifier);
        QCOMPARE(h.CheckedRows(), (QList<int>{0, 2, 3, 4}));
        // The space key ticks the selected row's box; it is written at once.
        QTest::keyClick(h.List(), Qt::Key_Space);
        // Space toggles rather than sets: row 0, checked by the Ctrl-click and now selected, is
        // unchecked, and site 0's 启用 becomes false.
        QCOMPARE(h.CheckedRows(), (QList<int>{2, 3, 4}));
        QVERIFY(h.Ini().contains(U("[站点序号_1]\r\n启用=假")));
        QVERIFY(!h.window->Sites()[0].启用);
        // 按钮反启 inverts every row: {2,3,4} of six rows becomes {0,1,5}.
        h.Click("按钮反启");
        QCOMPARE(h.CheckedRows(), (QList<int>{0, 1, 5}));
    }

    // A single-selection list takes Ctrl-click on its selected row for a deselection; here
    // the row stays selected (so 修改 has its row) and is checked as Ctrl checks any row,
    // and the editor keeps what was typed into it.
    void ctrlClickOnTheSelectedRowKeepsItSelectedAndChecksIt() {
        QStringList ini{U("[站点配置]"), U("站点数=3"), U("现行项=1")};
        for (int n = 1; n <= 3; ++n)
            ini << U("[站点序号_%1]").arg(n) << U("启用=假") << U("用户=u") << U("密码=p")
                << U("域名=site%1.example").arg(n);
        Harness h(ini);
        // The typed 9 is not saved yet; the Ctrl-click must leave it in the editor so that 修改 then
        // stores it into Sites()[1].
        h.SetText("编辑框更新数量", U("9"));
        h.ClickRow(1, Qt::ControlModifier);
        QTRY_COMPARE(h.CheckedRows(), QList<int>{1});
        QVERIFY(h.List()->item(1)->isSelected());
        QCOMPARE(h.List()->selectedItems().size(), 1);
        QCOMPARE(h.Text("编辑框更新数量"), U("9"));
        QVERIFY(h.Ini().contains(U("[站点序号_2]\r\n启用=真")));
        MessageAnswer refused;
        const ModalWatch watch = AnswerNextMessageBox(QMessageBox::Ok, &refused);
        h.Click("按钮修改");
        StopWatching(watch);
        // Any message box here means 修改 found no selected row; its text is printed if the check
        // fails.
        QVERIFY2(!refused.seen, qPrintable(refused.text));
        QCOMPARE(h.window->Sites()[1].更新数量, 9);
        // Again on the checked row: it stays selected and checked.
        h.ClickRow(1, Qt::ControlModifier);
        // A short wait gives any later event from the click time to change the selection before it
        // is read.
        QTest::qWait(20);
        QVERIFY(h.List()->item(1)->isSelected());
        QCOMPARE(h.CheckedRows(), QList<int>{1});
    }

    // Each row gives an alias type index and whether the affixes are enabled and the lengths,
    // counting and separator controls are shown; type 4 has no row here.
    void aliasTypeShowsItsOwnOptions_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("affixes");
        QTest::addColumn<bool>("lengths");
        QTest::addColumn<bool>("counting");
        QTest::addColumn<bool>("separator");
        QTest::newRow("无别名") << 0 << false << false << false << false;
        QTest::newRow("标题首拼") << 1 << true << false << false << false;
        QTest::newRow("标题全拼") << 2 << true << false << false << true;
        QTest::newRow("随机数字") << 3 << true << true << false << false;
        QTest::newRow("随机数母") << 5 << true << true << false << false;
        QTest::newRow("递增数字") << 6 << true << false << true << false;
    }
    void aliasTypeShowsItsOwnOptions() {
        QFETCH(int, type);
        QFETCH(bool, affixes);
        QFETCH(bool, lengths);
        QFETCH(bool, counting);
        QFETCH(bool, separator);
        Harness h;
        // Start from another type, so every case is a change the user makes.
        h.W<QComboBox>("组合框别名类型")->setCurrentIndex(type == 4 ? 3 : 4);
        h.W<QComboBox>("组合框别名类型")->setCurrentIndex(type);
        // isHidden reports the widget's own hidden state, independent of whether its parents are
        // shown.
        auto shown = [&](const char* name) {
            return !Child<QWidget>(h.window.get(), name)->isHidden();
        };
        QCOMPARE(h.W<QLineEdit>("编辑框别名左边")->isEnabled(), affixes);
        QCOMPARE(h.W<QLineEdit>("编辑框别名右边")->isEnabled(), affixes);
        for (const char* name : {"编辑框字母数1", "编辑框字母数2", "标签到"})
            QCOMPARE(shown(name), lengths);
        for (const char* name :
             {"编辑框别名起始值", "编辑框别名递增值", "标签起始值", "标签递增值"})
            QCOMPARE(shown(name), counting);
        for (const char* name : {"组合框拼音间隔符", "标签拼音间隔符"})
            QCOMPARE(shown(name), separator);
    }

    void autoTagsDisableTheTagListButton() {
        Harness h;
        auto* tags = h.W<QPushButton>("按钮输入标签组");
        // Before the box is ticked, the tag button is enabled and its tag property holds six tags
        // joined by CR LF, in GBK.
        QVERIFY(tags->isEnabled());
        QCOMPARE(tags->property(kTagProperty).toByteArray().toStdString(),
                 Gbk(U("标签1\r\n标签2\r\n标签3\r\n标签4\r\n标签5\r\n标签6")));
        h.W<QCheckBox>("选择框文章中提取标签")->click();
        QVERIFY(!tags->isEnabled());
    }

    void folderPickerAndTheRightButton() {
        Harness h;
        const QString folder = h.dir.filePath(U("文章"));
        QDir().mkpath(folder);
        h.SetText("编辑框文章目录", U("原来的目录"));
        // Cancel changes nothing.
        QString title;
        // Returning false for any other modal widget lets the watcher keep waiting. The tray test
        // below relies on this, answering two boxes with one watcher.
        ModalWatch watch = WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return false;
            title = dialog->windowTitle();
            dialog->reject();
            return true;
        });
        h.Click("按钮选择目录");
        StopWatching(watch);
        QCOMPARE(title, U("请选择一个文件夹"));
        QCOMPARE(h.Text("编辑框文章目录"), U("原来的目录"));
        watch = WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog) return false;
            dialog->setDirectory(folder);
            // The dialog is accepted with its directory set just above, as if the user had
            // confirmed it.
            QMetaObject::invokeMethod(dialog, "accept");
            return true;
        });
        h.Click("按钮选择目录");
        StopWatching(watch);
        // The edit box gets the folder with native separators, which are backslashes on Windows.
        QCOMPARE(h.Text("编辑框文章目录"), QDir::toNativeSeparators(folder));

        // The right button opens the folder in the file manager.
        UrlRecorder recorder;
        // The handler is removed right after the click, so no later file URL reaches this
        // recorder, which is destroyed when the test returns.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
        // The right button opens the folder now in the edit box, the one chosen just above.
        QTest::mouseClick(h.W<QPushButton>("按钮选择目录"), Qt::RightButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    }

    void viewLogTogglesTheLogWindow() {
        Harness h;
        auto* view = h.W<QPushButton>("按钮查看日志");
        QVERIFY(!h.window->Log().isVisible());
        h.Click("按钮查看日志");
        QVERIFY(h.window->Log().isVisible());
        // The button's caption follows the log window's visibility in both directions.
        QCOMPARE(view->text(), U("关闭日志"));
        h.Click("按钮查看日志");
        QVERIFY(!h.window->Log().isVisible());
        QCOMPARE(view->text(), U("查看日志"));
        // Closing the log window itself only hides it, and the caption follows.
        h.Click("按钮查看日志");
        h.window->Log().close();
        QVERIFY(!h.window->Log().isVisible());
        QCOMPARE(view->text(), U("查看日志"));
    }

    void globalSaveAndHelp() {
        Harness h;
        h.SetText("编辑框同时站点数", U("12"));
        MessageAnswer saved;
        ModalWatch watch = AnswerNextMessageBox(QMessageBox::Ok, &saved);
        // A click on the picture label saves everything and confirms with a message box; the file
        // must then hold the typed 12.
        QTest::mouseClick(h.W<QLabel>("图片全局保存"), Qt::LeftButton);
        StopWatching(watch);
        QCOMPARE(saved.text, U("已保存所有数据！"));
        QVERIFY(h.Ini().contains(U("同时站点数=12")));
        QVERIFY(h.W<QLabel>("链接全局保存")->text().contains(U("全局保存")));

        QString title;
        bool readOnly = false;
        watch = WhenModal([&](QWidget* modal) {
            // Only the text dialog, recognised by its object name, is handled, and its body edit
            // must be read-only.
            if (modal->objectName() != QLatin1String(text_dialog::kWindowName)) return false;
            title = modal->windowTitle();
            readOnly = Child<QWidget>(modal, "编辑框正文")->property("readOnly").toBool();
            static_cast<QDialog*>(modal)->reject();
            return true;
        });
        QTest::mouseClick(h.W<QLabel>("图片疑点说明"), Qt::LeftButton);
        StopWatching(watch);
        QCOMPARE(title, U("疑点说明"));
        QVERIFY(readOnly);
    }

    // A run long enough to close the window in the middle of it.
    void closingDuringARunAndAnsweringNoKeepsItRunning() {
        QTemporaryDir articles;
        SandboxSite site(articles.path(), 20);
        QVERIFY(site.started);
        // One site section from the sandbox with a pause value of 0.3 over twenty articles keeps
        // the run going past the 700 ms timer.
        Harness h(QStringList{U("[站点配置]"), U("站点数=1"), U("现行项=0")} +
                  site.SiteSection(1, "0.3"));
        MessageAnswer question, trayQuestion, done;
        bool checked = false;
        // The timer fires during the run started below, on the window's thread. A failed check
        // here only returns from the lambda, so checked stays false and the wait below fails.
        QTimer::singleShot(700, h.window.get(), [&] {
            QVERIFY(h.window->Controller().IsRunning());
            // The stop button stands in 按钮添加's place, and the editing buttons are off.
            QCOMPARE(h.W<QStackedWidget>("栈添加停止")->currentWidget(),
                     h.W<QWidget>("按钮停止更新"));
            QVERIFY(!h.W<QPushButton>("按钮删除")->isEnabled());
            QVERIFY(!h.W<QRadioButton>("单选框先后独立")->isEnabled());
            SavePicture(h.window.get(), U("main-window-running"));

            // No to the exit question cancels the close: the window stays and the run goes on.
            const ModalWatch no = AnswerNextMessageBox(QMessageBox::No, &question);
            h.window->close();
            StopWatching(no);
            QCOMPARE(question.text, U("当前正在更新中，请问是否还继续退出？"));
            QVERIFY(h.window->isVisible());
            QVERIFY(h.window->Controller().IsRunning());

            // The icon's exit: OK, then the running-update question; No keeps running.
            int answered = 0;
            const ModalWatch tray = WhenModal([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                if (!box) return false;
                // The first box, the exit question, is answered OK and the watcher keeps waiting
                // by returning false. The second, the running-update question, gets No, which ends
                // the watch.
                if (answered++ == 0) {
                    trayQuestion.text = box->text();
                    box->button(QMessageBox::Ok)->click();
                    return false;
                }
                box->button(QMessageBox::No)->click();
                return true;
            });
            h.window->ExitFromTray();
            StopWatching(tray);
            QCOMPARE(trayQuestion.text, U("确定要退出本软件《岚舟·青鸾助手》吗？"));
            QCOMPARE(answered, 2);
            QVERIFY(h.window->Controller().IsRunning());
            // ends counts calls to the end action, so 0 shows neither close attempt ended the
            // program.
            QCOMPARE(h.ends, 0);

            // The start button's second click stops the run; its message follows.
            AnswerNextMessageBox(QMessageBox::Ok, &done);
            h.Click("按钮开始更新");
            checked = true;
        });
        h.Click("按钮开始更新");
        // Both the lambda's last step and the run's stop are awaited; 30 s bounds a run that never
        // stops.
        QTRY_VERIFY_WITH_TIMEOUT(checked && !h.window->Controller().IsRunning(), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(done.seen, 5000);
        QVERIFY(done.text.startsWith(U("更新完成！总更新了 ")));
        // The forced stop is logged, and the stack gives 按钮添加 its place back from the stop button.
        QVERIFY(h.LogMessages().contains(U("已强制全部停止更新")));
        QCOMPARE(h.W<QStackedWidget>("栈添加停止")->currentWidget(), h.W<QWidget>("按钮添加"));
        QVERIFY(h.W<QPushButton>("按钮删除")->isEnabled());
        QVERIFY(h.W<QPushButton>("按钮导入")->isEnabled());
        QCOMPARE(h.ends, 0);
    }

    // A run started while a batch creation or deletion has the site list's group disabled
    // gives the buttons their own state back: enabled once the batch operation enables
    // the group again.
    void aRunDuringABatchOperationGivesTheListButtonsBack() {
        QTemporaryDir articles;
        SandboxSite site(articles.path(), 1);
        QVERIFY(site.started);
        Harness h(QStringList{U("[站点配置]"), U("站点数=1"), U("现行项=0")} +
                  site.SiteSection(1, "0"));
        auto* group = h.W<QGroupBox>("分组框3");
        group->setEnabled(false);  // as a batch creation or deletion does while it runs
        MessageAnswer done;
        // The completion message is answered OK so the run can finish.
        AnswerNextMessageBox(QMessageBox::Ok, &done);
        h.Click("按钮开始更新");
        QTRY_VERIFY_WITH_TIMEOUT(done.seen && !h.window->Controller().IsRunning(), 30000);
        group->setEnabled(true);  // the batch operation ends
        // Once the group is enabled again, every list button must be enabled: the run's end must
        // not have left them off while the group was disabled.
        for (const char* name :
             {"按钮导入", "按钮导出", "按钮上移", "按钮下移", "按钮启用", "按钮不启", "按钮反启",
              "按钮添加", "按钮修改", "按钮删除", "按钮清空"})
            QVERIFY2(h.W<QWidget>(name)->isEnabled(), name);
    }

    void closingDuringARunAndAnsweringYesSavesAndEnds() {
        QTemporaryDir articles;
        SandboxSite site(articles.path(), 20);
        QVERIFY(site.started);
        // Site sections beyond the list are pruned at exit.
        Harness h(QStringList{U("[站点配置]"), U("站点数=1"), U("现行项=0")} +
                  site.SiteSection(1, "0.3") +
                  QStringList{U("[站点序号_2]"), U("域名=stale.example")});
        bool checked = false;
        QTimer::singleShot(700, h.window.get(), [&] {
            QVERIFY(h.window->Controller().IsRunning());
            // A value typed during the run must reach the file through the yes close.
            h.SetText("编辑框同时站点数", U("3"));
            const ModalWatch yes = AnswerNextMessageBox(QMessageBox::Yes, nullptr);
            h.window->close();
            StopWatching(yes);
            // Yes runs the end action once and hides both the main and log windows, but the run
            // goes on until it is stopped below.
            QCOMPARE(h.ends, 1);
            QVERIFY(!h.window->isVisible());
            QVERIFY(!h.window->Log().isVisible());
            const QString ini = h.Ini();
            QVERIFY(ini.contains(U("同时站点数=3")));
            QVERIFY(ini.contains(U("站点数=1")));
            QVERIFY(!ini.contains(U("[站点序号_2]")));
            // In the test the process goes on: the abandoned run is stopped here.
            h.window->Controller().StartOrStop(RunOrigin::Button);
            checked = true;
        });
        h.Click("按钮开始更新");
        QTRY_VERIFY_WITH_TIMEOUT(checked && !h.window->Controller().IsRunning(), 30000);
        // The ended program shows no completion message.
        QVERIFY(!ActiveMessageBox());
        QCOMPARE(h.ends, 1);
    }

    // A whole update from the window: a site added through the editor, 开始站群更新, the
    // articles on the sandbox, the summary in the log window and in the log file.
    void updateRunEndToEnd() {
        QTemporaryDir articles;
        SandboxSite site(articles.path(), 3);
        QVERIFY(site.started);
        Harness h;
        // The site is entered through the editor rather than a settings file, pointing at the
        // sandbox's first site with a zero pause.
        h.SetText("编辑框域名", QString::fromStdString(site.server->Domain(0)));
        h.SetText("编辑框后台", QString::fromStdString(site.server->AdminDir(0)));
        h.SetText("编辑框用户", U("admin"));
        h.SetText("编辑框密码", U("admin888"));
        h.SetText("编辑框文章目录", articles.path());
        h.SetText("编辑框文件过滤", U("*.txt"));
        h.SetText("编辑框间隔秒1", U("0"));
        h.Click("按钮添加");
        QCOMPARE(h.List()->count(), 1);

        MessageAnswer done;
        AnswerNextMessageBox(QMessageBox::Ok, &done);
        h.Click("按钮开始更新");
        // done.seen and the stopped run together mark the end of the run; the watcher armed just
        // above answers OK.
        QTRY_VERIFY_WITH_TIMEOUT(done.seen && !h.window->Controller().IsRunning(), 30000);
        QCOMPARE(done.title, U("岚舟："));
        QVERIFY2(done.text.startsWith(U("更新完成！总更新了 3 篇文章，更新耗费 ")),
                 qPrintable(done.text));
        QCOMPARE(h.W<QPushButton>("按钮开始更新")->text(), U("开始站群更新"));
        // The sandbox holds exactly three posts, one for each article file.
        QCOMPARE(site.server->Posts(0).size(), std::size_t(3));

        QTRY_VERIFY(h.window->Log().RowCount() > 0);
        // The run opened the log window itself, and the view button's caption followed.
        QVERIFY(h.window->Log().isVisible());
        QCOMPARE(h.W<QPushButton>("按钮查看日志")->text(), U("关闭日志"));
        const QStringList rows = h.LogMessages();
        QVERIFY(rows.contains(U("实际更新 3 篇（设置更新 3 篇，读取文章数 3 篇）")));
        // The run's summary is the last message in the log.
        QVERIFY(rows.last().startsWith(U("总更新了 3 篇文章，更新耗费 ")));
        SavePicture(&h.window->Log(), U("log-window-after-run"));

        // The log file goes into the data folder's 日志 folder; one run makes one file.
        const QStringList logs =
            QDir(h.dir.filePath(U("日志"))).entryList({U("*.txt")}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        const QString file = ReadGbkFile(h.dir.filePath(U("日志/") + logs.first()));
        // Log file lines are tab-separated: the site column (全局 for the summary, domain(user) for
        // a site) comes before the message.
        QVERIFY(file.contains(U("\t全局\t总更新了 3 篇文章，更新耗费 ")));
        QVERIFY(file.contains(QString::fromStdString(site.server->Domain(0)) +
                              U("(admin)\t实际更新 3 篇")));
    }

    // The controls are saved under section 窗口, changed, then restored, and the restore must bring
    // back each saved value without emitting toggled or currentIndexChanged.
    void formControlsRoundTripWithoutSignals() {
        QTemporaryDir dir;
        platform::SetDataFolder(Gbk(dir.path()));
        ConfigStore store;
        store.Bind(Gbk(dir.filePath(U("form.ini"))));
        QWidget window;
        auto* check = new QCheckBox(&window);
        check->setObjectName(U("选择框甲"));
        auto* edit = new QLineEdit(U("中文内容"), &window);
        edit->setObjectName(U("编辑框乙"));
        auto* locked = new QLineEdit(U("不存"), &window);
        locked->setObjectName(U("编辑框丙"));
        // A tag property of 禁止保存 keeps this edit out of the file: it is absent after the save and
        // keeps its changed text after the restore.
        locked->setProperty(kTagProperty, QByteArray(Gbk(U("禁止保存")).c_str()));
        auto* combo = new QComboBox(&window);
        combo->setObjectName(U("组合框丁"));
        combo->addItems({U("一"), U("二"), U("三")});
        auto* list = new QListWidget(&window);
        list->setObjectName(U("列表框戊"));
        list->addItems({U("甲"), U("乙")});
        auto* button = new QPushButton(&window);
        button->setObjectName(U("按钮己"));
        // A push button's tag property is saved too, and its two lines joined by CR LF come back
        // whole.
        button->setProperty(kTagProperty, QByteArray(Gbk(U("一行\r\n两行")).c_str()));

        check->setChecked(true);
        combo->setCurrentIndex(2);
        list->item(1)->setSelected(true);
        QtFormWindow form(&window);
        store.PersistWindow(form.Controls(), ConfigStore::Direction::Save, Gbk(U("窗口")), {},
                            false, false);
        QVERIFY(!ReadGbkFile(dir.filePath(U("form.ini"))).contains(U("编辑框丙")));

        check->setChecked(false);
        edit->setText(U("改了"));
        locked->setText(U("改了"));
        combo->setCurrentIndex(0);
        // The list is emptied, and the restore must rebuild both items and the selection of item
        // 1.
        list->clear();
        button->setProperty(kTagProperty, QByteArray());
        // The spies start after the changes, so they count only what the restore emits.
        QSignalSpy toggled(check, &QCheckBox::toggled);
        QSignalSpy indexChanged(combo, &QComboBox::currentIndexChanged);
        store.PersistWindow(form.Controls(), ConfigStore::Direction::Restore, Gbk(U("窗口")), {},
                            false, false);
        QVERIFY(check->isChecked());
        QCOMPARE(edit->text(), U("中文内容"));
        QCOMPARE(locked->text(), U("改了"));
        QCOMPARE(combo->currentIndex(), 2);
        QCOMPARE(list->count(), 2);
        QVERIFY(list->item(1)->isSelected());
        QCOMPARE(button->property(kTagProperty).toByteArray().toStdString(),
                 Gbk(U("一行\r\n两行")));
        QCOMPARE(toggled.count(), 0);
        QCOMPARE(indexChanged.count(), 0);
    }

    // The program's --version, the caption and the banner give the one project version; a
    // number typed into any of them would drift at the next release.
    void programVersionIsTheCaptions() {
        const QString program = ProgramPath();
        if (!QFile::exists(program)) QSKIP("the qingluan program is not built");
        QProcess process;
        process.start(program, {U("--version")});
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        // A text line: CR LF on Windows.
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).remove(QLatin1Char('\r')),
                 U("qingluan " QINGLUAN_VERSION "\n"));
        Harness h;
        QCOMPARE(h.window->windowTitle(), U("岚舟·青鸾助手 v" QINGLUAN_VERSION));
        const auto labels = h.window->findChildren<QLabel*>();
        // The banner's version must be followed directly by '<', so a longer version string would
        // not match.
        QVERIFY(std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->text().contains(U("emlog 站群更新 v" QINGLUAN_VERSION "<"));
        }));
    }

    // The program itself: a termination signal closes it as a yes to the close query; on
    // Windows the request to close its windows that log-off and `taskkill` send.
    void terminationSignalSavesAndEnds() {
        const QString program = ProgramPath();
        if (!QFile::exists(program)) QSKIP("the qingluan program is not built");
        QTemporaryDir dir;
        const QString ini = dir.filePath(U("岚舟·青鸾助手.ini"));
        {
            QFile file(ini);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // One site plus a stale second section, and no [基本配置]: the saved file must gain that
            // section with 同时站点数=5, a value the file never held.
            const std::string bytes =
                Gbk(U("[站点配置]\r\n站点数=1\r\n现行项=0\r\n[站点序号_1]\r\n域名=a.example\r\n"
                      "用户=u\r\n[站点序号_2]\r\n域名=stale"));
            file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        }
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
#ifdef Q_OS_WIN
        // WM_CLOSE reaches only real windows: the system's platform, not offscreen.
        env.remove(U("QT_QPA_PLATFORM"));
#else
        env.insert(U("QT_QPA_PLATFORM"), U("offscreen"));
#endif
        // Keeps the started program from a real shutdown, as the test runner sets for itself.
        env.insert(U("QINGLUAN_NO_SHUTDOWN"), U("1"));
        process.setProcessEnvironment(env);
        process.start(program, {U("--settings"), ini});
        QVERIFY(process.waitForStarted());
        // The handler is in place before the window exists; give the window time to show.
        QTest::qWait(1500);
        QVERIFY(process.state() == QProcess::Running);
#ifdef Q_OS_WIN
        process.terminate();  // WM_CLOSE to each of its top-level windows
#else
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
#endif
        QVERIFY(process.waitForFinished(10000));
        // NormalExit with code 0 shows the request was handled as a close that answered yes, not
        // as a kill.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QString saved = ReadGbkFile(ini);
        // The file shows the save ran at the close: the basic section is written and the section
        // beyond 站点数 is gone.
        QVERIFY(saved.contains(U("[基本配置]")));
        QVERIFY(saved.contains(U("同时站点数=5")));
        QVERIFY(!saved.contains(U("[站点序号_2]")));
    }
};

// The static object registers the class so the test runner creates and runs it.
static RegisterAppTest<MainWindowTest> registration;

#include "main_window_test.moc"
