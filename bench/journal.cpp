// The publish journal's cost: per article, the identity of its file, the check before
// sending, the attempt written before, its draft's id and its outcome after (durable
// commits); and the start of a run that settles 1,000 attempts whose publish answers were
// lost, by reading each article by its id, against the sandbox at 20 ms per request: wall
// time against requests × latency, and the requests it took.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_run.h"
#include "core/charset.h"
#include "core/clock.h"
#include "core/format_now.h"
#include "core/platform/paths.h"
#include "emlog/article_delete.h"
#include "emlog/login.h"
#include "emlog/publish.h"
#include "run/file_identity.h"
#include "run/publish_history.h"
#include "run/publish_journal.h"
#include "run/run_controller.h"
#include "sandbox/sandbox_server.h"
#include "settings/settings_file.h"

namespace {

constexpr int kArticles = 2000;
// Every one of these attempts is left unsettled in the journal. The first kOnSite are published
// and the other 800 deleted, so the run should report 200 found and 800 not found.
constexpr int kUnknown = 1000;
constexpr int kOnSite = 200;  // of the unknown attempts, this many were published
// Set on the server only after the journal is built, so only the settling run pays the added
// latency.
constexpr int kLatencyMs = 20;

// Times the journal's work for one article, averaged over kArticles files: read the file's
// identity, look for an earlier attempt, begin one, record its draft id and settle it as
// confirmed. Any failed step returns 1.
int PerArticle(const std::filesystem::path& root) {
    const auto folder = root / "articles";
    std::filesystem::create_directories(folder);
    const std::string body = charset::Utf8ToGbk(std::string(600, 'x') + "正文内容。\r\n");
    for (int a = 0; a < kArticles; ++a)
        std::ofstream(folder / (std::to_string(a) + ".txt"), std::ios::binary) << body << a;
    PublishJournal journal;
    std::string error;
    if (!journal.Open(*platform::GbkPath(root / "per-article.journal.db"), error))
        return std::fprintf(stderr, "journal: %s\n", error.c_str()), 1;
    // The domain is only a key in the journal; nothing in this function sends a request.
    const JournalSite site{"127.0.0.1:1/blog", "admin"};
    const double cpu0 = CpuSeconds();
    const std::int64_t wall0 = clock_::TickMs();
    for (int a = 0; a < kArticles; ++a) {
        const auto identity =
            ReadFileIdentity(*platform::GbkPath(folder / (std::to_string(a) + ".txt")));
        const std::string title = "title " + std::to_string(a);
        // The journal is new, so finding an earlier attempt for a file counts as a failure, as
        // does an unreadable identity.
        if (!identity || journal.LatestFor(site, *identity, title)) return 1;
        // Begin returns 0 when it fails; article ids run from 1 to kArticles.
        const auto id = journal.Begin(site, *identity, title, FormatNow(TimeFormat::DateTime));
        if (id == 0 || !journal.SetArticleId(id, a + 1) ||
            !journal.Settle(id, AttemptOutcome::Confirmed, a + 1))
            return 1;
    }
    // For example, 1.2 s of CPU over 2,000 articles gives 600 us. The wall clock ticks in ms,
    // hence the factor 1000.
    const double cpuUs = (CpuSeconds() - cpu0) * 1e6 / kArticles;
    const double wallUs = static_cast<double>(clock_::TickMs() - wall0) * 1000.0 / kArticles;
    std::printf(
        "per article (%d, identity + check + before + draft id + after): CPU %.0f us, wall %.0f us"
        " (goal: CPU under 1000 us) %s\n",
        kArticles, cpuUs, wallUs, cpuUs < 1000 ? "ok" : "OVER");
    return 0;
}

// Builds the journal of a run whose publish answers were all lost. It then times one run start
// against the sandbox and reads the journal back read-only to count how each attempt ended.
int Settlement(const std::filesystem::path& root) {
    sandbox::ServerOptions options;
    sandbox::SiteOptions sandboxSite;
    sandboxSite.prefix = "blog";
    sandboxSite.categories = {{1, "技术", "", 0}};
    options.sites.push_back(sandboxSite);
    sandbox::SandboxServer server(options);
    if (!server.Start()) return std::fprintf(stderr, "sandbox did not start\n"), 1;

    SiteList sites(1);
    SiteConfig& site = sites[0];
    site.启用 = true;
    site.域名 = server.Domain(0);
    site.后台 = server.AdminDir(0);
    site.用户 = "admin";
    site.密码 = "admin888";
    site.分类ID = "1";
    site.文件过滤 = "*.txt";
    site.删除已更新文章 = true;
    // The article folder is an empty directory made for this, so the run has no files of its own
    // to send.
    std::filesystem::create_directories(root / "empty");
    site.文章目录 = *platform::GbkPath(root / "empty");

    // The journal of a run that lost every publish answer: each hidden draft was saved,
    // kOnSite were published, the others are gone from the site (deleted by its owner).
    std::int64_t loginRequests = 0;
    {
        PublishJournal journal;
        std::string error;
        if (!journal.Open(JournalPathFor(SettingsFilePath()), error))
            return std::fprintf(stderr, "journal: %s\n", error.c_str()), 1;
        // The posting steps work on a copy of the config, so any change they make to it does not
        // reach sites.
        SiteConfig poster = site;
        const std::int64_t before = server.TotalRequests();
        if (!Login(poster, true)) return std::fprintf(stderr, "login failed\n"), 1;
        // Only the login's requests are counted, to be added to the expected total below.
        loginRequests = server.TotalRequests() - before;
        for (int a = 0; a < kUnknown; ++a) {
            const std::string title = charset::Utf8ToGbk("丢失回应的文章" + std::to_string(a));
            const std::string date = FormatNow(TimeFormat::DateTime);
            // The identity names a file that is never written, and the attempt is never settled
            // here, so the run has to resolve it.
            const auto attempt = journal.Begin(
                {site.域名, site.用户},
                {"/gone/" + std::to_string(a) + ".txt", 10, 1, "0000000000000000"}, title, date);
            const PostFields fields =
                BuildPostFields(poster, title, charset::Utf8ToGbk("正文"), date);
            const DraftSaved draft = SaveHiddenDraft(poster, fields);
            // The draft id is recorded so the run can read the article by it.
            if (draft.verdict != StepVerdict::Done || !journal.SetArticleId(attempt, draft.id))
                return std::fprintf(stderr, "draft failed\n"), 1;
            if (a < kOnSite && PublishDraft(poster, fields, draft.id) != StepVerdict::Done)
                return std::fprintf(stderr, "publish failed\n"), 1;
            if (a >= kOnSite && !DeleteArticle(poster, draft.id))
                return std::fprintf(stderr, "delete failed\n"), 1;
        }
    }
    // The journal above went out of scope at the end of its block, before the run opens the same
    // path.
    server.SetLatencyMs(kLatencyMs);
    QuietHost host(sites, "1");
    RunController controller(sites, host);
    const std::int64_t requests0 = server.TotalRequests();
    const double cpu0 = CpuSeconds();
    const std::int64_t wall0 = clock_::TickMs();
    controller.StartOrStop(RunOrigin::Button);
    // Wall time is taken around the StartOrStop call alone.
    const std::int64_t wall = clock_::TickMs() - wall0;
    const double cpuMs = (CpuSeconds() - cpu0) * 1000.0;
    const std::int64_t requests = server.TotalRequests() - requests0;

    PublishJournal journal;
    std::string error;
    journal.OpenReadOnly(JournalPathFor(SettingsFilePath()), error);
    int found = 0, missing = 0, unknown = 0;
    // Each attempt adds to one tally, or to none, according to its outcome.
    for (const auto& a : journal.Find({})) {
        found += a.outcome == AttemptOutcome::Confirmed;
        missing += a.outcome == AttemptOutcome::Failed;
        unknown += a.outcome == AttemptOutcome::Unknown;
    }
    // A login, then one read of each article by its id.
    const std::int64_t needed = loginRequests + kUnknown;
    // The printed verdict also checks that exactly 800 were not found; the exit code below checks
    // only requests and found.
    std::printf(
        "settlement of %d unknown attempts at %d ms: wall %lld ms (requests x latency"
        " %lld ms), %lld requests (needed %lld), client CPU %.0f ms (%.0f us each);"
        " found %d (stored %d), not found %d, still unknown %d %s\n",
        kUnknown, kLatencyMs, static_cast<long long>(wall),
        static_cast<long long>(requests * kLatencyMs), static_cast<long long>(requests),
        static_cast<long long>(needed), cpuMs, cpuMs * 1000.0 / kUnknown, found, kOnSite, missing,
        unknown,
        requests <= needed && found == kOnSite && missing == kUnknown - kOnSite ? "ok" : "WRONG");
    return requests <= needed && found == kOnSite ? 0 : 1;
}

}  // namespace

int main() {
    setenv("QINGLUAN_NO_SHUTDOWN", "1", 1);
    // One folder per process id, so two runs at once do not share files; it is removed at the end
    // whatever the result.
    const auto root = std::filesystem::temp_directory_path() /
                      ("qingluan-bench-journal-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    platform::SetDataFolder(*platform::GbkPath(root));
    // Failures are summed, so the settlement still runs when the per-article part failed.
    int failures = PerArticle(root);
    failures += Settlement(root);
    std::filesystem::remove_all(root);
    return failures == 0 ? 0 : 1;
}
