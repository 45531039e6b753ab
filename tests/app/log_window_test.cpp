/*
 * Exercises the log window on its own: its three columns and their widths, the full-width locate
 * button under the table and its signal, and rows appended in bursts that reach the view's model
 * at the next event processing. It also covers scrolling to the last row, long site names cut in
 * the middle, Clear dropping rows not yet delivered, and closing that only hides. The tests reach
 * the window through child widgets found by object name and through the view's model, so they
 * compare what the view holds rather than what AppendRow was given.
 */
#include "app/log_window.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "app_test_support.h"

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// View, Locate and Cell look controls up by object name on each call. Cell reads the display role
// of the view's model, so it sees only rows already handed to the model.
QTableView* View(LogWindow& window) {
    return Child<QTableView>(&window, "列表框");
}
QPushButton* Locate(LogWindow& window) {
    return Child<QPushButton>(&window, "按钮定位日志");
}
QString Cell(LogWindow& window, int row, int column) {
    const QAbstractItemModel* model = View(window)->model();
    return model->data(model->index(row, column)).toString();
}

}  // namespace

class LogWindowTest : public QObject {
    Q_OBJECT

private slots:
    void columnsAndLocateButton() {
        QWidget owner;
        // A parent does not show the window: it stays hidden until shown.
        LogWindow window(&owner);
        QVERIFY2(window.isHidden(), "created hidden");
        QCOMPARE(window.windowTitle(), U("日志"));
        QTableView* view = View(window);
        QVERIFY(view);
        const QAbstractItemModel* model = view->model();
        QCOMPARE(model->columnCount(), 3);
        const QStringList titles = {U("时间"), U("站点"), U("消息")};
        for (int c = 0; c < 3; ++c)
            QCOMPARE(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), titles[c]);
        // The first two columns start at fixed widths; the third is left to fill what remains,
        // which is checked only once the window is shown.
        QCOMPARE(view->columnWidth(0), 100);
        QCOMPARE(view->columnWidth(1), 150);

        window.resize(700, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // 消息 fills the rest of the view, and follows the window's width.
        auto columnsWidth = [view] {
            return view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2);
        };
        // QTRY_ is needed because the fill follows resize handling that can come after exposure.
        // The sum must equal the viewport width exactly, at 700 and again at 900 pixels.
        QTRY_COMPARE(columnsWidth(), view->viewport()->width());
        window.resize(900, 300);
        QTRY_COMPARE(columnsWidth(), view->viewport()->width());
        // Worked bound: at 900 wide, 900 - 100 - 150 = 650, and less a 40-pixel allowance that
        // gives 610. Column 2 must exceed that, so it grew with the window rather than keeping its
        // 700-wide size.
        QVERIFY(view->columnWidth(2) > 900 - 100 - 150 - 40);

