/*
 * Builds the updater's main window and wires its controls to the objects that do the work. The
 * constructor builds all widgets first. It then creates, in order, the site view over the list and
 * tree, the run host holding the run's controls by pointer, the run controller, the site editor
 * and the category tools; each takes references to ones made before it. Only after that does it
 * load the settings and install the event-pump hook. Many buttons are found again by object name,
 * so the names given in the Build methods are what connects them to their handlers. Closing goes
 * through CloseQuery: it silences dialogs, stops tool operations, waits for them by polling, then
 * saves and ends the program.
 */
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <cstdlib>
#include <optional>

#include "app/app_icon.h"
#include "app/batch_tools_window.h"
#include "app/file_filter.h"
#include "app/form_controls.h"
#include "app/history_window.h"
#include "app/log_window.h"
#include "app/pinyin_window.h"
#include "app/qt_run_host.h"
#include "app/qt_text.h"
#include "app/random_text_window.h"
#include "app/scheduler_window.h"
#include "app/site_list_widget.h"
#include "app/site_view.h"
#include "app/text_dialog.h"
#include "app/widget_factory.h"
#include "core/events.h"
#include "core/platform/affinity.h"
#include "qingluan_version.h"
#include "run/publish_history.h"
#include "run/run_controller.h"
#include "settings/config_store.h"
#include "settings/settings_file.h"
#include "settings/site_editor.h"
#include "settings/site_file.h"
#include "settings/site_records.h"
#include "tools/batch_import.h"
#include "tools/batch_state.h"
#include "tools/batch_tools.h"
#include "tools/category_tools.h"
#include "tools/random_text_generator.h"

using namespace ui;

namespace {

// The caption of every message box this window opens.
const QString kMessageTitle = QStringLiteral("岚舟：");
const QString kHomePage = QStringLiteral("https://qingluan.example.org/");

// Shown read-only by ShowHelp. Its lines are joined by \r\n.
const char* const kHelpText =
    "1. 每个站点独立配置：在右边改好参数后，请点击[修改]把当前配置保存到选中的站点；[添加]则"
    "以当前参数新建一个站点。\r\n"
    "2. 左键点击“开始站群更新”按文件过滤规则扫描文章目录，右键点击则逐个查找文件；更新中再点"
    "一次即停止全部站点。\r\n"
    "3. 更新中选中列表里一个打勾的站点，可用“停止更新选定站点”单独停止它。\r\n"
    "4. 登录失败时，软件目录下的“登录失败.htm”是站点最后返回的页面，可以打开查看原因。\r\n"
    "5. 日志保存在软件目录的“日志”文件夹，每次更新一个文件，以开始时间命名。\r\n"
    "6. 所有设置保存在软件目录的“岚舟·青鸾助手.ini”，退出软件或点击“全局保存”时写入。";

// A drop-down of the site editor, its items the captions the settings keys list for it.
QComboBox* SiteCombo(QWidget* parent, const char* name) {
    // The object name also serves as the key: after U and G it is compared with each
    // SiteKeyControl's control string. A name that matches no key gives an empty drop-down.
    auto* combo = Named(new QComboBox(parent), name);
    const std::string control = G(U(name));
    for (const SiteKeyControl& key : SiteKeyControls())
        if (key.control == control)
            for (const std::string& caption : key.captions) combo->addItem(Q(caption));
    return combo;
}

}  // namespace

MainWindow::MainWindow(ConfigStore& store, MainWindowOptions options)
    : QWidget(nullptr), m_store(store), m_options(options) {
    // Optional: the affinity is set before any other work starts.
    if (m_options.pinToFirstCpu) platform::SetProcessAffinityFirstCpu();
    setObjectName(QStringLiteral("主窗口"));
    setWindowTitle(Q(ProgramTitle()) + QStringLiteral(" v" QINGLUAN_VERSION));
    setWindowIcon(AppIcon());
    // LogWindow makes itself a separate top-level window (Qt::Window) while this window stays its
    // parent, so it is deleted along with the main window.
    m_log = new LogWindow(this);
    m_log->setWindowIcon(AppIcon());
    // BuildUi has to come first: it sets m_list, m_tree and m_listGroup, which the site view takes
    // next.
    BuildUi();
    m_view = std::make_unique<QtSiteView>(this, m_list, m_tree, m_listGroup);
    // The run host gets pointers to the run's controls, so every one of them must already exist.
    RunWidgets widgets;
    widgets.owner = this;
    widgets.start = m_start;
    widgets.siteStop = m_siteStop;
    widgets.add = m_add;
    widgets.addOrStop = m_addOrStop;
    widgets.syncCycle = m_syncCycle;
    widgets.cycleSeconds = m_cycleSeconds;
    widgets.independent = m_independent;
    widgets.sitesAtOnce = m_sitesAtOnce;
    widgets.globalQuota = m_globalQuota;
    widgets.globalQuotaCount = m_globalQuotaCount;
    widgets.shutdownWhenDone = m_shutdownWhenDone;
    widgets.retryFailed = m_retryFailed;
    widgets.sites = m_list;
    widgets.viewLog = m_viewLog;
    widgets.log = m_log;
    // The controls a run disables. They are looked up by object name, so each name must match one
    // given in the Build methods.
    for (const char* name : {"单选框先后独立", "单选框同步循环", "按钮导入", "按钮导出", "按钮上移",
                             "按钮下移", "按钮启用", "按钮不启", "按钮反启", "按钮添加", "按钮修改",
                             "按钮删除", "按钮清空", "按钮读取分类列表"})
        widgets.runControls.push_back(findChild<QWidget*>(U(name)));
    // The host saves through SaveAll, the same save as 全局保存 and the close.
    m_host = std::make_unique<QtRunHost>(std::move(widgets), [this] { SaveAll(); });
    // After each run the moved-address hint is worked out again, since that run's logins may have
    // recorded a new address.
    m_host->SetRunEndedHandler([this] { UpdateMovedAddressHint(); });
    // The controller takes the site list and the host by reference.
    m_controller = std::make_unique<RunController>(m_sites, *m_host);
    // The run lock, the journal and the history belong to the file really loaded
    // (--settings), which qingluan-cli and the service name the same way.
    m_controller->SetSettingsPath(SettingsPath());
    // The last argument lets the editor change sites only while no run is going.
    m_editor = std::make_unique<SiteEditor>(m_sites, *m_view, &m_store,
                                            [this] { return !m_controller->IsRunning(); });
    m_categories = std::make_unique<CategoryTools>(*m_view, m_batchState);
    // The editor's controls start at the design values, the ones a new site takes when
    // no site is selected.
    WriteSiteToControls(DesignSiteValues(), *m_view);
    // The handlers are connected before LoadSettings, so the loaded site is shown through the same
    // editor calls the user's choices use.
    ConnectSiteEditor();
    ConnectRun();
    // Loading needs the host, the editor and the view, so it comes after all three exist.
    LoadSettings();
    if (m_options.trayIcon) CreateTrayIcon();
    // Long work on this thread (a SyncCycle run, settings writes) keeps the windows alive
    // through this hook; set only now, so nothing reaches a half-built window.
    SetPumpEventsHook([] { QCoreApplication::processEvents(); });
}

