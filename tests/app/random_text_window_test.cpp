/*
 * Drives RandomTextWindow through its named child widgets, over a ConfigStore bound to a
 * settings.ini in a temporary directory. init clears the store under the same text as the window
 * title and opens a fresh window for each test, and cleanup destroys it. The tests cover the
 * defaults and the lines they produce, stopping a long generation with the same button, conversion
 * to traditional characters and copying, choices kept through a close and reopen, and closing
 * versus minimising during a run. Long runs are interrupted from QTimer::singleShot callbacks,
 * which fire because generation pumps the window's events while the outer mouseClick has not yet
 * returned.
 */
#include "app/random_text_window.h"

#include <QApplication>
#include <QClipboard>
#include <QHideEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/qt_text.h"
#include "app_test_support.h"
#include "settings/config_store.h"
#include "tools/random_text_generator.h"
#include "tools/simplified_traditional.h"

namespace {

// The widget names and expected captions are written as UTF-8 literals, so every comparison goes
// through this conversion.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

}  // namespace

class RandomTextWindowTest : public QObject {
    Q_OBJECT

    QPlainTextEdit* Result() { return Child<QPlainTextEdit>(m_window.get(), "编辑框结果"); }
    QLineEdit* Edit(const char* name) { return Child<QLineEdit>(m_window.get(), name); }
    QAbstractButton* Button(const char* name) {
        return Child<QAbstractButton>(m_window.get(), name);
    }
    // QString::split on an empty string gives one empty element, so the empty case is handled
    // first and no output counts as zero lines.
    QStringList Lines() {
        const QString text = Result()->toPlainText();
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

    // The window takes the shared m_store, so a window opened after a close reads whatever the
    // previous one stored.
    void Open() {
        m_window = std::make_unique<RandomTextWindow>(m_store);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    // Members are destroyed in reverse order, so the window goes before the store it refers to,
    // and the store goes before the directory holding its file.
    QTemporaryDir m_dir;
    ConfigStore m_store;
    std::unique_ptr<RandomTextWindow> m_window;

private slots:
    void init() {
        // Binding again before each test and clearing the stored choices lets
        // defaultsGiveAHundredGroups see the 3, 5 and 100 defaults even after
        // choicesSurviveAReopen has run.
        QVERIFY(m_store.Bind(G(m_dir.filePath(QStringLiteral("settings.ini")))));
        m_store.Delete(G(U("随机文本生成器")), "");
        Open();
    }
    void cleanup() { m_window.reset(); }

    void defaultsGiveAHundredGroups() {
        QCOMPARE(m_window->windowTitle(), U("随机文本生成器"));
        QVERIFY(!m_window->isModal());
        QCOMPARE(Edit("编辑框字数1")->text(), QStringLiteral("3"));
        QCOMPARE(Edit("编辑框字数2")->text(), QStringLiteral("5"));
        QCOMPARE(Edit("编辑框组数")->text(), QStringLiteral("100"));
        QVERIFY(Button("单选框最常用")->isChecked());
        QTest::mouseClick(Button("按钮生成汉字"), Qt::LeftButton);
        const QStringList lines = Lines();
        QCOMPARE(lines.size(), 100);
        // The two length fields bound each line, here from 3 to 5 characters.
        for (const QString& line : lines) QVERIFY(line.size() >= 3 && line.size() <= 5);
        QCOMPARE(Button("按钮生成汉字")->text(), U("生成随机汉字"));
        QVERIFY(Button("按钮生成数母")->isEnabled());

        Edit("编辑框字数1")->setText(QStringLiteral("6"));
        Edit("编辑框字数2")->setText(QStringLiteral("6"));
        Edit("编辑框组数")->setText(QStringLiteral("10"));
        // Per choicesSurviveAReopen, digits start unchecked and both letter boxes start checked,
        // so these three clicks leave digits as the only characters, which the loop below checks.
        QTest::mouseClick(Button("选择框有数字"), Qt::LeftButton);
        QTest::mouseClick(Button("选择框有小字母"), Qt::LeftButton);
        QTest::mouseClick(Button("选择框有大字母"), Qt::LeftButton);
        QTest::mouseClick(Button("按钮生成数母"), Qt::LeftButton);
        QCOMPARE(Lines().size(), 10);
        for (const QString& line : Lines()) {
            QCOMPARE(line.size(), 6);
            for (const QChar c : line) QVERIFY(c.isDigit());
        }
        // An empty group count produces no text, not an error line.
        Edit("编辑框组数")->setText(QString());
        QTest::mouseClick(Button("按钮生成数母"), Qt::LeftButton);
        QCOMPARE(Result()->toPlainText(), QString());
    }

    void theSameButtonStops() {
        // Two billion groups cannot finish within the 50 ms timer, so the lambda always runs while
        // the first click's generation is still going.
        Edit("编辑框组数")->setText(QStringLiteral("2000000000"));
        QString running, stopping;
        bool otherDisabled = false;
        // The second click lands while the generation pumps the window's events.
        QTimer::singleShot(50, m_window.get(), [&] {
            running = Button("按钮生成汉字")->text();
            otherDisabled = !Button("按钮生成数母")->isEnabled();
            QTest::mouseClick(Button("按钮生成汉字"), Qt::LeftButton);
            stopping = Button("按钮生成汉字")->text();
        });
        QTest::mouseClick(Button("按钮生成汉字"), Qt::LeftButton);
        QCOMPARE(running, U("点我停止生成"));
        QCOMPARE(stopping, U("正在停止中"));
        QVERIFY(otherDisabled);
        QCOMPARE(Button("按钮生成汉字")->text(), U("生成随机汉字"));
        QVERIFY(Button("按钮生成数母")->isEnabled());
        const int groups = Lines().size();
        // A count above zero and below the request shows that the run stopped partway and kept the
        // lines it had already written.
        QVERIFY2(groups > 0 && groups < 2000000000, qPrintable(QString::number(groups)));
    }

    void traditionalAndCopy() {
        // Forty-character lines give the conversion more characters to act on.
        Edit("编辑框字数1")->setText(QStringLiteral("40"));
        Edit("编辑框字数2")->setText(QStringLiteral("40"));
        QTest::mouseClick(Button("选择框转为繁体"), Qt::LeftButton);
        QTest::mouseClick(Button("按钮生成汉字"), Qt::LeftButton);
        // On Windows the mapping is the system's; Wine's maps nothing, so there only the
        // copy is tried.
        const bool systemMaps = SimplifiedToTraditional(G(U("这"))) != G(U("这"));
        if (systemMaps) {
            QVERIFY(Result()->toPlainText().contains(U("這")));
            QVERIFY(!Result()->toPlainText().contains(U("这")));
        }
        QTest::mouseClick(Button("按钮复制结果"), Qt::LeftButton);
        // The copy button puts exactly the result text on the clipboard.
        QCOMPARE(QApplication::clipboard()->text(), Result()->toPlainText());
    }

    void choicesSurviveAReopen() {
        Edit("编辑框字数1")->setText(QStringLiteral("7"));
        // A minimum above the maximum is stored as typed, 7 and 2, not swapped.
        Edit("编辑框字数2")->setText(QStringLiteral("2"));
        Edit("编辑框组数")->setText(QStringLiteral("12"));
        QTest::mouseClick(Button("单选框次要常用"), Qt::LeftButton);
        QTest::mouseClick(Button("选择框转为繁体"), Qt::LeftButton);
        QTest::mouseClick(Button("选择框有数字"), Qt::LeftButton);
        QTest::mouseClick(Button("选择框有小字母"), Qt::LeftButton);
        QTest::mouseClick(Button("选择框转为全角"), Qt::LeftButton);
        // The window is closed before it is destroyed, so the reopen reads what the close left in
        // m_store.
        m_window->close();
        m_window.reset();
        Open();
        QCOMPARE(Edit("编辑框字数1")->text(), QStringLiteral("7"));
        QCOMPARE(Edit("编辑框字数2")->text(), QStringLiteral("2"));
        QCOMPARE(Edit("编辑框组数")->text(), QStringLiteral("12"));
        QVERIFY(Button("单选框次要常用")->isChecked());
        QVERIFY(!Button("单选框最常用")->isChecked());
        QVERIFY(Button("选择框转为繁体")->isChecked());
        QVERIFY(Button("选择框有数字")->isChecked());
        QVERIFY(!Button("选择框有小字母")->isChecked());
        QVERIFY(Button("选择框有大字母")->isChecked());
        QVERIFY(Button("选择框转为全角")->isChecked());
    }

    void closingStopsAGenerationAndMinimisingDoesNot() {
        Edit("编辑框组数")->setText(QStringLiteral("2000000000"));
        QTimer::singleShot(50, m_window.get(), [&] { m_window->close(); });
        QTest::mouseClick(Button("按钮生成汉字"), Qt::LeftButton);
        // Closing the window returns from the outer click with the generator stopped.
        QVERIFY(!m_window->Generator().Generating());
        QVERIFY(!m_window->isVisible());
        // Minimised (the desktop sends it a hide event), it goes on: only its button stops.
        m_window->show();
        bool goingOn = false;
        QTimer::singleShot(50, m_window.get(), [&] {
            m_window->showMinimized();
            QHideEvent hidden;
            QApplication::sendEvent(m_window.get(), &hidden);
            // This second 50 ms timer checks the run after the hide event has been handled, and
            // then stops it with the button, so the outer click can return.
            QTimer::singleShot(50, m_window.get(), [&] {
                goingOn = m_window->Generator().Generating();
                Button("按钮生成数母")->click();
            });
        });
        QTest::mouseClick(Button("按钮生成数母"), Qt::LeftButton);
        QVERIFY(goingOn);
        QVERIFY(!m_window->Generator().Generating());
        // The lines made before the stop remain in the result box.
        QVERIFY(!Result()->toPlainText().isEmpty());
        QCOMPARE(Button("按钮生成数母")->text(), U("生成随机数字字母"));
    }

    void picture() {
        Edit("编辑框组数")->setText(QStringLiteral("12"));
        QTest::mouseClick(Button("按钮生成汉字"), Qt::LeftButton);
        QVERIFY(!SavePicture(m_window.get(), QStringLiteral("random-text-window")).isEmpty());
    }
};

// A static registration object hooks the class into the shared app test runner.
static RegisterAppTest<RandomTextWindowTest> registration;

#include "random_text_window_test.moc"
