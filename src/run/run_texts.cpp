/*
 * Builds the run's GBK texts once, on the first call of Texts(), by converting each UTF-8 literal.
 * Callers join pieces named Left, Middle and Right around a number or a path; for example,
 * doneMessage, the count, doneMiddle and a FormatDuration result form the completion message. The
 * function-local static is initialized once even under concurrent first calls, and the returned
 * reference stays valid for the whole program.
 */
#include "run/run_texts.h"

#include "core/charset.h"

namespace {
// The host and the log file take GBK, so every literal is converted here.
std::string G(const char* utf8) {
    return charset::Utf8ToGbk(utf8);
}

RunTexts Build() {
    RunTexts t;
    // These three captions follow StartOrStop and Run: start while idle, stop during a run,
    // stopping after a stop press.
    t.startCaption = G("开始站群更新");
    t.stopCaption = G("停止站群更新");
    t.stoppingCaption = G("正在停止中..");
    t.viewLog = G("查看日志");
    // Run and ToggleLogWindow compare the button's caption with viewLog and closeLog, so these two
    // texts must differ.
    t.closeLog = G("关闭日志");
    t.locatePrefix = G("点击定位日志文件：");
    t.locateBeforeFirstRun = G("开始采集之后才有日志");
    t.runStart = G("站群更新开始，当前时间点是：");
    t.preparing = G("正在进行更新前的准备工作(如登录站点、读取待更新文章列表等等)...");
    t.prepared = G("更新前的准备工作已就绪");
    t.forcedStop = G("已强制全部停止更新");
    t.doneMessage = G("更新完成！总更新了 ");
    t.doneMiddle = G(" 篇文章，更新耗费 ");
    t.missingData = G("站点配置信息不足，请检查域名、用户名、密码是否正确！将被忽略更新！");
    t.loginStart = G("开始登录");
    t.attemptLeft = G("(第 ");
    t.attemptRight = G(" 次尝试)");
    t.loginRetry = G("登录失败，正在重试..");
    t.loginGaveUp = G("经过多次重试依然登录失败！将被忽略更新！");
    t.loginCaptcha =
        G("登录失败：站点后台开启了登录验证码，程序无法自动登录，请在后台设置中关闭登录验证码！"
          "将被忽略更新！");
    t.loginRefused =
        G("登录失败：站点回答用户名或密码错误，本次更新不再重试，以免触发登录次数限制！"
          "将被忽略更新！");
    t.loginElsewhereLeft = G("登录失败：站点把登录页转到了另一个网址 ");
    t.loginElsewhereRight = G(" ，为安全起见没有向它发送密码，请核对站点域名！将被忽略更新！");
    t.loginHidden =
        G("登录失败：后台登录页是空白的 404 页面。站点如果设置了后台登录入口码"
          "（ADMIN_PATH_CODE），请把它填入站点的“后台登录码”，并核对后台目录！将被忽略更新！");
    t.addressMovedLeft = G("站点的登录页转到了 ");
    t.addressMovedRight = G(" ，本次登录和更新都使用这个地址（可把站点域名改成它）");
    t.loginOk = G("登录成功！");
    t.noArticlesLeft =
        G("待更新文章数量为 0，请检查文章目录或文件过滤选项或是否已点击修改按钮！将被忽略更新！"
          "当前站点的文件过滤为“");
    t.noArticlesMiddle = G("”，文章目录为“");
    t.noArticlesRight = G("”");
    t.listRead = G("读取待更新文章列表成功，总共 ");
    t.listQuotaLeft = G(" 篇文章！当前设置本站点更新");
    t.listQuotaAll = G("本次读取到的所有文章");
    t.pieces = G(" 篇");
    t.missingArticle = G("文章不存在：");
    t.postedLeft = G("已成功更新 ");
    t.postedCategory = G(" 篇文章[分类:");
    t.postedRight = G("]");
    t.postFailed = G("更新失败：");
    t.siteStopped = G("已停止更新，本次成功更新 ");
    t.forReview = G("已提交，等待审核：");
    t.dailyLimit = G("已达到今日发文上限，本站今日停止发布");
    t.viaApi = G("已填写API密钥：文章经 emlog pro 的 API 发布");
    t.apiOnClassic = G(
        "已填写API密钥，但站点的 emlog 没有可用的 API（emlog pro 1.9.3 起才有）：文章仍经后台发布");
    t.apiRefusedLeft = G("API拒绝了发布：");
    t.apiRefusedRight =
        G(" 。请在站点后台“设置 › API”中开启 API，并核对站点的“API密钥”！将被忽略更新！");
    t.runEnd = G("站群更新结束，当前时间点是：");
    t.tableHead = G("下面是本次更新的站点情况一览表");
    // WriteRunSummary joins these as summaryPosted, posted, summaryQuota, shown quota,
    // summaryRead, articles read and summaryRight.
    t.summaryPosted = G("实际更新 ");
    t.summaryQuota = G(" 篇（设置更新 ");
    t.summaryRead = G(" 篇，读取文章数 ");
    t.summaryRight = G(" 篇）");
    t.totalLeft = G("总更新了 ");
    t.totalMiddle = G(" 篇文章，更新耗费 ");
    t.globalSite = G("全局");
    t.reviewTotalLeft = G("已提交，等待审核 ");
    t.reviewTotalRight = G(" 篇文章（不在总更新数内）");
    t.doneReviewLeft = G("，已提交等待审核 ");
    t.doneReviewRight = G(" 篇");
    // Each unit starts with a space, because FormatDuration appends it directly after the number.
    t.millis = G(" 毫秒");
    t.seconds = G(" 秒");
    t.minutes = G(" 分");
    t.hours = G(" 时");
    t.days = G(" 天");
    t.months = G(" 月");
    t.years = G(" 年");
    t.countdownTitle = G("更新完毕，准备关机..");
    t.countdownLeft = G("距离关机还有 ");
    t.countdownRight = G(" 秒");
    t.shutdownNowCaption = G("立即关机！");
    t.stopShutdownCaption = G("停止关机！");
    t.shutdownStopped = G("已停止关机倒计时！");
    return t;
}
}  // namespace

const RunTexts& Texts() {
    // Built on the first call; later calls return the same object.
    static const RunTexts texts = Build();
    return texts;
}