MainWindow::~MainWindow() {
    // The hook is cleared first, so no long work pumps events into a window being destroyed.
    SetPumpEventsHook({});
}

// From top to bottom: banner, run group, a middle row, tools row. The middle row has the site list
// and categories on the left and the site editor's groups on the right, sharing the width 3 to 2.
void MainWindow::BuildUi() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 0, 8, 6);
    root->addWidget(BuildBanner());
    root->addWidget(BuildRunGroup());
    auto* middle = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    // Within the left column the list takes 3 parts of the height and the categories 2.
    left->addWidget(BuildListGroup(), 3);
    left->addWidget(BuildCategoryGroup(), 2);
    middle->addLayout(left, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(BuildSiteGroup());
    right->addWidget(BuildArticleGroup());
    right->addWidget(BuildTagGroup());
    right->addWidget(BuildAliasGroup());
    // The trailing stretch keeps the right column's groups at their natural heights, packed at the
    // top.
    right->addStretch(1);
    middle->addLayout(right, 2);
    root->addLayout(middle, 1);
    root->addWidget(BuildToolsRow());
}

QWidget* MainWindow::BuildBanner() {
    // 图片框1 spans the client width (the layout stretches it on every resize).
    auto* banner = Named(new QLabel(this), "图片框1");
    banner->setMinimumHeight(54);
    banner->setAutoFillBackground(true);
    banner->setStyleSheet(QStringLiteral(
        "QLabel#图片框1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #12707a, "
        "stop:1 #5fb8c2); color: white; padding-left: 8px; }"));
    // Rich text cannot refer to a QIcon, so the icon goes inline as a base64 PNG. It is drawn at
    // 72 pixels and displayed at 36 through the tag's width and height.
    const QString icon =
        QStringLiteral("<img src=\"data:image/png;base64,%1\" width=36 height=36>");
    QByteArray png;
    {
        // The buffer writes into png. It is closed at the end of this block, before png is read.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        AppIcon().pixmap(72, 72).save(&buffer, "PNG");
    }
    banner->setText(
        QStringLiteral(
            "<table><tr><td valign=middle>%1</td><td valign=middle>&nbsp;"
            "<span style=\"font-size:16pt; font-weight:600;\">%2</span>"
            "&nbsp;&nbsp;<span style=\"font-size:9pt;\">emlog 站群更新 v" QINGLUAN_VERSION
            "</span></td></tr></table>")
            .arg(icon.arg(QString::fromLatin1(png.toBase64())), Q(ProgramTitle())));
    return banner;
}

QWidget* MainWindow::BuildRunGroup() {
    auto* group = Named(new QGroupBox(U("站群更新"), this), "分组框更新");
    auto* layout = new QHBoxLayout(group);
    m_start = Button(group, "按钮开始更新", "开始站群更新");
    m_start->setMinimumSize(120, 52);
    m_start->setToolTip(U("左键：按文件过滤规则扫描文章；右键：逐个查找文件"));
    QFont bold = m_start->font();
    bold.setBold(true);
    m_start->setFont(bold);
    layout->addWidget(m_start);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    // Both radio buttons share the group as parent, so Qt's auto-exclusivity lets only one be
    // checked.
    m_syncCycle =
        Named(new QRadioButton(U("同步循环更新[循环一次间隔秒]："), group), "单选框同步循环");
    m_cycleSeconds = Edit(group, "编辑框循环间隔秒", "0.01", 56);
    m_independent =
        Named(new QRadioButton(U("先后独立更新[同时更新站点数]："), group), "单选框先后独立");
    // Independent updating is the choice a fresh window starts with.
    m_independent->setChecked(true);
    m_sitesAtOnce = Edit(group, "编辑框同时站点数", "5", 56);
    m_globalQuota = Check(group, "选择框全局更新数量", "全局更新数量:");
    m_globalQuotaCount = Edit(group, "编辑框全局更新数量", "0", 56);
    // Disabled until 全局更新数量 is ticked. ConnectRun ties the box's toggled signal to this edit's
    // setEnabled.
    m_globalQuotaCount->setEnabled(false);
    m_shutdownWhenDone = Check(group, "选择框完成关机", "更新完成关机");
    m_retryFailed = Check(group, "选择框失败时重复尝试", "失败时重复尝试", true);
    grid->addWidget(m_syncCycle, 0, 0);
    grid->addWidget(m_cycleSeconds, 0, 1);
    grid->addWidget(m_independent, 1, 0);
    grid->addWidget(m_sitesAtOnce, 1, 1);
    // Columns 2 and 5 hold nothing: they are 12-pixel gaps between the option pairs.
    grid->setColumnMinimumWidth(2, 12);
    grid->addWidget(m_globalQuota, 0, 3);
    grid->addWidget(m_globalQuotaCount, 0, 4);
    grid->addWidget(m_retryFailed, 1, 3, 1, 2);
    grid->setColumnMinimumWidth(5, 12);
    grid->addWidget(m_shutdownWhenDone, 0, 6);
    layout->addLayout(grid);
    layout->addStretch(1);
    m_viewLog = Button(group, "按钮查看日志", "查看日志");
    m_viewLog->setMinimumHeight(52);
    layout->addWidget(m_viewLog);
    auto* history = Button(group, "按钮发布记录", "发布记录");
    history->setMinimumHeight(52);
    layout->addWidget(history);
    connect(history, &QPushButton::clicked, this, [this] { OpenHistory(); });
    return group;
}

