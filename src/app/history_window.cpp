/*
 * Shows the publish journal kept under the settings path in a five-column table, filtered by a
 * site box and an outcome box, and lets the user settle or forget the selected attempt. Reload
 * rebuilds both boxes from the site list as it is now, keeping their indexes, and then calls Fill.
 * Fill reads the journal through ReadHistory with the filter built from those two indexes,
 * rewrites every row, and stores each attempt's id on the row's first cell. SettleSelected reads
 * that id back, passes it to SettleByHand, and refills the table on success.
 */
#include "app/history_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/qt_text.h"
#include "app/widget_factory.h"
#include "core/platform/browser.h"
#include "run/publish_history.h"

using namespace ui;

// The site list is kept by reference, not copied, so it must outlive this window.
HistoryWindow::HistoryWindow(const SiteList& sites, std::string settingsPath, QWidget* parent)
    : QWidget(parent, Qt::Window), m_sites(sites), m_settingsPath(std::move(settingsPath)) {
    setObjectName(U("发布记录窗口"));
    setWindowTitle(U("发布记录"));
    auto* layout = new QVBoxLayout(this);
    m_site = Named(new QComboBox(this), "组合框站点");
    m_site->setMinimumWidth(260);
    m_outcome = Named(new QComboBox(this), "组合框结果");
    auto* refresh = Button(this, "按钮刷新", "刷新");
    auto* filters = Row({Label(this, "标签站点", "站点："), m_site,
                         Label(this, "标签结果", "结果："), m_outcome, refresh});
    layout->addLayout(filters);
    m_table = Named(new QTableWidget(0, 5, this), "列表框发布记录");
    m_table->setHorizontalHeaderLabels({U("站点"), U("标题"), U("时间"), U("结果"), U("文章地址")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    // The title takes the room; the other columns fit their texts.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    // An attempt the program could not settle is settled by the user's word, or forgotten.
    auto* published = Button(this, "按钮标为已发布", "标为已发布");
    auto* notPublished = Button(this, "按钮标为未发布", "标为未发布");
    auto* forget = Button(this, "按钮删除记录", "删除记录");
    m_status = Label(this, "标签记录数", "");
    auto* bottom = Row({m_status});  // the count, then the buttons at the right
    for (QPushButton* button : {published, notPublished, forget}) bottom->addWidget(button);
    layout->addLayout(bottom);
    connect(published, &QPushButton::clicked, this,
            [this] { SettleSelected(HandSettlement::Published); });
    connect(notPublished, &QPushButton::clicked, this,
            [this] { SettleSelected(HandSettlement::NotPublished); });
    connect(forget, &QPushButton::clicked, this,
            [this] { SettleSelected(HandSettlement::Forget); });
    resize(860, 460);
    connect(refresh, &QPushButton::clicked, this, [this] { Fill(); });
    // Every change of either filter rereads the journal. Reload blocks these signals while it
    // refills the boxes, so one reload reads the journal only once.
    connect(m_site, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
    connect(m_outcome, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
    // A published article's address opens in the browser, as a link would.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // Column 4 holds the post's address. A missing cell, or an empty one because the address
        // is not known, opens nothing.
        const QTableWidgetItem* address = m_table->item(row, 4);
        if (address && !address->text().isEmpty())
            platform::OpenWebPage(address->text().toStdString());
    });
}

void HistoryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Each show, the first included, rebuilds the filters, so sites added since the last show
    // appear in the site box.
    Reload();
}

void HistoryWindow::Reload() {
    // Both indexes are taken before clear(), which resets them. The site index falls back to 0
    // when the list shrank: a saved index of 7 with only 5 captions becomes 0.
    const int site = m_site->currentIndex();
    const int outcome = m_outcome->currentIndex();
    {
        // The blockers keep currentIndexChanged from calling Fill on every clear and add. They end
        // at the closing brace, just before the single Fill.
        const QSignalBlocker siteBlock(m_site);
        const QSignalBlocker outcomeBlock(m_outcome);
        m_site->clear();
        for (const std::string& caption : HistorySiteCaptions(m_sites)) m_site->addItem(Q(caption));
        m_outcome->clear();
        for (const std::string& caption : HistoryOutcomeCaptions()) m_outcome->addItem(Q(caption));
        m_site->setCurrentIndex(site >= 0 && site < m_site->count() ? site : 0);
        m_outcome->setCurrentIndex(outcome >= 0 ? outcome : 0);
    }
    Fill();
}

void HistoryWindow::Fill() {
    std::vector<HistoryEntry> entries;
    std::string error;
    const bool read =
        ReadHistory(m_settingsPath,
                    HistoryFilterFor(m_sites, m_site->currentIndex(), m_outcome->currentIndex()),
                    entries, error);
    // Rows are removed before the read result is checked, so a failed read leaves an empty table
    // and the error in the status label.
    m_table->setRowCount(0);
    if (!read) {
        m_status->setText(U("发布记录无法读取：") + QString::fromStdString(error));
        return;
    }
    m_table->setRowCount(static_cast<int>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const HistoryEntry& e = entries[i];
        const int row = static_cast<int>(i);
        int column = 0;
        for (const std::string* text : {&e.site, &e.title, &e.time, &e.outcomeText, &e.address})
            m_table->setItem(row, column++, new QTableWidgetItem(Q(*text)));
        // The attempt id is kept under Qt::UserRole on column 0. SettleSelected takes it from
        // there, not from the row's texts.
        m_table->item(row, 0)->setData(Qt::UserRole, QVariant::fromValue<qint64>(e.attemptId));
    }
    // The count shown is the number of entries after filtering, for example 共 12 条记录.
    m_status->setText(U("共 %1 条记录").arg(entries.size()));
}

void HistoryWindow::SettleSelected(HandSettlement settlement) {
    const int row = m_table->currentRow();
    // With no current row, or a row without its first cell, the user is asked to select one first
    // and nothing changes.
    if (row < 0 || !m_table->item(row, 0)) {
        QMessageBox::information(this, U("岚舟："), U("请先选择一条记录"));
        return;
    }
    const std::int64_t attempt = m_table->item(row, 0)->data(Qt::UserRole).toLongLong();
    // Only forgetting asks for confirmation, because a forgotten attempt may be published again.
    // The two settlements apply at once.
    if (settlement == HandSettlement::Forget &&
        QMessageBox::question(this, U("岚舟："), U("删除这条发布记录？删除后该文章可能再次发布。"),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    std::string error;
    if (!SettleByHand(m_settingsPath, attempt, settlement, error)) {
        QMessageBox::information(this, U("岚舟："),
                                 U("无法修改发布记录：") + QString::fromStdString(error));
        return;
    }
    // The table is refilled so the new outcome, or the removed row, shows at once.
    Fill();
}
