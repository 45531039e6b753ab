// The client's operations against every emlog release family the sandbox models: each
// site speaks as one release does (its forms, redirects, notices and category rows).

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "article/post_metadata.h"
#include "core/charset.h"
#include "core/platform/paths.h"
#include "emlog/article_delete.h"
#include "emlog/article_search.h"
#include "emlog/article_state.h"
#include "emlog/categories.h"
#include "emlog/http_client.h"
#include "emlog/login.h"
#include "emlog/publish.h"
#include "emlog/site_http.h"
#include "sandbox/sandbox_config.h"
#include "sandbox/sandbox_server.h"
#include "sandbox_sites_test.h"
#include "settings/site_config.h"

namespace {

std::string Gbk(const char* utf8) {
    return charset::Utf8ToGbk(utf8);
}

struct Family {
    const char* options;   // the sandbox site's options field
    std::int32_t release;  // what the login should learn; 0 for 5.x
    AdminKind kind = AdminKind::Pro;
    bool checksToken = true;  // emlog up to 5.2 has no form tokens
};

// One site per family, from emlog 5.x to the newest pro, then the older releases still
// in use; every account is user 7, so an author sent as "1" shows. Pro up to 1.8 is
// unregistered: every 7th admin request goes to its licence page first.
const Family kFamilies[] = {
    {"uid=7", 0, AdminKind::Classic},
    {"pro-2.0.3,uid=7", 20003},
    {"pro-2.1.9,uid=7", 20109},
    {"pro-2.2.1,uid=7", 20201},
    {"pro-2.3.6,uid=7", 20306},
    {"pro-2.5.7,uid=7", 20507},
    {"pro-2.5.26,uid=7", 20526},
    {"pro-2.6.12,uid=7", 20612},
    {"pro-2.6.16,uid=7", 20616},
    {"pro-2.6.24,uid=7", 20624},
    {"pro-2.6.27,uid=7", 20627},
    {"emlog-5.0.1,uid=7", 0, AdminKind::Classic, false},
    {"emlog-5.1.3,uid=7", 0, AdminKind::Classic, false},
    {"emlog-5.2.1,uid=7", 0, AdminKind::Classic, false},
    {"pro-1.0.1,uid=7,licence=7", 10001},
    {"pro-1.1.1,uid=7,licence=7", 10101},
    {"pro-1.3.1,uid=7,licence=7", 10301},
    {"pro-1.9.3,uid=7", 10903},
};

class ReleaseFamiliesTest : public SandboxSitesTest {
protected:
    void SetUp() override {
        sandbox::ServerOptions options;
        for (std::size_t i = 0; i < std::size(kFamilies); ++i)
            options.sites.push_back(SiteFrom(std::string("f") + std::to_string(i) +
                                             "|admin|pw|utf-8|Blog||1:技术:0,2:PHP笔记:1|" +
                                             kFamilies[i].options));
        for (const char* extra : kExtraSites) options.sites.push_back(SiteFrom(extra));
        StartSandbox(options, "families");
    }

    static sandbox::SiteOptions SiteFrom(const std::string& line) {
        sandbox::SiteOptions site;
        std::string error;
        EXPECT_TRUE(sandbox::ParseSiteLine(line, site, error)) << line << ": " << error;
        return site;
    }

    SiteConfig Site(std::size_t index) {
        SiteConfig site = SandboxSite(*m_server, index);
        PrepareTagList(site);
        return site;
    }

    sandbox::SandboxServer& Server() { return *m_server; }

