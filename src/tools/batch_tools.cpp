/*
 * Runs the batch window's category read, category creation and ID-range deletions over the main
 * window's site rows. Each operation first checks its button caption: a non-idle caption means it
 * is running, so the click becomes a stop request. Otherwise it refuses while another batch button
 * is marked in BatchState, asks for confirmation, marks itself with BatchRunningMark and walks the
 * chosen scope through ForEachBatchSite. Each site's session is built by CategoryTools from the
 * editor controls, so a row must be selected and shown before its session is made. Results per
 * site go into a BatchOutcome and a final message box.
 */
#include "tools/batch_tools.h"

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

#include "article/compose_article.h"
#include "article/pinyin.h"
#include "core/charset.h"
#include "core/events.h"
#include "core/number_text.h"
#include "core/platform/paths.h"
#include "core/random.h"
#include "emlog/article_delete.h"
#include "emlog/categories.h"
#include "emlog/login.h"
#include "tools/category_lines.h"
#include "tools/tool_texts.h"

namespace {

const std::string& T(const char* utf8) {
    return ToolText(utf8);
}

// Joins the parts with no separator.
std::string Cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) out.append(part);
    return out;
}

std::string Num(std::int64_t n) {
    return std::to_string(n);
}

// The scope radio buttons that SetScopeEnabled greys out during creation and deletion, so the
// scope cannot change under ForEachBatchSite.
const char* const kScopeRadios[] = {"单选框选定", "单选框勾选", "单选框全部"};

// One line to create, with the parent id it goes under: the box's id for typed text, or the id
// taken from the name of its file.
struct CategoryLine {
    std::string text;  // as entered
    std::string pid;
};

// A UTF-8 path from the file dialog: its bytes, and its name as GBK for the parent id.
bool ReadPickedFile(const std::string& utf8Path, std::string& bytes, std::string& gbkPath) {
    // The bytes become a char8_t string so that filesystem::path reads them as UTF-8 and not as
    // the native narrow encoding.
    const std::filesystem::path native(
        std::u8string(reinterpret_cast<const char8_t*>(utf8Path.data()), utf8Path.size()));
    // The platform's GBK form of the path is used when it gives one; otherwise the UTF-8 text is
    // converted directly.
    gbkPath = platform::GbkPath(native).value_or(charset::Utf8ToGbk(utf8Path));
    std::ifstream in(native, std::ios::binary);
    // On a file that will not open, bytes stay untouched and the caller skips the file.
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Wording of the two deletions, which share their loop.
struct DeleteTexts {
    const char* button;
    const char* idle;
    const char* startBox;
    const char* endBox;
    const char* what;         // end of the question
    const char* loggingIn;    // after the domain
    const char* progressOk;   // between domain and the first count
    const char* progressBad;  // between the counts
    const char* reportOk;
};

// Each field is a ToolText key. Article and category deletion differ only in these texts and in
// the request sent per id.
const DeleteTexts kArticleTexts = {"按钮删除文章",     "批量删除文章", "编辑框起始ID",
                                   "编辑框终止ID",     " 的文章吗？",  " 登录中...",
                                   "\r\n 已删除成功 ", " 失败 ",       " 已删除成功 "};
const DeleteTexts kCategoryTexts = {"按钮删除分类",  "批量删除分类", "编辑框起始ID1",
                                    "编辑框终止ID1", " 的分类吗？",  "\r\n登录中...",
                                    "\r\n成功 ",     "  失败 ",      " 成功 "};

}  // namespace

// m_categories gets the same view and state, so its reads see the same readStop flag and
// read-button caption.
BatchTools::BatchTools(SiteEditor& editor, SiteEditorView& siteView, BatchToolsView& batchView,
                       BatchState& state, std::function<bool()> isRunActive)
    : m_editor(editor),
      m_siteView(siteView),
      m_batchView(batchView),
      m_state(state),
      m_isRunActive(std::move(isRunActive)),
      m_categories(siteView, state) {}