QWidget* MainWindow::BuildListGroup() {
    // The batch tools disable the site-list group by this name while they walk the rows.
    m_listGroup = Named(new QGroupBox(this), "分组框3");
    auto* layout = new QVBoxLayout(m_listGroup);
    QWidget* g = m_listGroup;
    auto* top = Row({Button(g, "按钮启用", "启用"), Button(g, "按钮不启", "不启"),
                     Button(g, "按钮反启", "反启")});
    for (const auto& [name, caption] : {std::pair{"按钮导入", "导入"}, {"按钮导出", "导出"}})
        top->addWidget(Button(g, name, caption));
    layout->addLayout(top);
    // Single selection: the editor, the stop button and the hints all work on the one SelectedRow.
    m_list = Named(new SiteListWidget(g), "列表框");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Uniform sizes let the list skip measuring each row, which matters with many sites.
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list, 1);

    m_add = Button(g, "按钮添加", "添加");
    m_siteStop = Button(g, "按钮停止更新", "停止更新选定站点");
    m_siteStop->setToolTip(U("只有选中一个站点配置时才允许点击"));
    m_siteStop->setEnabled(false);
    // The stop button stands exactly where 按钮添加 is; a run shows one or the other.
    m_addOrStop = Named(new QStackedWidget(g), "栈添加停止");
    m_addOrStop->addWidget(m_add);
    m_addOrStop->addWidget(m_siteStop);
    // Outside a run the stack shows 添加; switching to the stop button is left to the run host,
    // which holds both.
    m_addOrStop->setCurrentWidget(m_add);
    m_addOrStop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_addOrStop);
    for (const auto& [name, caption] : {std::pair{"按钮修改", "修改"},
                                        {"按钮删除", "删除"},
                                        {"按钮清空", "清空"},
                                        {"按钮上移", "上移"},
                                        {"按钮下移", "下移"}})
        bottom->addWidget(Button(g, name, caption));
    bottom->addStretch(1);
    layout->addLayout(bottom);
    return m_listGroup;
}

QWidget* MainWindow::BuildSiteGroup() {
    auto* group = Named(new QGroupBox(U("站点"), this), "分组框站点");
    auto* grid = new QGridLayout(group);
    grid->addWidget(Label(group, "标签域名", "域名："), 0, 0);
    auto* domain = Edit(group, "编辑框域名", "");
    grid->addWidget(domain, 0, 1, 1, 3);
    // A hint inside the box, not a refusal: many small blogs have no TLS.
    QAction* plainHttp = domain->addAction(style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                           QLineEdit::TrailingPosition);
    plainHttp->setObjectName(U("动作明文密码提示"));
    plainHttp->setToolTip(Q(PlainHttpHint()));
    // Hidden until UpdatePlainHttpHint finds that the typed domain would send the password in
    // clear.
    plainHttp->setVisible(false);
    m_plainHttpHint = plainHttp;
    // Typing; the editor's own writes (a site shown) come without signals and are
    // followed by UpdatePlainHttpHint.
    connect(domain, &QLineEdit::textChanged, this, [this] { UpdatePlainHttpHint(); });
    // A click shows the same text at once at the box's lower right corner, not only when the mouse
    // hovers.
    connect(plainHttp, &QAction::triggered, domain, [domain, plainHttp] {
        QToolTip::showText(domain->mapToGlobal(domain->rect().bottomRight()), plainHttp->toolTip(),
                           domain);
    });
    // The address the site's login page moved the last login to, offered for storing.
    QAction* moved = domain->addAction(style()->standardIcon(QStyle::SP_BrowserReload),
                                       QLineEdit::TrailingPosition);
    moved->setObjectName(U("动作登录转到的地址"));
    // Hidden until UpdateMovedAddressHint finds a suggested address for the selected site.
    moved->setVisible(false);
    m_movedAddressHint = moved;
    connect(moved, &QAction::triggered, this, [this] { OfferMovedAddress(); });
    grid->addWidget(Label(group, "标签用户", "用户："), 1, 0);
    grid->addWidget(Edit(group, "编辑框用户", ""), 1, 1);
    grid->addWidget(Label(group, "标签密码", "密码："), 1, 2);
    grid->addWidget(Edit(group, "编辑框密码", ""), 1, 3);
    grid->addWidget(Label(group, "标签编码", "编码："), 2, 0);
    grid->addWidget(SiteCombo(group, "组合框编码"), 2, 1);
    grid->addWidget(Label(group, "标签后台", "后台："), 2, 2);
    grid->addWidget(Edit(group, "编辑框后台", ""), 2, 3);
    grid->addWidget(Label(group, "标签后台登录码", "登录码："), 3, 2);
    auto* code = Edit(group, "编辑框后台登录码", "");
    code->setToolTip(U("emlog pro 隐藏了后台登录入口时（ADMIN_PATH_CODE），填入它的登录码"));
    grid->addWidget(code, 3, 3);
    grid->addWidget(Label(group, "标签API密钥", "API密钥："), 3, 0);
    auto* apiKey = Edit(group, "编辑框API密钥", "");
    apiKey->setToolTip(
        U("emlog pro 在后台“设置 › API”开启了 API 时，填入那里的 API 密钥，文章就经 API 发布"));
    grid->addWidget(apiKey, 3, 1);
    return group;
}

QWidget* MainWindow::BuildArticleGroup() {
    auto* group = Named(new QGroupBox(U("文章"), this), "分组框文章");
    auto* grid = new QGridLayout(group);
    grid->addWidget(Label(group, "标签文章目录", "文章目录："), 0, 0);
    m_articleFolder = Edit(group, "编辑框文章目录", "");
    m_pickFolder = Button(group, "按钮选择目录", "选择目录");
    // The right button is handled in eventFilter. ConnectSiteEditor installs the filter on this
    // button.
    m_pickFolder->setToolTip(U("左键选择文件夹；右键打开该文件夹"));
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(m_articleFolder, 1);
    folderRow->addWidget(m_pickFolder);
    grid->addLayout(folderRow, 0, 1, 1, 3);
    grid->addWidget(Label(group, "标签文件过滤", "文件过滤："), 1, 0);
    grid->addWidget(Edit(group, "编辑框文件过滤", ""), 1, 1);
    grid->addWidget(Label(group, "标签文件编码", "文件编码："), 1, 2);
    grid->addWidget(SiteCombo(group, "组合框文件编码"), 1, 3);
    grid->addWidget(Label(group, "标签更新数量", "更新数量："), 2, 0);
    grid->addWidget(Edit(group, "编辑框更新数量", ""), 2, 1);
    grid->addWidget(Label(group, "标签间隔秒", "间隔秒："), 2, 2);
    grid->addWidget(Edit(group, "编辑框间隔秒1", ""), 2, 3);
    grid->addLayout(Row({Check(group, "选择框删除已更新文章", "删除已更新文章"),
                         Check(group, "选择框首行标题", "文章首行当标题"),
                         Check(group, "选择框段落标签", "加网页段落标签")}),
                    3, 0, 1, 4);
    return group;
}

