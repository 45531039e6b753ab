/*
 * Implements the run host over the main window's widgets: the run controller reads its settings
 * from the boxes and buttons at each call, and sends captions, enabling, log rows and questions
 * back through them. ShowSettings fills the controls from a loaded BasicSettings, and
 * ReadRunSettings builds one back from them. The import and export paths and the journal days,
 * which have no control, are kept as members between the two calls. SetRunControlsEnabled(false)
 * records each control's own state so that the later call with true can restore it, and only then
 * is the run-ended handler called. While the host is quiet, every dialog is skipped.
 */
#include "app/qt_run_host.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QUrl>

#include "app/captcha_dialog.h"
#include "app/countdown_dialog.h"
#include "app/log_window.h"
#include "app/qt_text.h"
#include "core/platform/paths.h"

QtRunHost::QtRunHost(RunWidgets widgets, std::function<void()> saveAllSettings)
    : m_w(std::move(widgets)), m_saveAll(std::move(saveAllSettings)) {}

// The last three fields are not shown anywhere; they are only stored so that ReadRunSettings can
// return them unchanged.
void QtRunHost::ShowSettings(const BasicSettings& s) {
    m_w.syncCycle->setChecked(s.同步循环);
    m_w.cycleSeconds->setText(Q(s.循环间隔秒));
    m_w.independent->setChecked(s.先后独立);
    // Two radio buttons of one group cannot both be off once one was on; a file with both
    // false leaves them so (the run then goes by 同步循环 alone).
    if (!s.同步循环 && !s.先后独立) {
        // An auto-exclusive radio button that is checked refuses setChecked(false), so exclusivity
        // is switched off just long enough to clear it and then restored.
        m_w.independent->setAutoExclusive(false);
        m_w.independent->setChecked(false);
        m_w.independent->setAutoExclusive(true);
    }
    m_w.sitesAtOnce->setText(Q(s.同时站点数));
    m_w.globalQuota->setChecked(s.启用全局更新数量);
    m_w.globalQuotaCount->setText(Q(s.全局更新数量));
    // The count box can only be used while the quota check box is on.
    m_w.globalQuotaCount->setEnabled(s.启用全局更新数量);
    m_w.shutdownWhenDone->setChecked(s.选择框完成关机);
    m_w.retryFailed->setChecked(s.选择框失败时重复尝试);
    m_importPath = s.导入路径;
    m_exportPath = s.导出路径;
    m_historyDays = s.发布记录保留天数;
}

BasicSettings QtRunHost::ReadRunSettings() {
    BasicSettings s;
    s.同步循环 = m_w.syncCycle->isChecked();
    // The number boxes go back as their text, as typed; no range or digit check is made here.
    s.循环间隔秒 = G(m_w.cycleSeconds->text());
    s.先后独立 = m_w.independent->isChecked();
    s.同时站点数 = G(m_w.sitesAtOnce->text());
    s.启用全局更新数量 = m_w.globalQuota->isChecked();
    s.全局更新数量 = G(m_w.globalQuotaCount->text());
    s.选择框完成关机 = m_w.shutdownWhenDone->isChecked();
    s.选择框失败时重复尝试 = m_w.retryFailed->isChecked();
    // These values come from the last ShowSettings or from edits through ImportPath/ExportPath, so
    // a save writes them back as they were loaded.
    s.导入路径 = m_importPath;
    s.导出路径 = m_exportPath;
    s.发布记录保留天数 = m_historyDays;
    return s;
}

void QtRunHost::SetStartCaption(const std::string& caption) {
    m_w.start->setText(Q(caption));
}

void QtRunHost::SetRunControlsEnabled(bool enabled) {
    if (!enabled) {
        // Each disabling call starts a fresh record, indexed in the same order as runControls.
        m_enabledBefore.clear();
        for (QWidget* control : m_w.runControls) {
            // The control's own state: one that is grey only because its group is (a batch
            // operation disables the site list's group) gets its own state back, and the
            // group's owner gives the group back.
            m_enabledBefore.push_back(!control->testAttribute(Qt::WA_ForceDisabled));
            control->setEnabled(false);
        }
        return;
    }
    for (std::size_t i = 0; i < m_w.runControls.size(); ++i)
        m_w.runControls[i]->setEnabled(i >= m_enabledBefore.size() || m_enabledBefore[i]);
    // The handler runs only after the controls are back, and not at all once the host is quiet.
    if (m_runEnded && !m_quiet) m_runEnded();
}