void BatchTools::ForEachBatchSite(bool honourStop,
                                  const std::function<bool(std::int32_t row)>& operation) {
    // RowCount is read again on every pass, so rows added or removed while events are pumped
    // change the walk.
    for (std::int32_t row = 0; row < m_siteView.RowCount(); ++row) {
        // Pumping first lets a stop click end the walk before the next row is touched. With
        // honourStop false, as in the batch read, the operation must check its own caption
        // instead.
        PumpEvents();
        if (honourStop && m_state.batchStop) return;
        // In 单选框选定 mode only the selected row runs, and nothing is reselected.
        if (m_batchView.Checked(T("单选框选定"))) {
            // The editor already shows the selected row's site.
            if (row != m_siteView.SelectedRow()) continue;
        } else {
            if (m_batchView.Checked(T("单选框勾选")) && !m_siteView.RowChecked(row)) continue;
            // Selecting the row and showing it loads that site into the editor controls, which
            // Session then reads.
            m_siteView.SelectRow(row);
            m_editor.ShowSelectedSite();
        }
        if (!operation(row)) return;
    }
}

std::int32_t BatchTools::BatchSiteCount() const {
    // Follows ForEachBatchSite's scope rules. With no valid selection (-1 or past the end) the
    // selected mode counts 0. For example, five rows with rows 1 and 3 checked under 单选框勾选 give 2.
    if (m_batchView.Checked(T("单选框选定"))) {
        const std::int32_t row = m_siteView.SelectedRow();
        return row >= 0 && row < m_siteView.RowCount() ? 1 : 0;
    }
    if (!m_batchView.Checked(T("单选框勾选"))) return m_siteView.RowCount();
    std::int32_t count = 0;
    for (std::int32_t row = 0; row < m_siteView.RowCount(); ++row)
        count += m_siteView.RowChecked(row) ? 1 : 0;
    return count;
}

bool BatchTools::OtherOperationRunning(const std::string& button) {
    // An empty mark, or the caller's own button, is no conflict. Any other running button refuses
    // with a message.
    if (m_state.running.empty() || m_state.running == button) return false;
    m_batchView.ShowMessage(T("另一个批处理操作正在进行，请等它完成或先停止它。"), "");
    return true;
}

void BatchTools::SetScopeEnabled(bool on) {
    // The site window's group box is disabled as well, so the rows cannot be re-scoped from there
    // either.
    m_siteView.SetEnabled(T("分组框3"), on);
    for (const char* radio : kScopeRadios) m_batchView.SetEnabled(T(radio), on);
}