QWidget* MainWindow::BuildTagGroup() {
    auto* group = Named(new QGroupBox(U("标签、摘要与置顶"), this), "分组框标签");
    auto* layout = new QVBoxLayout(group);
    auto* tags = Button(group, "按钮输入标签组", "输入标签组");
    layout->addLayout(
        Row({tags, Label(group, "标签标签数", "标签数："), Edit(group, "编辑框标签数1", "", 44),
             Label(group, "标签标签数至", "~"), Edit(group, "编辑框标签数2", "", 44),
             Check(group, "选择框文章中提取标签", "自动分词")}));
    layout->addLayout(
        Row({Label(group, "标签摘要", "摘要字数："), Edit(group, "编辑框内容摘要数1", "", 44),
             Label(group, "标签摘要至", "~"), Edit(group, "编辑框内容摘要数2", "", 44),
             Check(group, "选择框首页置顶", "首页置顶"), Check(group, "选择框分类置顶", "分类置顶"),
             Check(group, "选择框允许评论", "允许评论")}));
    return group;
}

QWidget* MainWindow::BuildAliasGroup() {
    auto* group = Named(new QGroupBox(U("别名"), this), "分组框别名");
    auto* layout = new QVBoxLayout(group);
    layout->addLayout(
        Row({SiteCombo(group, "组合框别名类型"), Label(group, "标签别名左边", "左边："),
             Edit(group, "编辑框别名左边", "", 70), Label(group, "标签别名右边", "右边："),
             Edit(group, "编辑框别名右边", "", 70)}));
    // One row for the options of the chosen type; only one set shows at a time, and the
    // row keeps its height when none does.
    auto* options = Named(new QWidget(group), "别名选项");
    auto* row = Row(
        {Edit(options, "编辑框字母数1", "", 44), Label(options, "标签到", "到"),
         Edit(options, "编辑框字母数2", "", 44), Label(options, "标签起始值", "起始值:"),
         Edit(options, "编辑框别名起始值", "", 60), Label(options, "标签递增值", "递增值:"),
         Edit(options, "编辑框别名递增值", "", 44), Label(options, "标签拼音间隔符", "拼音间隔符:"),
         SiteCombo(options, "组合框拼音间隔符")});
    row->setContentsMargins(0, 0, 0, 0);
    options->setLayout(row);
    // The minimum is a default line edit's height, so the row keeps its place when every option in
    // it is hidden.
    options->setMinimumHeight(QLineEdit().sizeHint().height());
    layout->addWidget(options);
    return group;
}