void QtRunHost::SetSiteStopVisible(bool visible) {
    // Both buttons sit in the same place in the stack: the stop button while a run goes on, the
    // add button otherwise.
    m_w.addOrStop->setCurrentWidget(visible ? static_cast<QWidget*>(m_w.siteStop)
                                            : static_cast<QWidget*>(m_w.add));
}

void QtRunHost::SetSiteStopEnabled(bool enabled) {
    m_w.siteStop->setEnabled(enabled);
}

bool QtRunHost::IsSiteRowChecked(std::int32_t site) {
    // Sites are numbered from 1 and rows from 0, so site 1 is row 0. A number outside the list
    // gives no item and reads as unchecked.
    const QListWidgetItem* item = m_w.sites->item(site - 1);
    return item && item->checkState() == Qt::Checked;
}

void QtRunHost::SetSiteRowEnabled(std::int32_t site, bool enabled) {
    QListWidgetItem* item = m_w.sites->item(site - 1);
    if (!item) return;
    // A flag change reports itself as an item change, which is no check by the user.
    const QSignalBlocker block(m_w.sites);
    // Only the enabled flag changes; the checkable and selectable flags stay as they were.
    item->setFlags(enabled ? item->flags() | Qt::ItemIsEnabled
                           : item->flags() & ~Qt::ItemIsEnabled);
}

void QtRunHost::ClearLogView() {
    m_w.log->Clear();
}

void QtRunHost::AppendLogRow(const std::string& time, const std::string& site,
                             const std::string& message) {
    m_w.log->AppendRow(Q(time), Q(site), Q(message));
}

void QtRunHost::SetLocateCaption(const std::string& caption) {
    m_w.log->SetLocateCaption(Q(caption));
}

void QtRunHost::SetLogWindowVisible(bool visible) {
    m_w.log->setVisible(visible);
}

std::string QtRunHost::ViewLogCaption() {
    return G(m_w.viewLog->text());
}

void QtRunHost::SetViewLogCaption(const std::string& caption) {
    m_w.viewLog->setText(Q(caption));
}

void QtRunHost::BringLogToFront() {
    m_w.log->BringToFront();
}

void QtRunHost::RevealFile(const std::string& gbkPath) {
    // Desktops have no common "select this file"; the folder that holds it opens.
    const std::string folder = platform::ParentFolder(gbkPath);
    // A path with no parent folder is opened as it is.
    QDesktopServices::openUrl(QUrl::fromLocalFile(Q(folder.empty() ? gbkPath : folder)));
}

std::string QtRunHost::AskLoginCaptcha(std::int32_t site, const std::string& picture) {
    // A quiet host answers with an empty code instead of opening the dialog.
    if (m_quiet) return {};
    const QListWidgetItem* item = m_w.sites->item(site - 1);
    // The row's text names the site in the dialog; a site with no row gives an empty name.
    return AskCaptchaCode(m_w.owner, item ? G(item->text()) : std::string(), picture);
}

void QtRunHost::ShowCompletionMessage(const std::string& message) {
    if (m_quiet) return;
    QMessageBox::information(m_w.owner, QStringLiteral("岚舟："), Q(message));
}

void QtRunHost::ShowRunRefused(const std::string& message) {
    if (m_quiet) return;
    QMessageBox::warning(m_w.owner, QStringLiteral("岚舟："), Q(message));
}

void QtRunHost::SaveAllSettings() {
    // Hands the save to the callback given at construction.
    m_saveAll();
}

void QtRunHost::RunShutdownCountdown(ShutdownCountdown& countdown) {
    // A quiet host opens no countdown dialog, so the countdown is not run from here.
    if (m_quiet) return;
    RunCountdownDialog(countdown, m_w.owner);
}