    // Extra sites after the families: a pro writer, an English admin, daily limits of two
    // articles on a release with query notices and on one with session notices, a site
    // without categories.
    static constexpr const char* kExtraSites[] = {
        "writer|admin|pw|utf-8|Blog|||writer,uid=3",
        "english|admin|pw|utf-8|Blog|||english",
        "daily-old|admin|pw|utf-8|Blog|||pro-2.6.12,daily=2",
        "daily-new|admin|pw|utf-8|Blog|||pro-2.6.27,daily=2",
        "empty|admin|pw|utf-8|Blog|||pro-2.5.26",
    };
    static constexpr std::size_t kWriter = std::size(kFamilies);
    static constexpr std::size_t kEnglish = kWriter + 1;
    static constexpr std::size_t kDailyOld = kWriter + 2;
    static constexpr std::size_t kDailyNew = kWriter + 3;
    static constexpr std::size_t kEmpty = kWriter + 4;
};

std::vector<std::string> Texts(const CategoryTree& tree) {
    std::vector<std::string> texts;
    for (const CategoryItem& item : tree.items)
        texts.push_back(charset::GbkToUtf8(item.text) + "@" + std::to_string(item.level));
    return texts;
}

}  // namespace

// Login, publish three articles once each, read, create and delete a category, delete an
// article: every answer judged as the release gives it.
TEST_F(ReleaseFamiliesTest, EveryOperationHoldsOnEveryFamily) {
    for (std::size_t i = 0; i < std::size(kFamilies); ++i) {
        SCOPED_TRACE(kFamilies[i].options);
        SiteConfig site = Site(i);
        ASSERT_EQ(TryLogin(site, false), LoginResult::Ok);
        EXPECT_EQ(site.adminKind, kFamilies[i].kind);
        EXPECT_EQ(site.dialect.proRelease, kFamilies[i].release);
        EXPECT_EQ(site.dialect.author, "7");

        for (int n = 1; n <= 3; ++n) {
            site.prep.chosenCategory = n == 1 ? 0 : 1;
            EXPECT_TRUE(Publish(site, Gbk("文章") + std::to_string(n), Gbk("正文"))) << n;
        }
        const auto posts = Server().Posts(i);
        ASSERT_EQ(posts.size(), 3u);
        for (const auto& post : posts) {
            EXPECT_EQ(post.author, "7") << post.title;
            EXPECT_EQ(post.submissions, 1) << post.title;
            EXPECT_FALSE(post.draft) << post.title;
        }
        EXPECT_EQ(posts[0].sort, "-1");
        EXPECT_EQ(posts[1].sort, "1");

        CategoryRead read = ReadCategories(site, {});
        EXPECT_TRUE(read.answered);
        EXPECT_EQ(Texts(read.tree), (std::vector<std::string>{"技术[1]@0", "PHP笔记[2]@1"}));

        CategoryFields fields;
        fields.name = Gbk("新分类");
        EXPECT_TRUE(CreateCategory(site, fields));
        ASSERT_EQ(Server().Categories(i).size(), 3u);
        EXPECT_EQ(Server().Categories(i).back().name, "新分类");
        const std::int32_t created = Server().Categories(i).back().id;
        EXPECT_TRUE(DeleteCategory(site, created));
        EXPECT_EQ(Server().Categories(i).size(), 2u);

        EXPECT_TRUE(DeleteArticle(site, posts[2].id));
        EXPECT_EQ(Server().Posts(i).size(), 2u);
    }
}

// A save that the site refuses is never a success, whichever way the release says so; a
// category operation that did nothing is not reported done.
TEST_F(ReleaseFamiliesTest, RefusalsNeverCountAsSuccess) {
    for (const std::size_t index : {kDailyOld, kDailyNew}) {
        SiteConfig site = Site(index);
        ASSERT_TRUE(Login(site, false));
        EXPECT_TRUE(Publish(site, Gbk("一"), Gbk("正文"))) << index;
        // The second's hidden draft fills the day (emlog counts drafts too): its publish
        // is refused, and it stays hidden.
        EXPECT_FALSE(Publish(site, Gbk("二"), Gbk("正文"))) << "error_post_per_day, " << index;
        const auto posts = Server().Posts(index);
        ASSERT_EQ(posts.size(), 2u);
        EXPECT_FALSE(posts[0].draft);
        EXPECT_TRUE(posts[1].draft);
    }
    for (std::size_t i = 0; i < std::size(kFamilies); ++i) {
        if (!kFamilies[i].checksToken) continue;
        SCOPED_TRACE(kFamilies[i].options);
        SiteConfig site = Site(i);
        ASSERT_TRUE(Login(site, false));
        const std::string token = site.token;
        site.token = "not-the-token";
        EXPECT_FALSE(Publish(site, Gbk("令牌"), Gbk("正文")));
        EXPECT_TRUE(Server().Posts(i).empty());
        site.token = token;
        CategoryFields nameless;  // refused: a category needs a name
        EXPECT_FALSE(CreateCategory(site, nameless));
        EXPECT_EQ(Server().Categories(i).size(), 2u);
        site.token = "not-the-token";
        EXPECT_FALSE(DeleteCategory(site, 1)) << "the wrong token deletes nothing";
        EXPECT_EQ(Server().Categories(i).size(), 2u);
    }
}

