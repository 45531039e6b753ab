/*
 * Builds every message of the journal, the run lock and the site checks once, converting each
 * UTF-8 literal to GBK, and hands out that single set through JTexts. Callers put an article's
 * title or path between a Left and a Right text, or after a Left text alone.
 */
#include "run/journal_texts.h"

#include "core/charset.h"

namespace {
// Every text passes through here, so the whole set shares one encoding.
std::string G(const char* utf8) {
    return charset::Utf8ToGbk(utf8);
}

JournalTexts Build() {
    JournalTexts t;
    t.runLocked = G("同一个设置文件的另一次站群更新正在进行，本次更新不启动！");
    t.lockFailed = G("无法建立运行锁文件，本次更新不启动：");
    t.journalFailedLeft = G("发布记录无法使用，本次更新不启动：");
    t.journalFailedRight = G("（请检查或移走该文件，程序不会覆盖它）");
    t.journalWriteFailed = G("发布记录写入失败，已停止更新：");
    t.settledFoundLeft = G("核对上次结果不明的文章：站点上已有《");
    t.settledFoundRight = G("》，记为已发布");
    t.settledForReviewLeft = G("核对上次结果不明的文章：站点上已有《");
    t.settledForReviewRight = G("》，等待站长审核，记为已提交");
    t.settledMissingLeft = G("核对上次结果不明的文章：站点上没有《");
    t.settledMissingRight = G("》，可以重新发布");
    t.settledUnknownLeft = G("核对上次结果不明的文章：无法确定《");
    t.settledUnknownRight = G("》是否已发布，本次不发布该文章");
    t.lostFoundLeft = G("发布后未收到回应，经核对站点上已有该文章：");
    t.lostMissingLeft = G("发布后未收到回应，经核对站点上没有该文章：");
    t.lostUnknownLeft = G("发布后未收到回应，无法核对，本次不再发布该文章：");
    t.alreadyPosted = G("该文章已确认发布过，不再发布：");
    t.stillUnknown = G("该文章上次发布结果不明，本次不发布：");
    t.fileChanged = G("文件在读取后已改动，未删除：");
    t.fileBusy = G("文件正在改动，本次不发布：");
    t.linkOutside = G("跳过指向文章目录之外的链接：");
    t.draftAdoptedLeft = G("保存草稿后回应不明确，经核对草稿已在站点上：");
    t.draftRemovedLeft = G("已删除本程序留下的隐藏草稿：");
    t.settledDraftLeft = G("核对上次结果不明的文章：《");
    t.settledDraftRight = G("》在站点上仍是隐藏草稿，本次将发布它");
    t.notRegular = G("跳过不是普通文件的文章：");
    t.postedThisRun = G("该文章本次已发布过，不再发布：");
    t.articleId = G("，文章ID ");
    return t;
}
}  // namespace

const JournalTexts& JTexts() {
    // The function-local static is built on the first call, which C++11 makes thread-safe; later
    // calls reuse the converted strings.
    static const JournalTexts texts = Build();
    return texts;
}
