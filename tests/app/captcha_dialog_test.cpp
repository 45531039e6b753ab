#include "app/captcha_dialog.h"

#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "app_test_support.h"
#include "core/charset.h"

namespace {

// A picture as a site's checkcode.php draws one: a PNG with the code on it.
std::string CodePicture(const QString& code) {
    QImage image(80, 28, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawText(image.rect(), Qt::AlignCenter, code);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Opens the dialog and runs `inside` on it; a dialog left open is cancelled after it.
std::string Ask(const std::string& picture, const std::function<void(QDialog*)>& inside) {
    const ModalWatch watch = WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        if (!dialog || dialog->objectName() != QStringLiteral("登录验证码")) return false;
        inside(dialog);
        if (dialog->isVisible()) dialog->reject();
        return true;
    });
    const std::string code =
        AskCaptchaCode(nullptr, charset::Utf8ToGbk("blog.example.com(admin)"), picture);
    StopWatching(watch);
    return code;
}

}  // namespace

class CaptchaDialogTest : public QObject {
    Q_OBJECT

private slots:
    // The picture is shown, the code typed is the answer; a cancel or a picture that is
    // no image gives nothing, so the run skips the site as an unattended one would.
    void showsThePictureAndReturnsTheCode() {
        bool pictureShown = false;
        const std::string code = Ask(CodePicture(QStringLiteral("K7Q2")), [&](QDialog* dialog) {
            for (QLabel* label : dialog->findChildren<QLabel*>())
                pictureShown = pictureShown || !label->pixmap().isNull();
            auto* box = Child<QLineEdit>(dialog, "编辑框验证码");
            QTest::keyClicks(box, QStringLiteral(" K7Q2 "));
            SavePicture(dialog, QStringLiteral("captcha-dialog"));
            QTest::keyClick(box, Qt::Key_Return);
        });
        QVERIFY(pictureShown);
        QCOMPARE(QString::fromStdString(code), QStringLiteral("K7Q2"));

        QCOMPARE(QString::fromStdString(Ask(CodePicture(QStringLiteral("AB12")),
                                            [](QDialog* dialog) {
                                                QTest::keyClicks(
                                                    Child<QLineEdit>(dialog, "编辑框验证码"),
                                                    QStringLiteral("AB12"));
                                                dialog->reject();
                                            })),
                 QString());
        bool fallbackText = false;
        Ask("CAPTCHA AB12", [&](QDialog* dialog) {
            for (QLabel* label : dialog->findChildren<QLabel*>())
                fallbackText =
                    fallbackText || label->text() == QStringLiteral("（验证码图片无法显示）");
        });
        QVERIFY(fallbackText);
    }
};

static RegisterAppTest<CaptchaDialogTest> registration;

#include "captcha_dialog_test.moc"