QWidget* MainWindow::BuildCategoryGroup() {
    auto* group = Named(new QGroupBox(U("文章分类（只能勾选子分类；勾选多个时随机选用）"), this),
                        "分组框分类");
    auto* layout = new QVBoxLayout(group);
    m_tree = Named(new QTreeWidget(group), "树型框");
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    // Hot tracking: the item under the mouse is highlighted.
    m_tree->setMouseTracking(true);
    m_tree->setAttribute(Qt::WA_Hover);
    // A filter on the viewport records whether a press hits an item's check indicator. The
    // currentItemChanged handler uses that flag to tell a tick apart from a selection.
    m_tree->viewport()->installEventFilter(this);
    layout->addWidget(m_tree, 1);
    auto* buttons = new QHBoxLayout;
    for (const auto& [name, caption] : {std::pair{"按钮读取分类列表", "读取分类列表"},
                                        {"按钮全选", "全选"},
                                        {"按钮不选", "不选"},
                                        {"按钮反选", "反选"}}) {
        buttons->addWidget(Button(group, name, caption));
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return group;
}

QWidget* MainWindow::BuildToolsRow() {
    auto* tools = Named(new QWidget(this), "工具栏");
    auto* row = new QHBoxLayout(tools);
    row->setContentsMargins(0, 2, 0, 0);
    m_batchPicture = Picture(tools, "图片框批处理", QStyle::SP_FileDialogDetailedView);
    m_batchLink = Link(tools, "超级链接框批处理", "批处理工具");
    m_planPicture = Picture(tools, "图片框计划", QStyle::SP_BrowserReload);
    m_planLink = Link(tools, "超级链接框计划", "计划任务");
    // The links open their windows as the left button goes down, the pictures on a click.
    for (QLabel* opener : {m_batchPicture, m_batchLink, m_planPicture, m_planLink})
        opener->installEventFilter(this);
    m_savePicture = Picture(tools, "图片全局保存", QStyle::SP_DialogSaveButton);
    m_saveLink = Link(tools, "链接全局保存", "全局保存");
    m_helpPicture = Picture(tools, "图片疑点说明", QStyle::SP_MessageBoxQuestion);
    auto* helpLink = Link(tools, "链接疑点说明", "疑点说明");
    m_homePicture = Picture(tools, "图片软件主页", QStyle::SP_DirHomeIcon);
    auto* homeLink = Link(tools, "链接软件主页", "软件主页");
    // Each opener is added in order. A 14-pixel gap follows every widget except a label that has a
    // pixmap, so each picture sits against its link and the gaps separate the pairs.
    for (QWidget* widget :
         {static_cast<QWidget*>(m_batchPicture), static_cast<QWidget*>(m_batchLink),
          static_cast<QWidget*>(m_planPicture), static_cast<QWidget*>(m_planLink),
          static_cast<QWidget*>(m_savePicture), static_cast<QWidget*>(m_saveLink),
          static_cast<QWidget*>(m_helpPicture), static_cast<QWidget*>(helpLink),
          static_cast<QWidget*>(m_homePicture), static_cast<QWidget*>(homeLink)}) {
        row->addWidget(widget);
        if (qobject_cast<QLabel*>(widget) && !static_cast<QLabel*>(widget)->pixmap().isNull())
            continue;
        row->addSpacing(14);
    }
    // These three pictures act on left-button release in eventFilter; their links act on
    // linkActivated.
    for (QLabel* picture : {m_savePicture, m_helpPicture, m_homePicture})
        picture->installEventFilter(this);
    connect(m_saveLink, &QLabel::linkActivated, this, [this] { GlobalSave(); });
    connect(helpLink, &QLabel::linkActivated, this, [this] { ShowHelp(); });
    connect(homeLink, &QLabel::linkActivated, this, [this] { OpenHomePage(); });
    row->addStretch(1);
    // 标签13 spans what is left of the width.
    auto* hint =
        Label(tools, "标签13", "提示：左键“开始站群更新”按过滤规则扫描文章，右键逐个查找文件");
    hint->setStyleSheet(QStringLiteral("color: #666;"));
    row->addWidget(hint);
    return tools;
}

void MainWindow::ConnectSiteEditor() {
    SiteEditor& editor = *m_editor;
    // Looks up a push button by object name and connects its click. The names must be those given
    // when the buttons were built.
    auto on = [this](const char* name, auto handler) {
        connect(findChild<QPushButton*>(U(name)), &QPushButton::clicked, this, handler);
    };
    on("按钮添加", [&editor] { editor.ApplyControlsToSite(ApplyMode::Add); });
    on("按钮修改", [&editor] { editor.ApplyControlsToSite(ApplyMode::Modify); });
    on("按钮删除", [&editor] { editor.DeleteSite(); });
    on("按钮清空", [&editor] { editor.ClearSites(); });
    on("按钮上移", [&editor] { editor.MoveSiteUp(); });
    on("按钮下移", [&editor] { editor.MoveSiteDown(); });
    // SetAllEnabled takes 0, 1 or 2 for enabling all, disabling all, or inverting each site.
    on("按钮启用", [&editor] { editor.SetAllEnabled(0); });
    on("按钮不启", [&editor] { editor.SetAllEnabled(1); });
    on("按钮反启", [&editor] { editor.SetAllEnabled(2); });
    on("按钮输入标签组", [&editor] { editor.EditTagList(); });
    on("按钮选择目录", [this] { PickFolder(); });
    on("按钮导入", [this] { ImportSites(); });
    on("按钮导出", [this] { ExportSites(); });
    // A right-button press on 选择目录 opens the folder instead of choosing one (see eventFilter).
    m_pickFolder->installEventFilter(this);

    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] { OnSiteSelectionChanged(); });
    // itemChanged fires when a row's check box changes. The handler receives the row's index.
    connect(m_list, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { OnRowItemChanged(m_list->row(item)); });
    // Ctrl-click on the selected row: it stays selected and is checked, as Ctrl checks
    // any other row it selects (the editor's rule; during a run the check is refused).
    connect(m_list, &SiteListWidget::selectedRowCtrlClicked, this, [this](int row) {
        QListWidgetItem* item = m_list->item(row);
        // The check is set only on the selected row and only when it is not checked already, so an
        // unchecked row becomes checked and a checked row stays as it is.
        if (item && row == m_view->SelectedRow() && item->checkState() != Qt::Checked)
            item->setCheckState(Qt::Checked);
    });
    connect(findChild<QComboBox*>(U("组合框别名类型")), &QComboBox::currentIndexChanged, this,
            [&editor] { editor.UpdateDependentControls(); });
    connect(findChild<QCheckBox*>(U("选择框文章中提取标签")), &QCheckBox::toggled, this,
            [&editor] { editor.UpdateDependentControls(); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        // Qt's three check states are mapped to CategoryTree's constants. The item becomes the
        // view's tree index before it reaches the editor.
        const std::int32_t state = item->checkState(0) == Qt::Checked ? CategoryTree::kChecked
                                   : item->checkState(0) == Qt::PartiallyChecked
                                       ? CategoryTree::kMixed
                                       : CategoryTree::kUnchecked;
        m_editor->TreeCheckChanged(m_view->TreeIndexOf(item), state);
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        // While the press that caused the change is on a check indicator, the change is not shown
        // as a selection: ticking a category must not also select it.
        if (m_treeIndicatorPress) return;
        m_editor->TreeSelectionChanged(m_view->TreeIndexOf(item));
    });

    CategoryTools& categories = *m_categories;
    // false: read with messages. The batch import passes true through its hook for a quiet read.
    on("按钮读取分类列表", [&categories] { categories.ReadCategoriesForShownSite(false); });
    // SetAllCategoryChecks takes 1 to check all, -1 to clear all, and 0 to invert.
    on("按钮全选", [&categories] { categories.SetAllCategoryChecks(1); });
    on("按钮不选", [&categories] { categories.SetAllCategoryChecks(-1); });
    on("按钮反选", [&categories] { categories.SetAllCategoryChecks(0); });
    // A double-click or Enter on a category opens its page on the site.
    connect(m_tree, &QTreeWidget::itemActivated, this,
            [&categories] { categories.OpenCategoryPage(); });
}

void MainWindow::ConnectRun() {
    // The run is started from the event loop, not inside the click: the click's own
    // handling finishes first, and the run's event pumping then sees a second click as
    // the stop it is.
    connect(m_start, &QPushButton::clicked, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { m_controller->StartButtonClicked(); }, Qt::QueuedConnection);
    });
    // The right button never makes a click. eventFilter catches its press and queues
    // StartButtonRightPressed.
    m_start->installEventFilter(this);
    connect(m_siteStop, &QPushButton::clicked, this,
            [this] { m_controller->RequestSiteStop(m_view->SelectedRow() + 1); });
    connect(m_viewLog, &QPushButton::clicked, this,
            [this] { m_controller->Log().ToggleLogWindow(); });
    // Closing the log window only hides it, so the button's caption goes back to 查看日志.
    connect(m_log, &LogWindow::hiddenByUser, this,
            [this] { m_viewLog->setText(QStringLiteral("查看日志")); });
    connect(m_log, &LogWindow::locateClicked, this,
            [this] { m_controller->Log().LocateLogFile(); });
    connect(m_globalQuota, &QCheckBox::toggled, m_globalQuotaCount, &QLineEdit::setEnabled);
}