// Old pro releases need the write form's own action: posted to the plain save page, they
// store the article and answer with an empty page, which must not be taken for success
// either; the login reads the action from the form, so it never comes to that.
TEST_F(ReleaseFamiliesTest, TheWriteFormsActionAndButtonAreUsed) {
    struct Case {
        std::size_t index;
        const char* page;
        const char* button;
    };
    for (const Case& c :
         {Case{0, "/save_log.php?action=add", ""}, Case{1, "/article_save.php?action=add", ""},
          Case{2, "/article_save.php?action=add", "pubPost"},
          Case{4, "/article_save.php", "pubPost"}}) {
        SiteConfig site = Site(c.index);
        ASSERT_TRUE(Login(site, false));
        EXPECT_EQ(site.dialect.publishPage, c.page) << c.index;
        EXPECT_EQ(site.dialect.publishButton, c.button) << c.index;
    }
    SiteConfig old = Site(2);  // pro 2.1.9
    ASSERT_TRUE(Login(old, false));
    old.dialect.publishPage = "/article_save.php";
    EXPECT_FALSE(Publish(old, Gbk("空白"), Gbk("正文"))) << "stored, but nothing confirms it";
    EXPECT_EQ(Server().Posts(2).size(), 1u);
}

TEST_F(ReleaseFamiliesTest, LoginIsTheSessionWhateverLanguageOrRole) {
    SiteConfig english = Site(kEnglish);
    EXPECT_EQ(TryLogin(english, false), LoginResult::Ok);
    EXPECT_EQ(english.dialect.proRelease, 20627);
    SiteConfig writer = Site(kWriter);
    ASSERT_EQ(TryLogin(writer, false), LoginResult::Ok);
    EXPECT_EQ(writer.dialect.author, "3");
    EXPECT_TRUE(Publish(writer, Gbk("投稿"), Gbk("正文")));
    EXPECT_EQ(Server().Posts(kWriter).at(0).author, "3");
    // A writer has no category pages: a failed read, not an empty list.
    EXPECT_FALSE(ReadCategories(writer, {}).answered);
    SiteConfig wrong = Site(kEnglish);
    wrong.密码 = "nope";
    EXPECT_EQ(TryLogin(wrong, true), LoginResult::Refused);
}

// A read that finds no list (an error page, a page of another kind) fails, so the stored
// categories stay; a list without rows is a site without categories.
TEST_F(ReleaseFamiliesTest, NoListIsAFailedReadAndAnEmptyListIsNot) {
    SiteConfig empty = Site(kEmpty);
    ASSERT_TRUE(Login(empty, false));
    CategoryRead read = ReadCategories(empty, {});
    EXPECT_TRUE(read.answered);
    EXPECT_TRUE(read.tree.items.empty());
    for (std::size_t i = 0; i < std::size(kFamilies); ++i) {
        SCOPED_TRACE(kFamilies[i].options);
        SiteConfig site = Site(i);
        ASSERT_TRUE(Login(site, false));
        sandbox::Faults broken;
        // 5.x falls back to the write page's select: every page fails there.
        if (kFamilies[i].kind == AdminKind::Pro) broken.page = "sort.php";
        broken.httpStatus = 500;
        Server().SetFaults(i, broken);
        EXPECT_FALSE(ReadCategories(site, {}).answered);
        Server().ClearFaults(i);
    }
}

