#pragma once

#include <QWidget>
#include <string>

#include "run/publish_history.h"
#include "settings/site_config.h"

class QComboBox;
class QLabel;
class QTableWidget;

// The window "发布记录": what the publish journal beside the settings file knows, newest
// first (site, title, time, outcome, the post's address when known), filtered by site and
// by outcome. Reads the journal when shown and on 刷新; the selected attempt can be settled
// by hand (标为已发布, 标为未发布) or forgotten (删除记录), as the command line's
// history settle and forget do.
class HistoryWindow : public QWidget {
    Q_OBJECT
public:
    HistoryWindow(const SiteList& sites, std::string settingsPath, QWidget* parent = nullptr);

    // Fills the filters from the site list as it is now and reads the journal again.
    void Reload();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Fill();
    void SettleSelected(HandSettlement settlement);

    const SiteList& m_sites;
    std::string m_settingsPath;
    QComboBox* m_site = nullptr;
    QComboBox* m_outcome = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_status = nullptr;
};
