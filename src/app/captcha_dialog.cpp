/*
 * Asks the user for a login captcha in a modal dialog built on the stack. The dialog shows a
 * caption with the site's text, the picture decoded from the given bytes, an edit box, and 确定/取消
 * buttons wired to accept and reject. exec() blocks until the user answers. The trimmed text is
 * returned through G, or an empty string when the dialog is not accepted.
 */
#include "app/captcha_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/qt_text.h"

std::string AskCaptchaCode(QWidget* owner, const std::string& siteText,
                           const std::string& picture) {
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("登录验证码"));
    dialog.setWindowTitle(QStringLiteral("登录验证码"));
    // Every widget is created with the dialog as its parent, so the stack dialog deletes them all
    // when the function returns.
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel(
        Q(siteText) + QStringLiteral(" 的后台登录开启了验证码，请输入图中的字符："), &dialog));
    auto* image = new QLabel(&dialog);
    QPixmap pixmap;
    // loadFromData picks the format from the bytes themselves. If the bytes are empty or no image
    // reader accepts them, a text takes the picture's place, and the user can still cancel.
    if (pixmap.loadFromData(reinterpret_cast<const uchar*>(picture.data()),
                            static_cast<uint>(picture.size())))
        image->setPixmap(pixmap);
    else
        image->setText(QStringLiteral("（验证码图片无法显示）"));
    layout->addWidget(image);
    auto* code = new QLineEdit(&dialog);
    code->setObjectName(QStringLiteral("编辑框验证码"));
    layout->addWidget(code);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Focus starts in the edit box, so typing goes straight into it.
    code->setFocus();
    // Closing the dialog by its frame also rejects it, and that returns an empty string.
    if (dialog.exec() != QDialog::Accepted) return {};
    return G(code->text().trimmed());
}