// The free edition sends the write page to its licence page after 50 articles: a login then
// has no form to read and uses the release's defaults, which still publish, not draft.
TEST_F(ReleaseFamiliesTest, PastTheFreeEditionsFiftyTheDefaultsPublish) {
    for (const std::size_t index : {std::size_t{3}, std::size_t{10}}) {  // pro 2.2.1, 2.6.27
        SCOPED_TRACE(kFamilies[index].options);
        SiteConfig site = Site(index);
        ASSERT_TRUE(Login(site, false));
        for (int n = 1; n <= 50; ++n)
            ASSERT_TRUE(Publish(site, Gbk("文章") + std::to_string(n), Gbk("正文")));
        SiteConfig later = Site(index);
        ASSERT_TRUE(Login(later, false));
        EXPECT_EQ(later.dialect.author, "") << "no form read";
        EXPECT_TRUE(Publish(later, Gbk("第五十一篇"), Gbk("正文")));
        const auto posts = Server().Posts(index);
        ASSERT_EQ(posts.size(), 51u);
        EXPECT_FALSE(posts.back().draft);
        EXPECT_EQ(posts.back().author, "7") << "emlog credits the logged-in user";
    }
}

// emlog's two steps on every family: the hidden draft is stored hidden and named by its
// id, the publish by that id makes it public without a second article, and the article's
// edit page and the lists searched by title tell draft, published and gone apart. On 5.x
// a draft sent again with the same title and date comes back with the same id.
TEST_F(ReleaseFamiliesTest, HiddenDraftThenPublishByIdOnEveryFamily) {
    for (std::size_t i = 0; i < std::size(kFamilies); ++i) {
        SCOPED_TRACE(kFamilies[i].options);
        SiteConfig site = Site(i);
        ASSERT_EQ(TryLogin(site, false), LoginResult::Ok);
        site.prep.chosenCategory = 1;
        const PostFields fields =
            BuildPostFields(site, Gbk("两步文章"), Gbk("正文"), "2026-05-06 07:08:09");
        const DraftSaved draft = SaveHiddenDraft(site, fields);
        ASSERT_EQ(draft.verdict, StepVerdict::Done);
        ASSERT_EQ(Server().Posts(i).size(), 1u);
        EXPECT_TRUE(Server().Posts(i)[0].draft);
        EXPECT_EQ(Server().Posts(i)[0].id, draft.id);
        EXPECT_EQ(ReadArticleState(site, draft.id), ArticleState::Draft);
        const std::string title = Gbk("两步文章");
        const char* date = "2026-05-06 07:08:09";
        EXPECT_EQ(FindArticleByTitle(site, title, date, ArticleList::Drafts).id, draft.id);
        EXPECT_EQ(FindArticleByTitle(site, title, date).result, ArticleSearch::Result::NotFound);
        if (kFamilies[i].kind == AdminKind::Classic) {
            EXPECT_EQ(SaveHiddenDraft(site, fields).id, draft.id);
            EXPECT_EQ(Server().Posts(i).size(), 1u);
        }

        EXPECT_EQ(PublishDraft(site, fields, draft.id), StepVerdict::Done);
        EXPECT_EQ(PublishDraft(site, fields, draft.id), StepVerdict::Done);  // a resend
        const auto posts = Server().Posts(i);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_FALSE(posts[0].draft);
        EXPECT_EQ(posts[0].updates, 2);
        EXPECT_EQ(posts[0].title, "两步文章");
        EXPECT_EQ(posts[0].sort, "1");
        EXPECT_EQ(posts[0].postdate, "2026-05-06 07:08:09");
        EXPECT_EQ(ReadArticleState(site, draft.id), ArticleState::Published);
        const ArticleSearch found = FindArticleByTitle(site, title, date);
        EXPECT_EQ(found.result, ArticleSearch::Result::Found);
        EXPECT_EQ(found.id, draft.id);

        EXPECT_TRUE(DeleteArticle(site, draft.id));
        EXPECT_EQ(ReadArticleState(site, draft.id), ArticleState::Gone);
        Server().ExpireSessions(i);
        EXPECT_EQ(ReadArticleState(site, draft.id), ArticleState::Unclear);
    }
}

