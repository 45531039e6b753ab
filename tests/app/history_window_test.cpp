/*
 * Checks the publish-history window against a journal written straight to the settings file's
 * journal path: three attempts over two sites, settled as confirmed, settled as failed, and left
 * open. The journal is then read back through the main window's button. The table's order, its
 * outcome texts, the post-address column and the two filter combo boxes are compared before and
 * after narrowing. Both filters end on their first entry, so the saved pictures show the full
 * list.
 */
#include "app/history_window.h"

#include <QComboBox>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include "main_window_harness.h"
#include "run/publish_history.h"
#include "run/publish_journal.h"
#include "settings/settings_file.h"

using namespace main_window_test;

class HistoryWindowTest : public QObject {
    Q_OBJECT

private slots:
    // 按钮发布记录 opens the journal's history: newest first, narrowed by the site and the
    // outcome chosen, with the post's address when the site's id is known.
    void listsAndFiltersTheJournal() {
        Harness h({U("[站点配置]"), U("站点数=2"), U("[站点序号_1]"), U("域名=a.example"),
                   U("用户=admin"), U("[站点序号_2]"), U("域名=b.example"), U("用户=admin")});
        {
            PublishJournal journal;
            std::string error;
            QVERIFY(journal.Open(JournalPathFor(SettingsFilePath()), error));
            // The first attempt is settled Confirmed with id 5, which row 2 turns into the post's
            // address. The third is begun and never settled, which row 0 shows as 结果不明.
            const auto first = journal.Begin({"a.example", "admin"}, {"/1.txt", 1, 1, "h1"},
                                             Gbk(U("第一篇")), "2026-01-02 03:04:05");
            journal.Settle(first, AttemptOutcome::Confirmed, 5, "search");
            const auto second = journal.Begin({"b.example", "admin"}, {"/2.txt", 1, 1, "h2"},
                                              Gbk(U("第二篇")), "2026-01-02 03:05:05");
            journal.Settle(second, AttemptOutcome::Failed);
            journal.Begin({"a.example", "admin"}, {"/3.txt", 1, 1, "h3"}, Gbk(U("第三篇")),
                          "2026-01-02 03:06:05");
        }
        h.Click("按钮发布记录");
        auto* window = h.window->findChild<HistoryWindow*>(U("发布记录窗口"));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* table = Child<QTableWidget>(window, "列表框发布记录");
        auto* site = Child<QComboBox>(window, "组合框站点");
        auto* outcome = Child<QComboBox>(window, "组合框结果");
        // Rows run newest first: the third attempt, begun last, is row 0 and the first attempt is
        // row 2.
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->item(0, 1)->text(), U("第三篇"));
        QCOMPARE(table->item(0, 3)->text(), U("结果不明"));
        QCOMPARE(table->item(2, 0)->text(), U("a.example(admin)"));
        QCOMPARE(table->item(2, 3)->text(), U("已发布（核对）"));
        QCOMPARE(table->item(2, 4)->text(), U("http://a.example/?post=5"));
        QCOMPARE(site->count(), 3);
        QCOMPARE(outcome->count(), 5);  // all, published, failed, unknown, for review

        // Site index 1 is the first site, and its two attempts remain. Outcome index 1 then keeps
        // only the confirmed one. Site index 2 with the same outcome matches nothing, and the
        // count label says 0.
        site->setCurrentIndex(1);
        QCOMPARE(table->rowCount(), 2);
        outcome->setCurrentIndex(1);
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->text(), U("第一篇"));
        site->setCurrentIndex(2);
        QCOMPARE(table->rowCount(), 0);
        QCOMPARE(Child<QLabel>(window, "标签记录数")->text(), U("共 0 条记录"));
        site->setCurrentIndex(0);
        outcome->setCurrentIndex(0);
        QVERIFY(!SavePicture(window, QStringLiteral("history-window")).isEmpty());
        QVERIFY(!SavePicture(h.window.get(), QStringLiteral("main-window-history")).isEmpty());
    }
};

static RegisterAppTest<HistoryWindowTest> registration;

#include "history_window_test.moc"
