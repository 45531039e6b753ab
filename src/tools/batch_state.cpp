/*
 * Tells whether a batch loop or the category read is under way, and asks them to stop, using the
 * BatchState flags and button captions: the category read counts as running while its button's
 * caption is non-empty and differs from its idle text.
 */
#include "tools/batch_state.h"

#include "settings/site_editor.h"
#include "tools/batch_tools_view.h"
#include "tools/tool_texts.h"

bool BatchOperationRunning(const BatchState& state, const SiteEditorView& siteView) {
    if (!state.running.empty()) return true;
    const std::string caption = siteView.Caption(ToolText("按钮读取分类列表"));
    return !caption.empty() && caption != ToolText("读取分类列表");
}

void StopBatchOperations(BatchState& state, SiteEditorView& siteView, BatchToolsView* batchView) {
    state.batchStop = true;
    state.readStop = true;
    const std::string& read = ToolText("按钮读取分类列表");
    const std::string caption = siteView.Caption(read);
    // Only a running read's caption changes, so an idle button keeps its text.
    if (!caption.empty() && caption != ToolText("读取分类列表"))
        siteView.SetCaption(read, ToolText("正在停止.."));
    // The batch read and the import look at their captions before each site or line.
    if (batchView &&
        (state.running == ToolText("按钮批量读取") || state.running == ToolText("按钮批量导入")))
        batchView->SetCaption(state.running, ToolText("正在停止中.."));
}