// What a step's answer says: only the site's own signals count as done, its known
// refusals as refused; a proxy's error page or a cut answer is unclear, never refused.
TEST_F(ReleaseFamiliesTest, StepAnswersAreDoneRefusedOrUnclear) {
    for (const std::size_t index : {std::size_t(0), std::size_t(10), kDailyNew}) {
        SiteConfig site = Site(index);
        ASSERT_EQ(TryLogin(site, false), LoginResult::Ok);
        const PostFields fields = BuildPostFields(site, Gbk("回应"), Gbk("正文"));
        const std::string page = index == 0 ? "save_log.php" : "article_save.php";
        for (const int status : {502, 504}) {
            sandbox::Faults faults;
            faults.page = page;
            faults.statusAfterHandling = status;
            faults.count = 1;
            Server().SetFaults(index, faults);
            EXPECT_EQ(SaveHiddenDraft(site, fields).verdict, StepVerdict::Unclear) << status;
        }
        sandbox::Faults cut;
        cut.page = page;
        cut.dropAfterHandling = true;
        cut.count = 1;
        Server().SetFaults(index, cut);
        if (index == 0) {
            // 5.x's draft may go out twice: libcurl sends it again when the reused
            // connection closes, and the repeat check gives back the same draft.
            EXPECT_EQ(SaveHiddenDraft(site, fields).verdict, StepVerdict::Done);
            EXPECT_EQ(Server().Posts(index).size(), 1u);
        } else {
            EXPECT_EQ(SaveHiddenDraft(site, fields).verdict, StepVerdict::Unclear);
        }
        if (index == kDailyNew) {
            // The stored drafts count against the day: the next save is refused.
            EXPECT_EQ(SaveHiddenDraft(site, fields).verdict, StepVerdict::DailyLimit);
        }
        Server().ExpireSessions(index);
        EXPECT_EQ(SaveHiddenDraft(site, fields).verdict, StepVerdict::Refused) << index;
    }
}

// One site per family whose account's articles wait for review (a pro writer with
// ischkarticle, a 5.x user with ischeck), and the same accounts without it.
// A held article answers as a public one does; only the list the answer leads to shows it
// waiting. An admin's articles on pro are never held.
TEST(ReviewFamilies, HeldArticlesAreStoredForReviewOnEveryFamily) {
    struct Case {
        std::string options;
        StepVerdict expected;
    };
    std::vector<Case> cases;
    for (const Family& family : kFamilies) {
        const std::string base = family.options;
        const bool pro = family.release != 0;
        cases.push_back(
            {base + (pro ? ",writer,review" : ",review"), StepVerdict::StoredForReview});
        cases.push_back({base + (pro ? ",writer" : ""), StepVerdict::Done});
    }
    cases.push_back({"pro-2.6.27,review", StepVerdict::Done});  // an admin
    cases.push_back({"pro-2.6.27,writer,review,english", StepVerdict::StoredForReview});
    sandbox::ServerOptions options;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        sandbox::SiteOptions site;
        std::string error;
        const std::string line =
            "r" + std::to_string(i) + "|admin|pw|utf-8|Blog|||" + cases[i].options;
        ASSERT_TRUE(sandbox::ParseSiteLine(line, site, error)) << line << ": " << error;
        options.sites.push_back(site);
    }
    sandbox::SandboxServer server(options);
    ASSERT_TRUE(server.Start());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].options);
        SiteConfig site = SandboxSite(server, i);
        PrepareTagList(site);
        ASSERT_EQ(TryLogin(site, false), LoginResult::Ok);
        // A title with the list's own words must not make a public article look held.
        const PostFields fields = BuildPostFields(site, Gbk("待审核的标题"), Gbk("正文"));
        const DraftSaved draft = SaveHiddenDraft(site, fields);
        ASSERT_EQ(draft.verdict, StepVerdict::Done);
        EXPECT_EQ(PublishDraft(site, fields, draft.id), cases[i].expected);
        // Read by its id, as an attempt whose answer was lost is settled.
        EXPECT_EQ(ReadArticleState(site, draft.id),
                  cases[i].expected == StepVerdict::StoredForReview ? ArticleState::PendingReview
                                                                    : ArticleState::Published);
        const auto posts = server.Posts(i);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_FALSE(posts[0].draft);
        EXPECT_EQ(posts[0].pending, cases[i].expected == StepVerdict::StoredForReview);
    }
    server.Stop();
}