BatchOutcome BatchTools::BatchReadCategories() {
    BatchOutcome outcome;
    const std::string& button = T("按钮批量读取");
    const std::string& idle = T("批量读取已有站点的分类列表");
    const std::string& stopping = T("正在停止中..");
    // A caption other than idle means this read is running. The click only sets the stopping
    // caption, and the walk's operation returns false at its next row. batchStop is not touched,
    // since this walk ignores it.
    if (m_batchView.Caption(button) != idle) {
        m_batchView.SetCaption(button, stopping);
        return outcome;
    }
    if (OtherOperationRunning(button)) return outcome;
    // Refused during an update run, because the read writes site records through
    // ApplyControlsToSite.
    if (m_isRunActive && m_isRunActive()) {
        m_batchView.ShowMessage(T("站群更新正在进行，批量读取分类列表会改写站点配置，请在更新结束后"
                                  "再读取。"),
                                "");
        return outcome;
    }
    const char* scope = m_batchView.Checked(T("单选框选定"))   ? "当前网站"
                        : m_batchView.Checked(T("单选框勾选")) ? "勾选网站"
                                                               : "全部网站";
    if (!m_batchView.AskOkCancel(Cat({T("确定要读取"), T(scope), T("的分类列表？")})))
        return outcome;
    // started is set only after confirmation. The mark's destructor clears running when this
    // function returns, after the final message box.
    outcome.started = true;
    BatchRunningMark mark(m_state, button);
    std::int32_t n = 0;
    ForEachBatchSite(false, [&](std::int32_t row) {
        // n counts every row handed over, including skipped ones, so the caption shows the
        // position within the scope.
        ++n;
        if (m_batchView.Caption(button) == stopping) return false;
        m_batchView.SetCaption(button, Cat({T("正在读取第 "), Num(n), T(" 个站点")}));
        // A site whose shown tree is non-empty counts as already read. It is skipped without
        // entering outcome.sites or unread.
        if (m_batchView.Checked(T("选择框跳过已读站点")) && !m_siteView.Tree().items.empty())
            return true;
        ++outcome.sites;
        const std::string rowText = m_siteView.RowText(row);
        // Snapshot of the shown tree and selection, put back below when the read gives no list.
        const CategoryTree stored = m_siteView.Tree();
        const std::int32_t storedSelection = m_siteView.TreeSelectedIndex();
        // A quiet read shows no message boxes. It may retry the host in its other www form and
        // write that form into the domain box.
        const CategoryReadOutcome read = m_categories.ReadCategoriesForShownSite(true);
        if (read == CategoryReadOutcome::LoginFailed) ++outcome.loginFailures;
        bool saved = false;
        if (read == CategoryReadOutcome::Read) {
            if (m_batchView.Checked(T("选择框全选分类列表"))) m_categories.SetAllCategoryChecks(1);
            // Events ran during the read: write only into the row that is still this site.
            if (m_siteView.SelectedRow() == row && m_siteView.RowText(row) == rowText)
                saved = m_editor.ApplyControlsToSite(ApplyMode::Modify, row, true, true) >= 0;
        }
        if (!saved) {
            // An empty tree from a site that did not answer says nothing about its
            // categories: the stored ones stay, in the record and on screen.
            outcome.unread.push_back(rowText);
            // A successful read that could not be saved keeps the read tree on screen; only a
            // failed or stopped read restores the snapshot.
            if (read != CategoryReadOutcome::Read) {
                m_siteView.ShowTree(stored);
                m_siteView.SelectTreeItem(storedSelection);
            }
        }
        return true;
    });
    std::string message = T("批量读取完成！已经自动写入对应站点配置（无需手动点击【修改】按钮）");
    if (!outcome.unread.empty()) {
        message += T("\r\n未能读取分类列表的站点（已保留原有分类设置）：");
        // Unread row texts are joined with 、, e.g. "a、b".
        for (std::size_t i = 0; i < outcome.unread.size(); ++i) {
            if (i > 0) message += T("、");
            message += outcome.unread[i];
        }
    }
    outcome.report = message;
    m_batchView.ShowMessage(message, "");
    // Restoring the idle caption ends the stop check for the next run.
    m_batchView.SetCaption(button, idle);
    return outcome;
}