void MainWindow::LoadSettings() {
    // The run settings are read from the controls as built, then LoadBasicSettings fills them from
    // the store, and ShowSettings puts the result back into the controls.
    BasicSettings settings = m_host->ReadRunSettings();
    LoadBasicSettings(m_store, settings);
    m_host->ShowSettings(settings);
    // The editor's rules on the design values first (the alias options, the tag button);
    // the loaded site's values follow with ShowSelectedSite.
    m_editor->UpdateDependentControls();
    // LoadSiteRecords fills m_sites and returns the row to select. The list rows are rebuilt
    // before that row is selected and shown.
    const std::int32_t current = LoadSiteRecords(m_store, m_sites);
    m_editor->RefreshRows();
    m_view->SelectRow(current);
    m_editor->ShowSelectedSite();
    UpdatePlainHttpHint();
    UpdateMovedAddressHint();
}

void MainWindow::UpdatePlainHttpHint() {
    const auto* domain = findChild<QLineEdit*>(U("编辑框域名"));
    // Both the action and the edit box must exist. The hint shows exactly when
    // SendsPasswordInClear holds for the typed domain.
    if (m_plainHttpHint && domain)
        m_plainHttpHint->setVisible(SendsPasswordInClear(G(domain->text())));
}

void MainWindow::UpdateMovedAddressHint() {
    if (!m_movedAddressHint) return;
    const std::int32_t row = m_view->SelectedRow();
    std::optional<SuggestedAddress> moved;
    // With no selection (-1), or a row past the end of m_sites, moved stays empty and the hint is
    // hidden.
    if (row >= 0 && static_cast<std::size_t>(row) < m_sites.size())
        moved = SuggestedAddressFor(SettingsPath(), m_sites[static_cast<std::size_t>(row)]);
    m_movedAddressHint->setVisible(moved.has_value());
    if (moved)
        m_movedAddressHint->setToolTip(U("上次登录时，站点的登录页转到了 ") + Q(moved->origin) +
                                       U("，点击可把域名改成 ") + Q(moved->domain));
}

void MainWindow::OfferMovedAddress() {
    const std::int32_t row = m_view->SelectedRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_sites.size()) return;
    // The suggestion is looked up again at click time, not taken from the tooltip, so it matches
    // the current record.
    const auto moved = SuggestedAddressFor(SettingsPath(), m_sites[static_cast<std::size_t>(row)]);
    if (!moved) return;
    const QString question = U("上次登录（") + Q(moved->seenAt) + U("）时，站点的登录页转到了 ") +
                             Q(moved->origin) + U("。\n把域名改成 ") + Q(moved->domain) +
                             U(" 吗？改后按“修改”保存。");
    // Cancel is the default button, so Enter leaves the domain unchanged.
    if (QMessageBox::question(this, kMessageTitle, question, QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // Only the edit box changes. setText emits textChanged, so the plain-HTTP hint follows the new
    // domain. The site itself is stored only by 修改.
    if (auto* domain = findChild<QLineEdit*>(U("编辑框域名"))) domain->setText(Q(moved->domain));
}

void MainWindow::CreateTrayIcon() {
    // Without a notification area the program runs on without its icon.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    // The icon is a child of this window and is hidden again in FinishClose.
    m_tray = new QSystemTrayIcon(AppIcon(), this);
    // The tip of the Windows shell holds at most 127 bytes; the title is far shorter.
    m_tray->setToolTip(Q(ProgramTitle()));
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                // A left click toggles the window. The context click offers to exit instead of
                // showing a menu.
                if (why == QSystemTrayIcon::Trigger) ToggleFromTray();
                if (why == QSystemTrayIcon::Context) ExitFromTray();
            });
    m_tray->show();
}

