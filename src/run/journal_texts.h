#pragma once

#include <string>

// The rows and messages of the publish journal, the run lock and the settlement with the
// sites, as in-system GBK, converted once.
struct JournalTexts {
    std::string runLocked, lockFailed, journalFailedLeft, journalFailedRight, journalWriteFailed;
    std::string settledFoundLeft, settledFoundRight, settledForReviewLeft, settledForReviewRight,
        settledMissingLeft, settledMissingRight, settledUnknownLeft, settledUnknownRight,
        lostFoundLeft, lostMissingLeft, lostUnknownLeft;
    std::string alreadyPosted, stillUnknown, fileChanged, fileBusy, linkOutside, articleId;
    std::string draftAdoptedLeft, draftRemovedLeft, settledDraftLeft, settledDraftRight, notRegular,
        postedThisRun;
};

const JournalTexts& JTexts();