BatchOutcome BatchTools::BatchCreateCategories(bool fromFiles) {
    BatchOutcome outcome;
    const std::string& button = T("按钮创建分类");
    const std::string& idle = T("批量创建分类");
    // Here the stop click also sets batchStop, which ForEachBatchSite and the line loop both
    // honour.
    if (m_batchView.Caption(button) != idle) {
        m_batchView.SetCaption(button, T("正在停止中.."));
        m_state.batchStop = true;
        return outcome;
    }
    if (OtherOperationRunning(button)) return outcome;
    std::vector<CategoryLine> lines;
    if (!fromFiles) {
        TextRequest request;
        request.title = T("创建分类");
        request.prompt =
            T("请输入分类名列表，一行一个，将创建在父分类ID之下，父分类ID为0则创建的分类均为顶级分"
              "类。"
              "点击确定后开始创建：\r\n（如果 每个站点创建不同分类 "
              "，则这里的分类列表循环创建于不同站点"
              "）\r\n\r\n数据格式：分类名称|分类别名|模板名称|"
              "分类描述\r\n\r\n留空的数据列均使用自动值");
        request.text = m_batchView.Text(T("编辑框分类列表"));
        const TextResult typed = m_batchView.AskText(request);
        // A cancelled prompt returns with started false and nothing created.
        if (!typed.ok) return outcome;
        // The typed list is written back, so the next prompt starts with it.
        m_batchView.SetText(T("编辑框分类列表"), typed.text);
        // The parent id is normalised through TextToInt, so a box with no leading digits gives
        // "0", which the prompt names the top level.
        const std::string pid = Num(TextToInt(m_batchView.Text(T("编辑框父类ID"))));
        for (std::string& line : SplitCrLfLines(typed.text))
            lines.push_back({std::move(line), pid});
    } else {
        const std::vector<std::string> files = m_batchView.PickFiles(
            T("选择多个文件，文件名为父id，文件内容为要创建的分类列表"), "*.txt;*.txt|*.*|*.*");
        if (files.empty()) return outcome;
        for (const std::string& file : files) {
            std::string bytes, gbkPath;
            // Files that cannot be read are skipped silently; their lines are simply missing.
            if (!ReadPickedFile(file, bytes, gbkPath)) continue;
            const std::string pid = Num(TextToInt(TitleFromFileName(gbkPath)));
            for (std::string& line : SplitCrLfLines(bytes)) lines.push_back({std::move(line), pid});
        }
    }
    outcome.started = true;
    BatchRunningMark mark(m_state, button);
    // Cleared after the mark is set, so a stop left from an earlier run does not end this one.
    m_state.batchStop = false;
    SetScopeEnabled(false);
    // Index 1 of 组合框分类方式 spreads the list across sites instead of repeating it on each one.
    const bool different = m_batchView.Index(T("组合框分类方式")) == 1;
    std::size_t cursor = 0;  // runs on across sites in the "different" mode
    std::string report, failedReport;
    ForEachBatchSite(true, [&](std::int32_t) {
        ++outcome.sites;
        SiteConfig site = m_categories.Session(false);
        std::int32_t ok = 0, failed = 0;
        std::string failedLines;
        m_batchView.SetCaption(button, Cat({site.域名, T("\r\n登录中...")}));
        if (!Login(site, false)) {
            ++outcome.loginFailures;
            report += Cat({site.域名, T(" 登录失败\r\n")});
            return true;
        }
        // The quota is drawn again for each site from the two boxes, and only the "different" mode
        // uses it.
        const std::int32_t quota = RandomBetween(TextToInt(m_batchView.Text(T("编辑框分类数1"))),
                                                 TextToInt(m_batchView.Text(T("编辑框分类数2"))));
        std::int32_t made = 0;
        // The loop is bounded by the line count, so even a larger quota gives a site each line at
        // most once.
        for (std::size_t j = 0; j < lines.size(); ++j) {
            PumpEvents();
            // A stop leaves only this site's lines. The walk then ends at its next row, because it
            // runs with honourStop true.
            if (m_state.batchStop) break;
            const CategoryLine* line = &lines[j];
            if (different) {
                if (made >= quota) break;
                cursor = cursor + 1 > lines.size() ? 1 : cursor + 1;
                ++made;
                line = &lines[cursor - 1];
            }
            CategoryFields fields = ParseCategoryLine(line->text, line->pid);
            const std::string defaultTemplate = DefaultCategoryTemplate(site);
            // An empty alias is made from the name's pinyin; an empty template becomes the site's
            // default template.
            if (fields.alias.empty()) fields.alias = ToPinyin(fields.name, 4, false, "");
            if (fields.templateName.empty()) fields.templateName = defaultTemplate;
            if (CreateCategory(site, fields)) {
                ++ok;
            } else {
                ++failed;
                // The failed line's original text is kept for the failure dialog shown after the
                // walk.
                failedLines += Cat({line->text, "\r\n"});
            }
            m_batchView.SetCaption(button, Cat({site.域名, T("\r\n成功 "), Num(ok), T(" 失败 "),
                                                Num(failed), T("；"), fields.name}));
        }
        if (!failedLines.empty())
            failedReport += Cat(
                {T("站点 "), site.域名, T(" 创建失败的分类数据：\r\n"), failedLines, "\r\n\r\n"});
        report += Cat({site.域名, T(" 成功 "), Num(ok), T(" 失败 "), Num(failed), "\r\n"});
        return true;
    });
    SetScopeEnabled(true);
    m_batchView.SetCaption(button, idle);
    outcome.report = report;
    outcome.failedCategories = failedReport;
    // The report is shown even when stopped or empty; the failure dialog follows only if some
    // creation failed.
    m_batchView.ShowMessage(report, T("全部创建完成！"));
    if (!failedReport.empty()) {
        TextRequest display;
        // The text dialog opens with input mode off, only to show the failed lines.
        display.inputMode = false;
        display.title = T("失败的分类：");
        display.text = failedReport;
        m_batchView.AskText(display);
    }
    return outcome;
}

