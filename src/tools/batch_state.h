#pragma once

#include <string>

class BatchToolsView;
class SiteEditorView;

// The program-wide state of the batch tools and the category read, held once by the main
// window (or the command line) and shared by its operations. Everything runs on the
// user-interface thread; a second click handled inside PumpEvents sets a flag here and
// the running loop sees it at its next check.
struct BatchState {
    // Ends the batch creation and the two batch deletions; cleared when one starts.
    bool batchStop = false;
    // Makes every further category read of the current read do nothing; cleared when a
    // read starts.
    bool readStop = false;
    // The button of the batch operation now running ("" when none): the batch read,
    // creation, deletions and the batch import. A click on another batch button
    // meanwhile would start a second loop that moves the site selection under the first
    // one, so it is refused.
    std::string running;
};

// Marks the batch operation that runs, for as long as it runs.
class BatchRunningMark {
public:
    BatchRunningMark(BatchState& state, const std::string& button) : m_state(state) {
        m_state.running = button;
    }
    ~BatchRunningMark() { m_state.running.clear(); }
    BatchRunningMark(const BatchRunningMark&) = delete;
    BatchRunningMark& operator=(const BatchRunningMark&) = delete;

private:
    BatchState& m_state;
};

// Whether a batch operation or the category read (按钮读取分类列表) is running. They run
// on the window's thread and return only once the event handling that is under way
// (a close, say) is over, so an end of the program waits for this to turn false.
bool BatchOperationRunning(const BatchState& state, const SiteEditorView& siteView);

// Asks every running batch operation and the category read to stop at their next check,
// as a second click on their buttons would. batchView is null when the batch tools
// window was never made (then only the category read can run).
void StopBatchOperations(BatchState& state, SiteEditorView& siteView, BatchToolsView* batchView);