// The daily limit on both kinds of pro answer (the query before 2.6.16, the notice after),
// met by the draft step and by the publish step: told apart from other refusals.
TEST_F(ReleaseFamiliesTest, DailyLimitIsToldApartOnBothSteps) {
    for (const std::size_t index : {kDailyOld, kDailyNew}) {
        SCOPED_TRACE(index);
        SiteConfig site = Site(index);
        ASSERT_EQ(TryLogin(site, false), LoginResult::Ok);
        const PostFields one = BuildPostFields(site, Gbk("一"), Gbk("正文"));
        const DraftSaved first = SaveHiddenDraft(site, one);
        ASSERT_EQ(first.verdict, StepVerdict::Done);
        EXPECT_EQ(PublishDraft(site, one, first.id), StepVerdict::Done);
        const PostFields two = BuildPostFields(site, Gbk("二"), Gbk("正文"));
        const DraftSaved second = SaveHiddenDraft(site, two);
        ASSERT_EQ(second.verdict, StepVerdict::Done);
        EXPECT_EQ(PublishDraft(site, two, second.id), StepVerdict::DailyLimit);
        EXPECT_EQ(SaveHiddenDraft(site, BuildPostFields(site, Gbk("三"), Gbk("正文"))).verdict,
                  StepVerdict::DailyLimit);
        EXPECT_EQ(Server().Posts(index).size(), 2u);
    }
}

// Pro's article_uneditable with review off shows a writer's hidden draft the same message as
// a published article: read by its id, a draft is still a draft, and a held one still held.
TEST(ReviewFamilies, UneditableArticlesAreToldApartByTheLists) {
    sandbox::ServerOptions options;
    for (const char* line : {"u0|admin|pw|utf-8|Blog|||pro-2.5.26,writer,uneditable",
                             "u1|admin|pw|utf-8|Blog|||pro-2.6.27,writer,uneditable",
                             "u2|admin|pw|utf-8|Blog|||pro-2.6.27,writer,uneditable,review"}) {
        sandbox::SiteOptions site;
        std::string error;
        ASSERT_TRUE(sandbox::ParseSiteLine(line, site, error)) << line << ": " << error;
        options.sites.push_back(site);
    }
    sandbox::SandboxServer server(options);
    ASSERT_TRUE(server.Start());
    for (std::size_t i = 0; i < options.sites.size(); ++i) {
        SCOPED_TRACE(i);
        SiteConfig site = SandboxSite(server, i);
        PrepareTagList(site);
        ASSERT_EQ(TryLogin(site, false), LoginResult::Ok);
        const PostFields fields = BuildPostFields(site, Gbk("不可编辑"), Gbk("正文"));
        const DraftSaved draft = SaveHiddenDraft(site, fields);
        ASSERT_EQ(draft.verdict, StepVerdict::Done);
        EXPECT_EQ(ReadArticleState(site, draft.id), ArticleState::Draft);
        const bool held = options.sites[i].review;
        EXPECT_EQ(PublishDraft(site, fields, draft.id),
                  held ? StepVerdict::StoredForReview : StepVerdict::Done);
        EXPECT_EQ(ReadArticleState(site, draft.id),
                  held ? ArticleState::PendingReview : ArticleState::Published);
    }
    server.Stop();
}