        QCOMPARE(Locate(window)->text(), U("开始采集之后才有日志"));
        // The button spans the window under the list.
        QCOMPARE(Locate(window)->width(), window.width());
        // bottom() is the last pixel row inside the view, so +1 places the button directly under
        // it with no gap.
        QCOMPARE(Locate(window)->y(), view->geometry().bottom() + 1);
        window.SetLocateCaption(U("点击定位日志文件：2024-03-07 09-05-31.txt"));
        QCOMPARE(Locate(window)->text(), U("点击定位日志文件：2024-03-07 09-05-31.txt"));
        // The spy has to exist before the click; one click must emit locateClicked exactly once.
        QSignalSpy located(&window, &LogWindow::locateClicked);
        QTest::mouseClick(Locate(window), Qt::LeftButton);
        QCOMPARE(located.count(), 1);
    }

    void rowsAppearInOrderAndTheLastIsInView() {
        LogWindow window;
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const int rows = 500;
        // Seconds cycle every 60 rows, and odd rows get the site text while even rows get the
        // global text. Row 3 gets an empty message, to check that an empty string survives as an
        // empty cell.
        for (int i = 0; i < rows; ++i) {
            window.AppendRow(QStringLiteral("09:05:%1").arg(i % 60, 2, 10, QLatin1Char('0')),
                             i % 2 ? U("a.com(admin)") : U("全局"),
                             i == 3 ? QString() : U("消息 %1").arg(i));
        }
        // RowCount counts appended rows at once, before the model has them; the model catches up
        // only after processEvents.
        QCOMPARE(window.RowCount(), rows);
        // In the model at the next event processing: a run's last rows are readable as soon
        // as it returns (only painting waits for the burst to pass).
        QCoreApplication::processEvents();
        QCOMPARE(View(window)->model()->rowCount(), rows);
        QCOMPARE(Cell(window, 0, 0), QStringLiteral("09:05:00"));
        QCOMPARE(Cell(window, 0, 1), U("全局"));
        QCOMPARE(Cell(window, 1, 1), U("a.com(admin)"));
        QCOMPARE(Cell(window, 2, 2), U("消息 2"));
        QCOMPARE(Cell(window, 3, 2), QString());
        QCOMPARE(Cell(window, rows - 1, 2), U("消息 %1").arg(rows - 1));

        QTableView* view = View(window);
        // The view lays its rows out at a later event (on Windows after this test's own
        // event processing): wait for the range before comparing the position with it.
        QTRY_VERIFY(view->verticalScrollBar()->maximum() > 0);
        // The scroll bar reaching its maximum shows the view follows the newest row; the
        // visual-rect check then confirms the last row lies inside the viewport.
        QTRY_COMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        const QRect last = view->visualRect(view->model()->index(rows - 1, 0));
        QVERIFY(view->viewport()->rect().contains(last));

        // Rows keep their order across batches.
        window.AppendRow(QStringLiteral("09:06:00"), U("全局"), U("后来的一行"));
        QCoreApplication::processEvents();
        // A later single row lands after the first batch, at index rows (500), and the view
        // scrolls to follow it again.
        QCOMPARE(view->model()->rowCount(), rows + 1);
        QCOMPARE(Cell(window, rows, 2), U("后来的一行"));
        QTRY_COMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
        // Painting may be held back during a burst, so the picture is saved only once
        // updatesEnabled is true again.
        QTRY_VERIFY(view->updatesEnabled());
        SavePicture(&window, QStringLiteral("log_window"));
    }

    // Sites with a common prefix stay apart in the 站点 column (cut in the middle, whole in
    // the tooltip), and long messages end at the view's edge: no horizontal scroll bar.
    void longSitesAndMessagesFitTheView() {
        LogWindow window;
        window.resize(600, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString prefix = U("https://127.0.0.1:8443/blog/emlog-site-group-");
        const QStringList sites = {prefix + U("one(admin)"), prefix + U("two(admin)")};
        const QString longMessage =
            U("已成功更新 1 篇，分类ID：1 ") + QString(400, QLatin1Char('x'));
        // Sixty rows alternate between the two sites that share a long prefix, and each message is
        // over 400 characters, far wider than the view.
        for (int i = 0; i < 60; ++i)
            window.AppendRow(QStringLiteral("09:05:00"), sites[i % 2], longMessage);
        QTableView* view = View(window);
        QTRY_COMPARE(view->model()->rowCount(), 60);
        QTRY_VERIFY(view->updatesEnabled());
        // A short extra wait before reading widths and the scroll bar's visibility, which follow
        // the rows' arrival.
        QTest::qWait(50);
        QCOMPARE(view->model()->data(view->model()->index(1, 1), Qt::ToolTipRole).toString(),
                 sites[1]);
        QCOMPARE(view->model()->data(view->model()->index(0, 2), Qt::ToolTipRole).toString(),
                 longMessage);
        // The site text is wider than its column, so it must be cut in the cell, while the tooltip
        // above still carries the whole text.
        QVERIFY(view->fontMetrics().horizontalAdvance(sites[0]) > view->columnWidth(1));
        QVERIFY(!view->horizontalScrollBar()->isVisible());
        QCOMPARE(view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2),
                 view->viewport()->width());

        // The two rows' 站点 cells, as painted: a cut at the end would show the same text.
        view->scrollToTop();
        // The viewport is grabbed and the two site cells are compared as pixels. With the end cut
        // off, both cells would show only the shared prefix and look identical.
        const QImage shot = view->viewport()->grab().toImage();
        const QRect first = view->visualRect(view->model()->index(0, 1));
        const QRect second = view->visualRect(view->model()->index(1, 1));
        QVERIFY(first.isValid() && second.isValid());
        // Equal sizes make the image comparison meaningful; images of different sizes would differ
        // by size alone.
        QCOMPARE(first.size(), second.size());
        QVERIFY2(shot.copy(first) != shot.copy(second), "the two sites look the same");
        SavePicture(&window, QStringLiteral("log_window_long_sites"));
    }

    void clearDropsRowsStillWaitingForTheView() {
        LogWindow window;
        // The first row reaches the model after processEvents. The second is appended with no
        // event processing, so it is still pending when Clear runs.
        window.AppendRow(QStringLiteral("1"), QString(), U("a"));
        QCoreApplication::processEvents();
        QCOMPARE(View(window)->model()->rowCount(), 1);
        window.AppendRow(QStringLiteral("2"), QString(), U("b"));  // not yet in the view
        QCOMPARE(window.RowCount(), 2);
        window.Clear();
        QCOMPARE(window.RowCount(), 0);
        QCOMPARE(View(window)->model()->rowCount(), 0);
        // The 60 ms wait after Clear shows that no pending delivery later brings row b back.
        QTest::qWait(60);
        QCOMPARE(View(window)->model()->rowCount(), 0);
        // Appending after Clear still works: only row c arrives, at index 0.
        window.AppendRow(QStringLiteral("3"), QString(), U("c"));
        QTRY_COMPARE(View(window)->model()->rowCount(), 1);
        QCOMPARE(Cell(window, 0, 2), U("c"));
    }

    void closingHidesAndBringToFrontShowsAgain() {
        QWidget owner;
        owner.show();
        // Allocated on the heap with owner as parent, so owner deletes it at the end of the test.
        auto* window = new LogWindow(&owner);
        QSignalSpy hidden(window, &LogWindow::hiddenByUser);
        window->BringToFront();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->AppendRow(QStringLiteral("1"), QString(), U("kept"));
        // close() returns false because the close is refused. The window hides, emits hiddenByUser
        // once and keeps its rows.
        QVERIFY2(!window->close(), "the close is cancelled");
        QVERIFY(window->isHidden());
        QCOMPARE(hidden.count(), 1);
        QCOMPARE(window->RowCount(), 1);

        window->BringToFront();
        QVERIFY(window->isVisible());
        // BringToFront also restores a minimized window. Neither call emits hiddenByUser, so the
        // count stays 1.
        window->showMinimized();
        window->BringToFront();
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        QCOMPARE(hidden.count(), 1);
    }
};

static RegisterAppTest<LogWindowTest> registration;

#include "log_window_test.moc"