BatchOutcome BatchTools::BatchDeleteCategories() {
    return DeleteRange(false);
}

BatchOutcome BatchTools::BatchDeleteArticles() {
    return DeleteRange(true);
}

BatchOutcome BatchTools::DeleteRange(bool articles) {
    const DeleteTexts& texts = articles ? kArticleTexts : kCategoryTexts;
    BatchOutcome outcome;
    const std::string& button = T(texts.button);
    const std::string& idle = T(texts.idle);
    if (m_batchView.Caption(button) != idle) {
        m_batchView.SetCaption(button, T("正在停止中.."));
        m_state.batchStop = true;
        return outcome;
    }
    if (OtherOperationRunning(button)) return outcome;
    const std::string& startBox = T(texts.startBox);
    const std::string& endBox = T(texts.endBox);
    // The boxes read a number by its leading digits ("l30" is 0): the question shows what
    // was read, so a range that is not the one meant is seen before anything goes.
    const std::int64_t first = TextToInt(m_batchView.Text(startBox));
    const std::int64_t last = TextToInt(m_batchView.Text(endBox));
    // ids counts both ends in either direction: 3 to 7, or 7 to 3, gives 5.
    const std::int64_t ids = (first < last ? last - first : first - last) + 1;
    if (!m_batchView.AskOkCancel(
            Cat({T("确定要删除 ID 从 "), m_batchView.Text(startBox), T(" 到 "),
                 m_batchView.Text(endBox), T(texts.what), T("\r\n\r\n（读作 ID "), Num(first),
                 T(" 到 "), Num(last), T(first <= last ? "，递增" : "，递减"), T("，每个站点 "),
                 Num(ids), T(" 个 ID，共 "), Num(BatchSiteCount()), T(" 个站点）")})))
        return outcome;
    outcome.started = true;
    BatchRunningMark mark(m_state, button);
    SetScopeEnabled(false);
    // Cleared after the mark, as in creation, so an old stop does not end this run.
    m_state.batchStop = false;
    std::string report;
    ForEachBatchSite(true, [&](std::int32_t) {
        ++outcome.sites;
        SiteConfig site = m_categories.Session(false);
        std::int32_t ok = 0, failed = 0;
        m_batchView.SetCaption(button, Cat({site.域名, T(texts.loggingIn)}));
        if (!Login(site, false)) {
            ++outcome.loginFailures;
            report += Cat({site.域名, T(" 登录失败\r\n")});
            return true;
        }
        // Read again: the boxes may have changed while earlier sites ran.
        const std::int64_t start = TextToInt(m_batchView.Text(startBox));
        const std::int64_t end = TextToInt(m_batchView.Text(endBox));
        // When start equals end the step is -1, but the loop still sends exactly one request.
        const std::int64_t step = start < end ? 1 : -1;
        // Both ends are included. For 10 to 12 the ids are 10, 11 and 12, and the exit test comes
        // after each request.
        for (std::int64_t id = start;; id += step) {
            PumpEvents();
            if (m_state.batchStop) break;
            const bool done = articles ? DeleteArticle(site, id) : DeleteCategory(site, id);
            (done ? ok : failed) += 1;
            m_batchView.SetCaption(button, Cat({site.域名, T(texts.progressOk), Num(ok),
                                                T(texts.progressBad), Num(failed)}));
            if (articles) PumpEvents();
            if (id == end) break;
        }
        report += Cat({site.域名, T(texts.reportOk), Num(ok), T(" 失败 "), Num(failed), "\r\n"});
        return true;
    });
    // Caption and scope come back before the report, so the buttons are usable while it shows.
    m_batchView.SetCaption(button, idle);
    SetScopeEnabled(true);
    outcome.report = report;
    m_batchView.ShowMessage(report, T("全部删除完成！"));
    return outcome;
}