void MainWindow::ToggleFromTray() {
    if (isVisible()) {
        // Hidden, not closed: main turns off quitting on the last window closed, so the program
        // goes on.
        hide();
        return;
    }
    show();
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

void MainWindow::ExitFromTray() {
    const QString question = QStringLiteral("确定要退出本软件《%1》吗？").arg(Q(ProgramTitle()));
    // Cancel is the default. Only Ok goes on to CloseQuery.
    if (QMessageBox::question(this, kMessageTitle, question, QMessageBox::Ok | QMessageBox::Cancel,
                              QMessageBox::Cancel) == QMessageBox::Ok)
        CloseQuery();
}

bool MainWindow::CloseQuery(bool ask) {
    // A second request while one is in progress, or after the end, starts nothing. It reports true
    // once the end is done or pending, and false while the first is still asking. For example, a
    // termination signal arriving during the question below gets false.
    if (m_closing || m_ended) return m_ended || m_endPending;
    m_closing = true;
    // ask false, as a termination signal passes, skips the question even during a run.
    if (ask && m_controller->IsRunning() &&
        QMessageBox::question(
            this, kMessageTitle, QStringLiteral("当前正在更新中，请问是否还继续退出？"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes) {
        // On No, the flag is reset so a later close can ask again.
        m_closing = false;
        return false;
    }
    // What winds down from here opens no dialog: nobody would see it, and a signal's end
    // must not wait for a click.
    m_view->SetQuiet(true);
    if (m_batchTools) m_batchTools->SetQuiet(true);
    // A dialog already open (an operation's question or report) would hold its operation,
    // and with it the end, until someone answers: it is cancelled.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isModal() && window->isVisible()) window->close();
    // Open tool windows keep their states as a close of their own would (a generation
    // stops there).
    for (QWidget* tool : {static_cast<QWidget*>(m_batchTools), static_cast<QWidget*>(m_pinyin),
                          static_cast<QWidget*>(m_randomText)})
        if (tool && tool->isVisible()) tool->close();
    // Both windows disappear at once, even while tool operations are still winding down.
    hide();
    m_log->hide();
    // A batch operation or the category read may be what is pumping this very close: it
    // can only return after this handler does. Stopped now, it ends at its next check;
    // the save follows once it has returned, with every record it wrote.
    StopBatchOperations(m_batchState, *m_view, m_batchTools);
    if (m_randomText) m_randomText->Generator().Stop();
    if (ToolOperationsRunning()) {
        // From here until FinishClose, repeated requests return true, so closeEvent accepts them.
        m_endPending = true;
        auto* poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll] {
            if (ToolOperationsRunning()) return;
            poll->stop();
            // The timer is deleted later, because it is still inside its own timeout handler.
            poll->deleteLater();
            FinishClose();
        });
        // Checked every 10 ms until the last tool operation has returned.
        poll->start(10);
        return true;
    }
    FinishClose();
    return true;
}

bool MainWindow::ToolOperationsRunning() const {
    return BatchOperationRunning(m_batchState, *m_view) ||
           (m_randomText && m_randomText->Generator().Generating());
}

void MainWindow::FinishClose() {
    m_endPending = false;
    // Settings are saved first, once every tool operation has returned with the records it wrote.
    SaveAll();
    // A run going on ends the process at once, before any window's own save.
    if (m_scheduler) m_scheduler->SaveTimePoints();
    if (m_tray) m_tray->hide();
    // The store's site sections are pruned to the current number of sites.
    PruneSiteSections(m_store, m_sites.size());
    // Set before EndProgram, so a closeEvent arriving during the quit is accepted without another
    // CloseQuery.
    m_ended = true;
    m_host->SetQuiet(true);
    EndProgram();
}

void MainWindow::EndProgram() {
    // When m_end is set, it replaces the real end of the program.
    if (m_end) {
        m_end();
        return;
    }
    // A run is a call on this thread that only returns when its jobs end: the program
    // cannot wait for it. Everything worth keeping is on disk by now (settings published,
    // log lines flushed one by one).
    if (m_controller->IsRunning()) std::_Exit(0);
    // Needed because main turned off quitting on the last window closed. This ends app.exec().
    QCoreApplication::quit();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // After the end, any close is accepted at once. Before it, the close is accepted only when
    // CloseQuery agrees.
    if (m_ended || CloseQuery())
        event->accept();
    else
        event->ignore();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The right-button press is queued to the controller, and returning true swallows it, so
        // the button neither presses nor clicks.
        if (watched == m_start && mouse->button() == Qt::RightButton) {
            QMetaObject::invokeMethod(
                this, [this] { m_controller->StartButtonRightPressed(); }, Qt::QueuedConnection);
            return true;
        }
        if ((watched == m_batchLink || watched == m_planLink) &&
            mouse->button() == Qt::LeftButton) {
            // Queued: the window opens after the press, not inside the label's handler.
            QMetaObject::invokeMethod(
                this,
                [this, batch = watched == m_batchLink] {
                    // The captured flag picks the window. It was decided at press time, since
                    // watched is gone by the time the call runs.
                    batch ? OpenBatchTools() : OpenScheduler();
                },
                Qt::QueuedConnection);
            return true;
        }
        // Handled at once and swallowed, so the left-button file dialog does not also open.
        if (watched == m_pickFolder && mouse->button() == Qt::RightButton) {
            OpenArticleFolder();
            return true;
        }
        // The press is not swallowed: the tree still handles it. The option rebuilds the item's
        // layout to find where its check indicator is drawn.
        if (watched == m_tree->viewport()) {
            QTreeWidgetItem* item = m_tree->itemAt(mouse->position().toPoint());
            m_treeIndicatorPress = false;
            if (item) {
                QStyleOptionViewItem option;
                option.initFrom(m_tree);
                option.rect = m_tree->visualItemRect(item);
                // Without this feature the style lays out no indicator, and the rectangle would
                // not match the painted box.
                option.features |= QStyleOptionViewItem::HasCheckIndicator;
                const QRect box = m_tree->style()->subElementRect(
                    QStyle::SE_ItemViewItemCheckIndicator, &option, m_tree);
                m_treeIndicatorPress = box.contains(mouse->position().toPoint());
            }
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (watched == m_tree->viewport()) {
            // Any release in the tree ends the indicator press, so later selection changes are
            // handled again.
            m_treeIndicatorPress = false;
        } else if (mouse->button() == Qt::LeftButton) {
            // Pictures act on the left button's release. A release goes to the label that received
            // the press.
            if (watched == m_batchPicture) OpenBatchTools();
            if (watched == m_planPicture) OpenScheduler();
            if (watched == m_savePicture) GlobalSave();
            if (watched == m_helpPicture) ShowHelp();
            if (watched == m_homePicture) OpenHomePage();
        }
    }
    // Every event, handled or not, also goes to the base class's filter.
    return QWidget::eventFilter(watched, event);
}

BatchToolsWindow& MainWindow::BatchWindow() {
    // Made on first use and kept. m_batchTools is assigned before ConnectBatchTools, which uses
    // it.
    if (!m_batchTools) {
        m_batchTools = new BatchToolsWindow(m_store, this);
        ConnectBatchTools();
    }
    return *m_batchTools;
}

void MainWindow::OpenBatchTools() {
    BatchWindow().Open();
}

template <class Window>
void MainWindow::OpenToolWindow(Window*& window) {
    // Made once and shown again: its states come from the settings file when it is made.
    if (!window) window = new Window(m_store, this);
    window->show();
    window->raise();
    window->activateWindow();
}

std::string MainWindow::SettingsPath() const {
    // The store's own path once it is bound, for example the file --settings named; otherwise the
    // default settings file path.
    return m_store.Path().empty() ? SettingsFilePath() : m_store.Path();
}

SchedulerWindow& MainWindow::Scheduler() {
    // Made on first use. It takes the run controller so a scheduled task can start runs.
    if (!m_scheduler) m_scheduler = new SchedulerWindow(m_store, *m_controller, this);
    return *m_scheduler;
}

void MainWindow::OpenHistory() {
    if (!m_history) m_history = new HistoryWindow(m_sites, SettingsPath(), this);
    // A window already visible is reloaded here. Otherwise show() triggers its showEvent, which
    // reloads, so each open reads the journal once.
    if (m_history->isVisible()) m_history->Reload();
    m_history->show();
    m_history->raise();
    m_history->activateWindow();
}

void MainWindow::OpenScheduler() {
    Scheduler().Open();
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show may auto-start. Later shows, from the tray for instance, do not start
    // the task again.
    if (m_shownOnce) return;
    m_shownOnce = true;
    // The scheduled task may start with the program, its window not shown.
    if (SchedulerWindow::AutoStartWanted(m_store)) Scheduler().AutoStart();
}

void MainWindow::ConnectBatchTools() {
    // Called once, from BatchWindow when the window is made, so one BatchTools serves the window
    // for its whole life.
    m_batch = std::make_unique<BatchTools>(*m_editor, *m_view, *m_batchTools, m_batchState,
                                           [this] { return m_controller->IsRunning(); });
    BatchToolsWindow::Actions actions;
    BatchTools& batch = *m_batch;
    actions.readCategories = [&batch] { batch.BatchReadCategories(); };
    actions.createCategories = [&batch](bool fromFiles) { batch.BatchCreateCategories(fromFiles); };
    actions.deleteCategories = [&batch] { batch.BatchDeleteCategories(); };
    actions.deleteArticles = [&batch] { batch.BatchDeleteArticles(); };
    // The import gets the category reads, the category checks and the run check as hooks, with the
    // batch state passed by pointer.
    actions.importSites = [this] {
        BatchImportHooks hooks;
        hooks.readCategoriesForShownSite = [this](bool quiet) {
            m_categories->ReadCategoriesForShownSite(quiet);
        };
        hooks.setAllCategoryChecks = [this](std::int32_t mode) {
            m_categories->SetAllCategoryChecks(mode);
        };
        hooks.isRunActive = [this] { return m_controller->IsRunning(); };
        BatchImportSites({*m_batchTools, *m_view, *m_editor, m_sites, &m_batchState}, hooks);
    };
    // The pinyin and random-text windows are made on first use, with the store and this window as
    // parent.
    actions.openPinyin = [this] { OpenToolWindow(m_pinyin); };
    actions.openRandomText = [this] { OpenToolWindow(m_randomText); };
    m_batchTools->SetActions(std::move(actions));
}

void MainWindow::SaveAll() {
    ::SaveAllSettings(m_store, m_host->ReadRunSettings(), m_sites, m_view->SelectedRow());
}

void MainWindow::GlobalSave() {
    // PumpEvents lets the changed caption paint before the save, which runs on this thread,
    // blocks.
    SetLinkCaption(m_saveLink, QStringLiteral("保存中.."));
    PumpEvents();
    SaveAll();
    SetLinkCaption(m_saveLink, QStringLiteral("全局保存"));
    QMessageBox::information(this, kMessageTitle, QStringLiteral("已保存所有数据！"));
}

void MainWindow::OnSiteSelectionChanged() {
    // The modifiers are read when the selection changes, so a Shift- or Ctrl-click reaches the
    // editor with them.
    const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
    m_editor->ShowSelectedSite(keys.testFlag(Qt::ShiftModifier),
                               keys.testFlag(Qt::ControlModifier));
    UpdatePlainHttpHint();
    UpdateMovedAddressHint();
    // The controller counts rows from one: no selection passes 0.
    m_controller->SiteSelectionChanged(m_view->SelectedRow() + 1);
}

void MainWindow::OnRowItemChanged(int row) {
    // The editor's rule is about the selected row; a check box ticked on another row
    // (from the keyboard) makes that row the selected one first, as a click does.
    if (row != m_view->SelectedRow()) {
        m_view->SelectRow(row);
        OnSiteSelectionChanged();
    }
    // The row check is handled after any selection change, so the editor's rule applies to the row
    // that changed.
    m_editor->RowCheckChanged();
}

namespace {

// The file dialog of 导入 and 导出, starting at the name it had last time.
std::optional<std::string> AskSiteFile(QWidget* owner, bool save, const std::string& last) {
    // Returns no value when the dialog is cancelled or no file is chosen.
    QFileDialog dialog(owner, save ? U("将站点配置文件导出") : U("将站点配置文件导入"));
    dialog.setObjectName(save ? U("对话框导出") : U("对话框导入"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save) dialog.setDefaultSuffix(QStringLiteral("ini"));
    // The filter is written as pairs separated by |, and QtFileFilter turns it into Qt's form.
    dialog.setNameFilter(QtFileFilter(G(U("配置文件|*.ini|全部文件|*.*"))));
    if (!last.empty()) dialog.selectFile(Q(last));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // Only the first selected file counts, in native separators, through G.
    return G(QDir::toNativeSeparators(dialog.selectedFiles().front()));
}

}  // namespace

void MainWindow::ExportSites() {
    const auto path = AskSiteFile(this, true, m_host->ExportPath());
    if (!path) return;
    // The path is remembered before the export, so the next dialog starts there even if the export
    // fails.
    m_host->ExportPath() = *path;
    ExportSiteFile(*path, m_sites, m_view->SelectedRow(), *m_view);
}

void MainWindow::ImportSites() {
    const auto path = AskSiteFile(this, false, m_host->ImportPath());
    if (!path) return;
    m_host->ImportPath() = *path;
    // The import checks whether a run is going through the lambda passed as its last argument.
    ImportSiteFile(*path, m_sites, *m_editor, *m_view,
                   [this] { return m_controller->IsRunning(); });
}

void MainWindow::PickFolder() {
    const QString start = m_articleFolder->text();
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("请选择一个文件夹"), QDir(start).exists() ? start : QString());
    const QString trimmed = chosen.trimmed();
    // A cancelled dialog returns an empty string, which leaves the edit box unchanged.
    if (!trimmed.isEmpty()) m_articleFolder->setText(QDir::toNativeSeparators(trimmed));
}

void MainWindow::OpenArticleFolder() {
    const QString folder = m_articleFolder->text().trimmed();
    if (folder.isEmpty()) return;
#ifdef Q_OS_WIN
    // On Windows a path ending in .exe is started as a program instead of being opened as a
    // folder.
    if (folder.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
        QProcess::startDetached(folder, {});
        return;
    }
#endif
    // Otherwise the desktop's handler opens the path as a local file.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void MainWindow::ShowHelp() {
    TextRequest request;
    request.text = G(U(kHelpText));
    request.title = G(U("疑点说明"));
    // inputMode false: the text is only shown, nothing is asked for.
    request.inputMode = false;
    AskText(request, this);
}

void MainWindow::OpenHomePage() {
    QDesktopServices::openUrl(QUrl(kHomePage));
}
