/*
 * Builds the random text generator's window and connects its three buttons to a
 * RandomTextGenerator. Every control that the generator and the settings use is given an object
 * name through Named, and is later found by that name rather than by a pointer. The constructor
 * builds the widgets first, then the view and the generator over them, then the form wrapper, and
 * only then lets the generator load its choices from the store. closeEvent stops a generation
 * before the generator saves the choices back.
 */
#include "app/random_text_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "app/form_controls.h"
#include "app/qt_tool_view.h"
#include "app/widget_factory.h"
#include "tools/random_text_generator.h"

using namespace ui;

namespace {

// The box is centred and just wide enough for seven digits, plus 12 pixels for its frame and
// padding.
QLineEdit* NumberBox(QWidget* parent, const char* name, const char* text) {
    auto* edit = Named(new QLineEdit(U(text), parent), name);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

// The generate buttons keep one width, the same for both, whichever caption they show.
QPushButton* GenerateButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = Named(new QPushButton(U(caption), parent), name);
    const QFontMetrics metrics = button->fontMetrics();
    int widest = 0;
    // Every caption the generator may set is measured, so switching to the stop or stopping
    // caption does not resize the button and shift the grid; 32 pixels are added for the button's
    // own margins.
    for (const char* text : {"生成随机汉字", "生成随机数字字母", "点我停止生成", "正在停止中"})
        widest = std::max(widest, metrics.horizontalAdvance(U(text)));
    button->setFixedWidth(widest + 32);
    return button;
}

}  // namespace

RandomTextWindow::RandomTextWindow(ConfigStore& store, QWidget* parent)
    : QWidget(parent, Qt::Window), m_store(store) {
    setObjectName(U("随机文本生成器"));
    setWindowTitle(U("随机文本生成器"));
    BuildUi();
    // BuildUi has run by now, so every named control exists before the view, the generator and the
    // form wrapper are made over this window.
    m_view = std::make_unique<QtToolView>(this);
    m_generator = std::make_unique<RandomTextGenerator>(*m_view);
    m_controls = std::make_unique<QtFormWindow>(this);
    // Until this call, the controls hold the defaults set in BuildUi; the generator now replaces
    // them with what the store holds.
    m_generator->Opened(m_store, m_controls->Controls());
}

RandomTextWindow::~RandomTextWindow() = default;

void RandomTextWindow::closeEvent(QCloseEvent* event) {
    // The generation is stopped first, so Closed saves the choices while nothing is changing the
    // window any more.
    m_generator->Stop();
    m_generator->Closed(m_store, m_controls->Controls());
    event->accept();
}

void RandomTextWindow::BuildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(8);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);

    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(6);
    // The defaults are 3 to 5 characters a group and 100 groups.
    numbers->addWidget(NumberBox(this, "编辑框字数1", "3"));
    numbers->addWidget(new QLabel(U("到"), this));
    numbers->addWidget(NumberBox(this, "编辑框字数2", "5"));
    numbers->addWidget(new QLabel(U("个"), this));
    numbers->addSpacing(24);
    numbers->addWidget(new QLabel(U("生成组数："), this));
    numbers->addWidget(NumberBox(this, "编辑框组数", "100"));
    numbers->addStretch(1);
    grid->addWidget(new QLabel(U("每组字数："), this), 0, 0);
    grid->addLayout(numbers, 0, 1, 1, 2);

    auto* tables = new QHBoxLayout;
    tables->setSpacing(12);
    // The three table radios share one exclusive group. The first is checked so that a window with
    // no saved choice starts with one table chosen.
    auto* tableGroup = new QButtonGroup(this);
    const char* const radios[][2] = {
        {"单选框最常用", "最常用"}, {"单选框一般常用", "一般常用"}, {"单选框次要常用", "次要常用"}};
    for (const auto& [name, caption] : radios) {
        auto* radio = Named(new QRadioButton(U(caption), this), name);
        tableGroup->addButton(radio);
        tables->addWidget(radio);
    }
    tableGroup->buttons().front()->setChecked(true);
    tables->addWidget(Check(this, "选择框转为繁体", "转为繁体", false));
    tables->addStretch(1);
    auto* hanzi = GenerateButton(this, "按钮生成汉字", "生成随机汉字");
    grid->addWidget(new QLabel(U("汉字类型："), this), 1, 0);
    grid->addLayout(tables, 1, 1);
    grid->addWidget(hanzi, 1, 2);

    auto* kinds = new QHBoxLayout;
    kinds->setSpacing(12);
    kinds->addWidget(Check(this, "选择框有数字", "有数字", false));
    kinds->addWidget(Check(this, "选择框有小字母", "有小字母", true));
    kinds->addWidget(Check(this, "选择框有大字母", "有大字母", true));
    kinds->addWidget(Check(this, "选择框转为全角", "转为全角", false));
    kinds->addStretch(1);
    auto* alnum = GenerateButton(this, "按钮生成数母", "生成随机数字字母");
    grid->addWidget(new QLabel(U("数母成分："), this), 2, 0);
    grid->addLayout(kinds, 2, 1);
    grid->addWidget(alnum, 2, 2);
    // Column 1 takes the spare width, so the labels and the generate buttons keep their own sizes.
    grid->setColumnStretch(1, 1);
    root->addLayout(grid);

    auto* result = Named(new QPlainTextEdit(this), "编辑框结果");
    // Wrapping is off so that each generated group stays on its own line.
    result->setLineWrapMode(QPlainTextEdit::NoWrap);
    root->addWidget(result, 1);

    auto* bottom = new QHBoxLayout;
    auto* copy = Named(new QPushButton(U("复制结果"), this), "按钮复制结果");
    bottom->addStretch(1);
    bottom->addWidget(copy);
    root->addLayout(bottom);

    // The buttons only forward their clicks; starting, stopping and copying are the generator's
    // work.
    connect(hanzi, &QPushButton::clicked, this, [this] { m_generator->GenerateHanziClicked(); });
    connect(alnum, &QPushButton::clicked, this, [this] { m_generator->GenerateAlnumClicked(); });
    connect(copy, &QPushButton::clicked, this, [this] { m_generator->CopyClicked(); });
    resize(600, 460);
}
