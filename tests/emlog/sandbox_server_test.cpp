/*
 * Tests for a sandbox HTTP server that imitates admin sites: login with session, auth and token
 * cookies, token-checked publishing, category and article changes, and faults injected per site.
 * Each fixture test starts a fresh server with three sites: UTF-8 under "blog1", GBK under
 * "gbk/site", and one at the root with admin folder "houtai". Requests go over sockets through
 * RawClient, and the results are read back through the server's Posts, Counters, Categories and
 * LastToken. Further tests cover Stop with open connections, concurrent load on twenty sites, the
 * JSON-lines posts file with its control endpoints, site-line parsing, and the standalone program
 * under SIGTERM.
 */
#include "sandbox/sandbox_server.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/charset.h"
#include "sandbox/raw_client.h"
#include "sandbox/sandbox_config.h"
#include "test_env.h"

namespace {

using sandbox::Faults;
using sandbox::SandboxServer;
using sandbox::SiteCharset;

// These are indices into options.sites in the order TestOptions builds them, and LogIn's kUsers
// table uses the same order.
constexpr std::size_t kUtf8Site = 0;
constexpr std::size_t kGbkSite = 1;
constexpr std::size_t kRootSite = 2;

// Every byte but a letter or digit as %XX, the way the client encodes form values.
std::string Enc(std::string_view bytes) {
    // Each byte outside [0-9A-Za-z] becomes '%' plus its high nibble (c >> 4) and low nibble (c &
    // 15) in hex, so '&' (0x26) becomes "%26" and '-' becomes "%2D". UTF-8 "中" becomes
    // "%E4%B8%AD".
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Converts UTF-8 to GBK so the expected bytes match what the GBK site sends and receives.
std::string Gbk(std::string_view utf8) {
    return charset::Utf8ToGbk(utf8);
}

// The UTF-8 password contains '&', '=' and a space, so a login succeeds only if the form encoding
// is right. Category 2 names category 1 as its parent, which the write and sort pages show as
// indentation. The root site sets no prefix and so serves from "/", while the other two sites keep
// the default admin folder "admin".
sandbox::ServerOptions TestOptions() {
    sandbox::ServerOptions options;
    sandbox::SiteOptions utf8;
    utf8.prefix = "blog1";
    utf8.user = "admin";
    utf8.password = "p&ss=1 x";
    utf8.blogName = "技术博客";
    utf8.categories = {{1, "技术", "tech", 0}, {2, "PHP笔记", "php", 1}, {3, "A&B", "", 0}};
    sandbox::SiteOptions gbk;
    gbk.prefix = "gbk/site";
    gbk.user = "管理员";
    gbk.password = "密码1";
    gbk.charset = SiteCharset::Gbk;
    gbk.blogName = "中文博客";
    gbk.categories = {{5, "新闻", "news", 0}};
    sandbox::SiteOptions root;
    root.adminDir = "houtai";
    root.user = "root";
    root.password = "rootpw";
    options.sites = {utf8, gbk, root};
    return options;
}

class SandboxServerTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test when the server cannot start, so no test runs against a
    // dead port.
    void SetUp() override { ASSERT_TRUE(m_server.Start()); }

    std::string Admin(std::size_t site) const {
        std::string url = m_server.AdminUrl(site);
        return url.substr(url.find('/', 7));  // the path after http://host:port
    }

    std::string LoginBody(std::size_t site, std::string_view user, std::string_view pw) const {
        bool gbk = site == kGbkSite;
        return "user=" + Enc(gbk ? Gbk(user) : std::string(user)) +
               "&pw=" + Enc(gbk ? Gbk(pw) : std::string(pw));
    }

    // Logs in and returns the token of the admin page.
    std::string LogIn(RawClient& client, std::size_t site) {
        // Follow takes the login's 302 to "./" and lands on the admin page, where the token sits
        // between the marker and the next quote. When the marker is missing the test records a
        // failure and an empty token comes back.
        static const char* const kUsers[][2] = {
            {"admin", "p&ss=1 x"}, {"管理员", "密码1"}, {"root", "rootpw"}};
        RawResponse page = client.Follow("POST", Admin(site) + "/index.php?action=login",
                                         LoginBody(site, kUsers[site][0], kUsers[site][1]));
        std::string marker = "name=\"token\" id=\"token\" value=\"";
        auto at = page.body.find(marker);
        EXPECT_NE(at, std::string::npos) << page.body;
        if (at == std::string::npos) return {};
        at += marker.size();
        return page.body.substr(at, page.body.find('"', at) - at);
    }

    // The publish body the client sends: thirteen fields, values encoded in the site charset.
    std::string PublishBody(std::size_t site, std::string_view title, std::string_view token,
                            std::string_view date = "2024-05-06 07:08:09",
                            std::string_view content = "<p>正文</p>",
                            std::string_view tagRaw = "t1,t2") const {
        // Text fields go through the site charset and then Enc. The date is ASCII and only needs
        // Enc, while tagRaw and the token are sent exactly as given.
        auto enc = [&](std::string_view utf8) {
            return Enc(site == kGbkSite ? Gbk(utf8) : std::string(utf8));
        };
        return "title=" + enc(title) + "&as_logid=-1&content=" + enc(content) +
               "&tag=" + std::string(tagRaw) + "&sort=2&postdate=" + Enc(date) +
               "&excerpt=" + enc("摘要") + "&alias=my-alias&top=y&sortop=n&allow_remark=y" +
               "&token=" + std::string(token) + "&author=1";
    }

    // A fresh server per test instance keeps posts, counters and faults from leaking between
    // tests.
    SandboxServer m_server{TestOptions()};
};

TEST_F(SandboxServerTest, AddressesFollowPrefixAndAdminFolder) {
    // Start picks the port, so every expected address is built from port().
    std::string port = std::to_string(m_server.port());
    EXPECT_NE(m_server.port(), 0);
    EXPECT_EQ(m_server.Domain(kUtf8Site), "127.0.0.1:" + port + "/blog1");
    EXPECT_EQ(m_server.Domain(kRootSite), "127.0.0.1:" + port);
    EXPECT_EQ(m_server.AdminDir(kRootSite), "houtai");
    EXPECT_EQ(m_server.AdminUrl(kGbkSite), "http://127.0.0.1:" + port + "/gbk/site/admin");
    // An admin folder that is not the site's is no admin page.
    RawClient client(m_server.port());
    // On the root site "/admin" is not the admin folder, so this request is the root site's front
    // page and counts as one request there. An unknown page under "houtai" gives 404.
    EXPECT_EQ(client.Send("GET", "/admin/index.php").status, 200);  // root site front page
    EXPECT_EQ(m_server.Counters(kRootSite).requests, 1);
    EXPECT_EQ(client.Send("GET", "/houtai/nothing.php").status, 404);
}

// A wrong password or an unknown user gets the login page again with status 200, not a redirect.
// On the GBK site both the title and the message are compared as GBK bytes.
TEST_F(SandboxServerTest, LoginRejectsWrongUserAndPassword) {
    struct Case {
        std::size_t site;
        const char* user;
        const char* pw;
        const char* message;
    } cases[] = {
        {kUtf8Site, "admin", "p&ss=1", "密码错误，请重新输入"},
        {kUtf8Site, "nobody", "p&ss=1 x", "用户名错误，请重新输入"},
        {kGbkSite, "管理员", "密码2", "密码错误，请重新输入"},
        {kGbkSite, "管理", "密码1", "用户名错误，请重新输入"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        RawClient client(m_server.port());
        RawResponse page = client.Send("POST", Admin(c.site) + "/index.php?action=login",
                                       LoginBody(c.site, c.user, c.pw));
        EXPECT_EQ(page.status, 200);
        bool gbk = c.site == kGbkSite;
        EXPECT_NE(page.body.find(gbk ? Gbk("<title>登录</title>") : "<title>登录</title>"),
                  std::string::npos);
        EXPECT_NE(page.body.find(gbk ? Gbk(c.message) : c.message), std::string::npos);
        EXPECT_EQ(page.body.find("管理中心"), std::string::npos);
    }
    // Only the two UTF-8 cases count toward that site's failedLogins, and the GBK site records no
    // successful login.
    EXPECT_EQ(m_server.Counters(kUtf8Site).failedLogins, 2);
    EXPECT_EQ(m_server.Counters(kGbkSite).logins, 0);
}

TEST_F(SandboxServerTest, LoginSetsCookiesAndAdminPageCarriesToken) {
    RawClient client(m_server.port());
    RawResponse answer = client.Send("POST", Admin(kUtf8Site) + "/index.php?action=login",
                                     LoginBody(kUtf8Site, "admin", "p&ss=1 x"));
    // A correct login redirects to "./" and sets the session and auth cookies. The admin page then
    // carries the token that LastToken reports, along with a token cookie.
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.Header("location"), "./");
    std::string cookies;
    // A response may hold several Set-Cookie headers, so they are joined before searching.
    for (const auto& cookie : answer.Headers("set-cookie")) cookies += cookie + "\n";
    EXPECT_NE(cookies.find("PHPSESSID="), std::string::npos);
    EXPECT_NE(cookies.find("EM_AUTHCOOKIE_"), std::string::npos);

    RawResponse page = client.Send("GET", Admin(kUtf8Site) + "/");
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("<title>管理中心 - 技术博客</title>"), std::string::npos);
    std::string token = m_server.LastToken(kUtf8Site);
    ASSERT_FALSE(token.empty());
    EXPECT_NE(page.body.find("<input name=\"token\" id=\"token\" value=\"" + token +
                             "\" type=\"hidden\" />"),
              std::string::npos);
    EXPECT_NE(page.Header("set-cookie").find("EM_TOKENCOOKIE_"), std::string::npos);
    EXPECT_EQ(m_server.Counters(kUtf8Site).logins, 1);

    // A second login gets a new token; the GBK site and the root site log in too.
    RawClient again(m_server.port());
    // Each login issues a new token, so a second session never reuses the first one's token.
    EXPECT_NE(LogIn(again, kUtf8Site), token);
    RawClient gbk(m_server.port());
    EXPECT_FALSE(LogIn(gbk, kGbkSite).empty());
    RawClient root(m_server.port());
    EXPECT_FALSE(LogIn(root, kRootSite).empty());
}

TEST_F(SandboxServerTest, AdminPagesWithoutLoginShowTheLoginPage) {
    RawClient other(m_server.port());
    // A cookie for the GBK site is not a session for the UTF-8 site. Every admin page answers it
    // with the login page and status 200 instead of a redirect.
    LogIn(other, kGbkSite);  // a session of another site opens nothing here
    for (const char* page : {"/", "/index.php", "/write_log.php", "/sort.php", "/admin_log.php",
                             "/save_log.php?action=add"}) {
        SCOPED_TRACE(page);
        RawResponse answer = other.Send("GET", Admin(kUtf8Site) + page);
        EXPECT_EQ(answer.status, 200);
        EXPECT_NE(answer.body.find("<title>登录</title>"), std::string::npos);
    }
    RawResponse post = other.Send("POST", Admin(kUtf8Site) + "/save_log.php?action=add",
                                  PublishBody(kUtf8Site, "x", "whatever"));
    EXPECT_NE(post.body.find("<title>登录</title>"), std::string::npos);
    // The unauthenticated POST stores nothing and counts as one rejected publish.
    EXPECT_TRUE(m_server.Posts(kUtf8Site).empty());
    EXPECT_EQ(m_server.Counters(kUtf8Site).rejectedPublishes, 1);

    // An expired session behaves the same.
    RawClient client(m_server.port());
    LogIn(client, kUtf8Site);
    // ExpireSessions invalidates the sessions the client's cookies point at, so the next admin
    // request falls back to the login page.
    m_server.ExpireSessions(kUtf8Site);
    EXPECT_NE(client.Send("GET", Admin(kUtf8Site) + "/write_log.php").body.find("<title>登录"),
              std::string::npos);
}

TEST_F(SandboxServerTest, CharsetShowsInHeaderMetaAndBytes) {
    RawClient utf8(m_server.port());
    LogIn(utf8, kUtf8Site);
    RawResponse page = utf8.Send("GET", Admin(kUtf8Site) + "/write_log.php");
    // The UTF-8 site labels its charset "UTF-8" and the GBK site labels it "gbk", both in the
    // header and in the page's meta tag.
    EXPECT_EQ(page.Header("content-type"), "text/html; charset=UTF-8");
    EXPECT_NE(page.body.find("content=\"text/html; charset=UTF-8\""), std::string::npos);

    RawClient gbk(m_server.port());
    LogIn(gbk, kGbkSite);
    page = gbk.Send("GET", Admin(kGbkSite) + "/write_log.php");
    EXPECT_EQ(page.Header("content-type"), "text/html; charset=gbk");
    EXPECT_NE(page.body.find("charset=gbk"), std::string::npos);
    EXPECT_NE(page.body.find(Gbk("<title>管理中心 - 中文博客</title>")), std::string::npos);
    EXPECT_NE(page.body.find(Gbk("<option value=\"5\">新闻</option>")), std::string::npos);
    // The raw UTF-8 bytes of "中文" must not appear in the GBK page.
    EXPECT_EQ(page.body.find("中文"), std::string::npos);  // no UTF-8 bytes leak
}

TEST_F(SandboxServerTest, WritePageListsCategoriesAndToken) {
    RawClient client(m_server.port());
    std::string token = LogIn(client, kUtf8Site);
    std::string page = client.Send("GET", Admin(kUtf8Site) + "/write_log.php").body;
    EXPECT_NE(page.find("name=\"token\" id=\"token\" value=\"" + token + "\""), std::string::npos);
    // The select is cut out so the check covers the options only. The default option has value -1,
    // the child category is indented with three "&nbsp;", '&' is escaped as "&amp;", and each
    // option ends in a newline.
    std::string select = page.substr(page.find("<select name=\"sort\" id=\"sort\""));
    select = select.substr(0, select.find("</select>"));
    EXPECT_NE(select.find("<option value=\"-1\">选择分类...</option>\n"
                          "<option value=\"1\">技术</option>\n"
                          "<option value=\"2\">&nbsp; &nbsp; &nbsp; PHP笔记</option>\n"
                          "<option value=\"3\">A&amp;B</option>\n"),
              std::string::npos)
        << select;
}

TEST_F(SandboxServerTest, PublishStoresDecodedFieldsInBothCharsets) {
    // The same publish runs on both sites, so decoding must give identical UTF-8 fields whatever
    // charset was on the wire.
    for (std::size_t site : {kUtf8Site, kGbkSite}) {
        SCOPED_TRACE(site);
        RawClient client(m_server.port());
        std::string token = LogIn(client, site);
        // A tag sent unencoded in the site's bytes, as the old client did, arrives too.
        std::string tagRaw = site == kGbkSite ? Gbk("中文,C%26C") : "中文,C%26C";
        std::string body =
            PublishBody(site, "中 a&b=c", token, "2024-05-06 07:08:09", "<p>正文 100%</p>", tagRaw);
        // Exactly one redirect must follow the save before the success page appears.
        int hops = 0;
        RawResponse answer =
            client.Follow("POST", Admin(site) + "/save_log.php?action=add", body, &hops);
        EXPECT_EQ(hops, 1);
        std::string success = "<span class=\"actived\">发布成功</span>";
        EXPECT_NE(answer.body.find(site == kGbkSite ? Gbk(success) : success), std::string::npos);
        auto posts = m_server.Posts(site);
        ASSERT_EQ(posts.size(), 1u);
        const sandbox::SandboxPost& post = posts[0];
        EXPECT_EQ(post.title, "中 a&b=c");
        EXPECT_EQ(post.content, "<p>正文 100%</p>");
        EXPECT_EQ(post.tag, "中文,C&C");
        EXPECT_EQ(post.tags, (std::vector<std::string>{"中文", "C&C"}));
        EXPECT_EQ(post.excerpt, "摘要");
        EXPECT_EQ(post.alias, "my-alias");
        EXPECT_EQ(post.sort, "2");
        EXPECT_EQ(post.postdate, "2024-05-06 07:08:09");
        EXPECT_EQ(post.top, "y");
        EXPECT_EQ(post.sortop, "n");
        EXPECT_EQ(post.allowRemark, "y");
        EXPECT_EQ(post.token, token);
        EXPECT_EQ(post.author, "1");
        EXPECT_EQ(post.asLogid, "-1");
        // rawBody holds the bytes as sent, and fields keeps all thirteen name/value pairs in the
        // order sent, from title to author.
        EXPECT_EQ(post.rawBody, body);
        ASSERT_EQ(post.fields.size(), 13u);
        EXPECT_EQ(post.fields[0].first, "title");
        EXPECT_EQ(post.fields[12].first, "author");
    }
    // 中 is %D6%D0 on the GBK site and %E4%B8%AD on the UTF-8 site.
    EXPECT_EQ(m_server.Posts(kGbkSite)[0].rawBody.rfind("title=%D6%D0%20", 0), 0u);
    EXPECT_EQ(m_server.Posts(kUtf8Site)[0].rawBody.rfind("title=%E4%B8%AD%20", 0), 0u);
}

TEST_F(SandboxServerTest, PublishChecksToken) {
    RawClient client(m_server.port());
    std::string token = LogIn(client, kUtf8Site);
    // An empty token, a short token and the real token with an extra character are all rejected
    // with the 200 prompt page, and the three count as rejected publishes.
    for (std::string bad : {std::string(), std::string("0123"), token + "x"}) {
        RawResponse answer = client.Send("POST", Admin(kUtf8Site) + "/save_log.php?action=add",
                                         PublishBody(kUtf8Site, "标题", bad));
        EXPECT_EQ(answer.status, 200);
        EXPECT_NE(answer.body.find("<title>提示信息</title>"), std::string::npos);
        EXPECT_NE(answer.body.find("权限不足，token error"), std::string::npos);
    }
    EXPECT_TRUE(m_server.Posts(kUtf8Site).empty());
    EXPECT_EQ(m_server.Counters(kUtf8Site).rejectedPublishes, 3);
    // The token of another session of the same site is no good either.
    RawClient other(m_server.port());
    std::string otherToken = LogIn(other, kUtf8Site);
    EXPECT_NE(client
                  .Send("POST", Admin(kUtf8Site) + "/save_log.php?action=add",
                        PublishBody(kUtf8Site, "标题", otherToken))
                  .body.find("token error"),
              std::string::npos);
    // emlog 5.x compares the token with its token cookie: the right token without the
    // cookie fails, and with it the save goes through.
    std::map<std::string, std::string>& cookies = client.Cookies();
    std::string tokenCookie;
    // erase returns the next iterator, which keeps the loop valid while it removes every
    // EM_TOKENCOOKIE_ entry and keeps its name=value.
    for (auto it = cookies.begin(); it != cookies.end();) {
        if (it->first.starts_with("EM_TOKENCOOKIE_")) {
            tokenCookie = it->first + "=" + it->second;
            it = cookies.erase(it);
        } else {
            ++it;
        }
    }
    ASSERT_FALSE(tokenCookie.empty());
    const std::string save = Admin(kUtf8Site) + "/save_log.php?action=add";
    EXPECT_NE(
        client.Send("POST", save, PublishBody(kUtf8Site, "标题", token)).body.find("token error"),
        std::string::npos);
    // The cookie is put back by splitting at the first '=', and the same token then saves with a
    // 302.
    cookies[tokenCookie.substr(0, tokenCookie.find('='))] =
        tokenCookie.substr(tokenCookie.find('=') + 1);
    EXPECT_EQ(client.Send("POST", save, PublishBody(kUtf8Site, "标题", token)).status, 302);
    EXPECT_EQ(m_server.Posts(kUtf8Site).size(), 1u);
}

TEST_F(SandboxServerTest, SameTitleAndDateMakeOneArticle) {
    RawClient client(m_server.port());
    // Keep-alive makes every request and redirect use one connection, which the request count at
    // the end depends on.
    client.SetKeepAlive(true);
    std::string token = LogIn(client, kUtf8Site);
    std::string save = Admin(kUtf8Site) + "/save_log.php?action=add";
    // A repeated title and date make a second submission of the first article. A date one second
    // later makes a new article.
    for (const char* date : {"2024-05-06 07:08:09", "2024-05-06 07:08:09", "2024-05-06 07:08:10"}) {
        RawResponse answer =
            client.Follow("POST", save, PublishBody(kUtf8Site, "同名", token, date));
        EXPECT_NE(answer.body.find(">发布成功</span>"), std::string::npos);
    }
    client.Follow("POST", save, PublishBody(kUtf8Site, "别名", token));  // same alias, new title
    auto posts = m_server.Posts(kUtf8Site);
    ASSERT_EQ(posts.size(), 3u);
    // The first article has two submissions. Each new article with the same alias gets "-2", "-3"
    // and so on in storedAlias, while publishes counts all four submissions.
    EXPECT_EQ(posts[0].submissions, 2);
    EXPECT_EQ(posts[1].submissions, 1);
    EXPECT_EQ(posts[0].storedAlias, "my-alias");
    EXPECT_EQ(posts[1].storedAlias, "my-alias-2");
    EXPECT_EQ(posts[2].storedAlias, "my-alias-3");
    EXPECT_EQ(m_server.Counters(kUtf8Site).publishes, 4);
    // There is one login POST plus its redirect, and each of the four publishes is a POST plus its
    // redirect.
    EXPECT_EQ(client.Requests(), 2 + 4 * 2);  // logins and publishes, each with its redirect
}

TEST_F(SandboxServerTest, SortPageMarkupAndCategoryChanges) {
    RawClient client(m_server.port());
    std::string token = LogIn(client, kUtf8Site);
    std::string sort = Admin(kUtf8Site) + "/sort.php";
    std::string page = client.Send("GET", sort).body;
    EXPECT_NE(page.find("class=\"item_list\""), std::string::npos);
    // A top-level category puts its link on lines of its own, while a child gets "---- " before
    // the link on one line.
    EXPECT_NE(page.find("<td class=\"sortname\">\n<a href=\"sort.php?action=mod_sort&sid=1\">技术"
                        "</a>\n</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<td class=\"sortname\">---- <a href=\"sort.php?action=mod_sort&sid=2\">"
                        "PHP笔记</a></td>"),
              std::string::npos);
    EXPECT_NE(page.find("name=\"template\" id=\"template\" value=\"log_list\" />"),
              std::string::npos);
    EXPECT_LT(page.find("<tbody>"), page.find("sortname"));

    // "log%5Flist" decodes to log_list, because '_' is encoded the same way Enc encodes it.
    auto add = [&](std::string_view name, std::string_view alias, int pid) {
        return client
            .Follow("POST", sort + "?action=add",
                    "taxis=&sortname=" + Enc(name) + "&alias=" + Enc(alias) +
                        "&pid=" + std::to_string(pid) + "&template=log%5Flist" +
                        "&description=&token=" + token)
            .body;
    };
    // Results in order: a new alias succeeds, a repeated alias fails, an empty name fails, an
    // all-digit alias fails, and an empty alias succeeds even though category 3 also has an empty
    // alias.
    EXPECT_NE(add("体育", "tiyu", 1).find("<span class=\"actived\">添加分类成功</span>"),
              std::string::npos);
    EXPECT_NE(add("体育2", "tiyu", 0).find("<span class=\"error\">别名不能重复</span>"),
              std::string::npos);
    EXPECT_NE(add("", "x", 0).find("分类名称不能为空"), std::string::npos);
    EXPECT_NE(add("数字", "123", 0).find("别名不能为纯数字"), std::string::npos);
    EXPECT_NE(add("空别名", "", 0).find("添加分类成功"), std::string::npos);
    auto categories = m_server.Categories(kUtf8Site);
    // Three configured categories plus two added ones make five. The new category "体育" gets id 4
    // under parent 1 and shows with the child prefix.
    ASSERT_EQ(categories.size(), 5u);
    EXPECT_EQ(categories[3].name, "体育");
    EXPECT_EQ(categories[3].id, 4);
    EXPECT_EQ(categories[3].parent, 1);
    page = client.Send("GET", sort).body;
    EXPECT_NE(page.find("---- <a href=\"sort.php?action=mod_sort&sid=4\">体育</a>"),
              std::string::npos);

    // Deleting a parent lifts its children to the top; a wrong token changes nothing.
    EXPECT_NE(client.Follow("GET", sort + "?action=del&sid=1&token=bad").body.find("token error"),
              std::string::npos);
    // A successful delete answers 302 to "./sort.php?active_del=1". Deleting the same id again
    // still ends on the success message.
    RawResponse deleted = client.Send("GET", sort + "?action=del&sid=1&token=" + token);
    EXPECT_EQ(deleted.status, 302);
    EXPECT_EQ(deleted.Header("location"), "./sort.php?active_del=1");
    page = client.Follow("GET", sort + "?action=del&sid=1&token=" + token).body;
    EXPECT_NE(page.find("<span class=\"actived\">删除分类成功</span>"), std::string::npos);
    // Category 2's parent is gone, so it now shows in top-level markup.
    EXPECT_NE(page.find("<td class=\"sortname\">\n<a href=\"sort.php?action=mod_sort&sid=2\">"),
              std::string::npos);
    EXPECT_EQ(m_server.Categories(kUtf8Site).size(), 4u);
}

TEST_F(SandboxServerTest, ArticleDeletion) {
    RawClient client(m_server.port());
    std::string token = LogIn(client, kUtf8Site);
    client.Follow("POST", Admin(kUtf8Site) + "/save_log.php?action=add",
                  PublishBody(kUtf8Site, "要删除的", token));
    ASSERT_EQ(m_server.Posts(kUtf8Site).size(), 1u);
    std::string url = Admin(kUtf8Site) + "/admin_log.php?action=operate_log";
    // "blog%5B%5D" is "blog[]" encoded, and the form sends the article ids under that name.
    auto remove = [&](int id, const std::string& withToken) {
        return client.Send("POST", url,
                           "pid=&blog%5B%5D=" + std::to_string(id) + "&token=" + withToken +
                               "&operate=del&top=&sort=0");
    };
    EXPECT_NE(remove(1, "bad").body.find("token error"), std::string::npos);
    RawResponse answer = remove(1, token);
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.Header("location"), "./admin_log.php?active_del=1");
    // Resolve turns the relative Location into a path against the request URL.
    EXPECT_NE(client.Send("GET", RawClient::Resolve(url, answer.Header("location")))
                  .body.find("<span class=\"actived\">删除成功</span>"),
              std::string::npos);
    EXPECT_TRUE(m_server.Posts(kUtf8Site).empty());
    // An id that is not there: no success message.
    RawResponse missing = remove(1, token);
    EXPECT_EQ(missing.status, 200);
    EXPECT_EQ(missing.body.find("删除成功"), std::string::npos);
    EXPECT_NE(missing.body.find("<title>提示信息</title>"), std::string::npos);
    EXPECT_NE(missing.body.find("权限不足！"), std::string::npos);
}

TEST_F(SandboxServerTest, CategoryAddIgnoresTheTokenAndDeleteOfAnyIdSucceeds) {
    RawClient client(m_server.port());
    std::string token = LogIn(client, kUtf8Site);
    std::string sort = Admin(kUtf8Site) + "/sort.php";
    // emlog 5.3.1 checks the token on deletion only.
    RawResponse added = client.Send("POST", sort + "?action=add",
                                    "taxis=&sortname=" + Enc("新闻") +
                                        "&alias=&pid=0&template=log_list&description=&token=bad");
    EXPECT_EQ(added.status, 302);
    EXPECT_EQ(added.Header("location"), "./sort.php?active_add=1");
    EXPECT_EQ(m_server.Categories(kUtf8Site).size(), 4u);
    // Deleting id 999, which does not exist, reports success. A bad token on delete gives the
    // prompt page, and the count stays at four.
    const std::string page = client.Follow("GET", sort + "?action=del&sid=999&token=" + token).body;
    EXPECT_NE(page.find("<span class=\"actived\">删除分类成功</span>"), std::string::npos);
    EXPECT_NE(client.Follow("GET", sort + "?action=del&sid=3&token=bad")
                  .body.find("<title>提示信息</title>"),
              std::string::npos);
    EXPECT_EQ(m_server.Categories(kUtf8Site).size(), 4u);
}

TEST_F(SandboxServerTest, ErrorFaults) {
    RawClient client(m_server.port());
    // Each SetFaults call replaces the site's earlier faults. After the redirect loop is set, the
    // 500 no longer applies.
    Faults status;
    status.httpStatus = 500;
    m_server.SetFaults(kUtf8Site, status);
    RawResponse answer = client.Send("GET", Admin(kUtf8Site) + "/index.php");
    EXPECT_EQ(answer.status, 500);
    EXPECT_TRUE(answer.complete);

    Faults loop;
    loop.redirectLoop = true;
    m_server.SetFaults(kUtf8Site, loop);
    // The loop fault redirects to the very path and query that was requested.
    answer = client.Send("GET", Admin(kUtf8Site) + "/write_log.php?x=1");
    EXPECT_EQ(answer.status, 302);
    EXPECT_EQ(answer.Header("location"), Admin(kUtf8Site) + "/write_log.php?x=1");

    Faults scheme;
    scheme.redirectLocation = "ftp://127.0.0.1/file";
    m_server.SetFaults(kUtf8Site, scheme);
    EXPECT_EQ(client.Send("GET", Admin(kUtf8Site) + "/").Header("location"),
              "ftp://127.0.0.1/file");

    Faults drop;
    drop.dropConnection = true;
    m_server.SetFaults(kUtf8Site, drop);
    answer = client.Send("GET", Admin(kUtf8Site) + "/");
    // A dropped connection returns no bytes at all. The garbage fault returns bytes that parse to
    // no status, which shows up as 0.
    EXPECT_TRUE(answer.bytes.empty());

    Faults garbage;
    garbage.garbage = true;
    m_server.SetFaults(kUtf8Site, garbage);
    answer = client.Send("GET", Admin(kUtf8Site) + "/");
    EXPECT_FALSE(answer.bytes.empty());
    EXPECT_EQ(answer.status, 0);

    // Other sites are not affected; clearing restores the site.
    EXPECT_EQ(client.Send("GET", Admin(kGbkSite) + "/").status, 200);
    m_server.ClearFaults(kUtf8Site);
    EXPECT_EQ(client.Send("GET", Admin(kUtf8Site) + "/").status, 200);
    // Each of the five faulty responses above counts once in faultsApplied, and the GBK site's
    // normal answer adds nothing.
    EXPECT_EQ(m_server.Counters(kUtf8Site).faultsApplied, 5);
}

TEST_F(SandboxServerTest, FaultsLimitedByPageAndCount) {
    RawClient client(m_server.port());
    std::string token = LogIn(client, kUtf8Site);
    Faults faults;
    // The fault applies only to save_log.php and only twice. The write page passes, two saves get
    // 503, and the third goes through normally.
    faults.page = "save_log.php";
    faults.count = 2;
    faults.httpStatus = 503;
    m_server.SetFaults(kUtf8Site, faults);
    std::string save = Admin(kUtf8Site) + "/save_log.php?action=add";
    EXPECT_EQ(client.Send("GET", Admin(kUtf8Site) + "/write_log.php").status, 200);
    EXPECT_EQ(client.Send("POST", save, PublishBody(kUtf8Site, "a", token)).status, 503);
    EXPECT_EQ(client.Send("POST", save, PublishBody(kUtf8Site, "a", token)).status, 503);
    EXPECT_EQ(client.Send("POST", save, PublishBody(kUtf8Site, "a", token)).status, 302);
    EXPECT_EQ(m_server.Posts(kUtf8Site).size(), 1u);  // the failed ones stored nothing
}

TEST_F(SandboxServerTest, MarkerAndTokenFaults) {
    RawClient client(m_server.port());
    std::string login = Admin(kUtf8Site) + "/index.php?action=login";
    std::string body = LoginBody(kUtf8Site, "admin", "p&ss=1 x");

    Faults missing;
    // With markers missing, the page after login has neither the admin title nor a token field.
    missing.markers = sandbox::MarkerFault::Missing;
    m_server.SetFaults(kUtf8Site, missing);
    std::string page = client.Follow("POST", login, body).body;
    EXPECT_EQ(page.find("<title>管理中心"), std::string::npos);
    EXPECT_EQ(page.find("name=\"token\""), std::string::npos);

    Faults upper;
    upper.markers = sandbox::MarkerFault::WrongCase;
    m_server.SetFaults(kUtf8Site, upper);
    page = client.Follow("POST", login, body).body;
    // WrongCase uppercases tags such as <TITLE> and </SPAN>. Publishing still works with the token
    // from LastToken.
    EXPECT_NE(page.find("<TITLE>管理中心"), std::string::npos);
    std::string token = m_server.LastToken(kUtf8Site);
    page = client
               .Follow("POST", Admin(kUtf8Site) + "/save_log.php?action=add",
                       PublishBody(kUtf8Site, "大写", token))
               .body;
    EXPECT_NE(page.find(">发布成功</SPAN>"), std::string::npos);
    EXPECT_EQ(page.find(">发布成功</span>"), std::string::npos);

    Faults noToken;
    // NotOnLoginPage keeps the token off the page shown after login, but the write page still has
    // it.
    noToken.token = sandbox::TokenFault::NotOnLoginPage;
    m_server.SetFaults(kUtf8Site, noToken);
    page = client.Follow("POST", login, body).body;
    EXPECT_NE(page.find("<title>管理中心"), std::string::npos);
    EXPECT_EQ(page.find("name=\"token\""), std::string::npos);
    token = m_server.LastToken(kUtf8Site);
    EXPECT_NE(client.Send("GET", Admin(kUtf8Site) + "/write_log.php").body.find(token),
              std::string::npos);

    Faults nowhere;
    // With Nowhere there is no token field at all, and a publish with an empty token succeeds.
    nowhere.token = sandbox::TokenFault::Nowhere;
    m_server.SetFaults(kUtf8Site, nowhere);
    EXPECT_EQ(client.Send("GET", Admin(kUtf8Site) + "/write_log.php").body.find("name=\"token\""),
              std::string::npos);
    page = client
               .Follow("POST", Admin(kUtf8Site) + "/save_log.php?action=add",
                       PublishBody(kUtf8Site, "无令牌", ""))
               .body;
    EXPECT_NE(page.find(">发布成功</span>"), std::string::npos);

    Faults wrongCharset;
    wrongCharset.wrongCharset = true;
    // The GBK site now labels its pages UTF-8.
    m_server.SetFaults(kGbkSite, wrongCharset);
    RawResponse answer = client.Send("GET", Admin(kGbkSite) + "/");
    EXPECT_EQ(answer.Header("content-type"), "text/html; charset=UTF-8");
    EXPECT_NE(answer.body.find("<title>登录</title>"), std::string::npos);
}

TEST_F(SandboxServerTest, StallAndHugeBodyFaults) {
    Faults stall;
    stall.stallMs = 300;
    m_server.SetFaults(kUtf8Site, stall);
    RawClient client(m_server.port());
    auto start = std::chrono::steady_clock::now();
    RawResponse answer = client.Send("GET", Admin(kUtf8Site) + "/");
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(answer.status, 200);
    // The bound is 290 ms instead of 300 to allow for timer granularity.
    EXPECT_GE(elapsed, std::chrono::milliseconds(290));

    // Half the body, then nothing until the stall ends.
    Faults mid;
    mid.stallMs = 2000;
    mid.stallPoint = sandbox::StallPoint::MidBody;
    m_server.SetFaults(kUtf8Site, mid);
    // The client built with 300 as its second argument stops reading before the 2000 ms stall
    // ends. It gets the status and part of the body, and the response is not complete.
    RawClient impatient(m_server.port(), 300);
    answer = impatient.Send("GET", Admin(kUtf8Site) + "/");
    EXPECT_EQ(answer.status, 200);
    EXPECT_FALSE(answer.complete);
    EXPECT_FALSE(answer.body.empty());

    Faults huge;
    // 100 << 20 is 104857600 bytes. The whole body arrives and still contains the login page.
    huge.hugeBodyBytes = 100ll << 20;
    m_server.SetFaults(kUtf8Site, huge);
    answer = client.Send("GET", Admin(kUtf8Site) + "/");
    EXPECT_TRUE(answer.complete);
    EXPECT_EQ(answer.body.size(), 100u << 20);
    EXPECT_NE(answer.body.find("<title>登录</title>"), std::string::npos);
}

TEST(SandboxServerStopTest, StopEndsStallsAndOpenConnections) {
    sandbox::ServerOptions options;
    options.sites.resize(1);
    SandboxServer server(options);
    ASSERT_TRUE(server.Start());
    Faults forever;
    // With kStallForever every request to the site hangs until Stop ends it.
    forever.stallMs = sandbox::kStallForever;
    server.SetFaults(0, forever);
    std::vector<std::thread> clients;
    std::atomic<int> ended{0};
    for (int i = 0; i < 4; ++i) {
        clients.emplace_back([&] {
            // 30000 is far beyond the 2-second bound checked on Stop, so the empty answers come
            // from the server stopping.
            RawClient client(server.port(), 30000);
            RawResponse answer = client.Send("GET", "/admin/");
            if (answer.bytes.empty()) ++ended;
        });
    }
    // An open connection with no request.
    sandbox::SocketHandle idle = ConnectLoopback(server.port(), 30000);
    // The pause gives the four clients time to connect and enter the stall before Stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto start = std::chrono::steady_clock::now();
    server.Stop();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    for (auto& t : clients) t.join();
    EXPECT_EQ(ended, 4);
    char byte;
    // ReceiveSome returning 0 shows the server closed the idle connection.
    EXPECT_EQ(sandbox::ReceiveSome(idle, &byte, 1), 0);
    sandbox::CloseSocket(idle);
}

TEST(SandboxServerLoadTest, ManyClientsPublishAtOnce) {
    sandbox::ServerOptions options;
    // Twenty sites alternate between UTF-8 (even) and GBK (odd), and all use the default login
    // admin/admin888.
    for (int i = 0; i < 20; ++i) {
        sandbox::SiteOptions site;
        site.prefix = "s" + std::to_string(i);
        site.charset = i % 2 ? SiteCharset::Gbk : SiteCharset::Utf8;
        options.sites.push_back(site);
    }
    SandboxServer server(options);
    ASSERT_TRUE(server.Start());
    constexpr int kPosts = 40;
    std::atomic<int> confirmed{0};
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < 20; ++i) {
        workers.emplace_back([&, i] {
            RawClient client(server.port());
            // Half the clients keep their connection alive and half reconnect for each request.
            client.SetKeepAlive(i % 2 == 0);
            std::string admin = "/s" + std::to_string(i) + "/admin";
            std::string page =
                client.Follow("POST", admin + "/index.php?action=login", "user=admin&pw=admin888")
                    .body;
            // 18 is the length of `id="token" value="`, and the token is taken as the next 32
            // characters.
            auto at = page.find("id=\"token\" value=\"") + 18;
            std::string token = page.substr(at, 32);
            std::string success = ">发布成功</span>";
            if (i % 2 == 1) success = Gbk(success);
            for (int n = 0; n < kPosts; ++n) {
                // Titles t0 to t39 differ, so no submission merges with another and each site ends
                // with exactly kPosts articles.
                std::string body = "title=t" + std::to_string(n) +
                                   "&content=c&postdate=2024-01-01" + "&token=" + token;
                if (client.Follow("POST", admin + "/save_log.php?action=add", body)
                        .body.find(success) != std::string::npos)
                    ++confirmed;
            }
        });
    }
    for (auto& t : workers) t.join();
    EXPECT_EQ(confirmed, 20 * kPosts);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(server.Posts(i).size(), static_cast<std::size_t>(kPosts));
        // Each site sees a login POST plus its redirect and each publish POST plus its redirect,
        // which gives 2 + 2 × 40 = 82 per site and 1640 in total.
        EXPECT_EQ(server.Counters(i).requests, 2 + 2 * kPosts);
    }
    EXPECT_EQ(server.TotalRequests(), 20 * (2 + 2 * kPosts));
}

TEST(SandboxServerPostsTest, PostsFileAndEndpointHoldJsonLines) {
    // The directory name includes the process id so concurrent test runs do not collide.
    auto dir = std::filesystem::temp_directory_path() /
               ("sandbox_posts_" + std::to_string(test_env::ProcessId()));
    std::filesystem::remove_all(dir);  // process ids come round again, under Wine often
    std::filesystem::create_directories(dir);
    sandbox::ServerOptions options;
    options.sites.resize(1);
    options.sites[0].prefix = "b";
    options.sites[0].charset = SiteCharset::Gbk;
    options.postsFile = (dir / "posts.jsonl").string();
    {
        SandboxServer server(options);
        ASSERT_TRUE(server.Start());
        RawClient client(server.port());
        // The login uses ASCII credentials, so no charset conversion is needed. The title is then
        // sent as GBK with embedded quotes, and the content contains "%0A".
        std::string page =
            client.Follow("POST", "/b/admin/index.php?action=login", "user=admin&pw=admin888").body;
        std::string token = page.substr(page.find("id=\"token\" value=\"") + 18, 32);
        client.Follow("POST", "/b/admin/save_log.php?action=add",
                      "title=" + Enc(Gbk("标题\"引号\"")) + "&content=a%0Ab&token=" + token);
        std::string listed = client.Send("GET", "/_sandbox/posts?site=0").body;
        // The endpoint returns the post in JSON with the title converted to UTF-8, the quotes
        // escaped as \" and the newline as \n. An unknown site index gives 404.
        EXPECT_NE(listed.find("\"title\":\"标题\\\"引号\\\"\""), std::string::npos) << listed;
        EXPECT_NE(listed.find("\"content\":\"a\\nb\""), std::string::npos);
        EXPECT_EQ(client.Send("GET", "/_sandbox/posts?site=7").status, 404);
        // Faults can be set from outside too.
        client.Send("GET", "/_sandbox/faults?site=0&status=502&count=1");
        EXPECT_EQ(client.Send("GET", "/b/admin/").status, 502);
        EXPECT_EQ(client.Send("GET", "/b/admin/").status, 200);
    }
    // The file is read after the server's scope has ended. It holds one line that starts with the
    // site's prefix, id 1 and the UTF-8 title.
    std::ifstream in(dir / "posts.jsonl");
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line.rfind("{\"site\":\"b\",\"id\":1,\"title\":\"标题", 0), 0u);
    EXPECT_FALSE(std::getline(in, line));
    in.close();  // Windows removes no file that is open
    std::filesystem::remove_all(dir);
}

// The fields are prefix|user|password|charset|blog name|admin folder|categories, with each
// category written as id:name:parent. The charset is read regardless of case.
TEST(SandboxConfigTest, SiteLines) {
    sandbox::SiteOptions site;
    std::string error;
    ASSERT_TRUE(
        sandbox::ParseSiteLine("blog1|admin|pw|GBK|博客|houtai|1:技术:0,2:PHP笔记:1", site, error));
    EXPECT_EQ(site.prefix, "blog1");
    EXPECT_EQ(site.charset, SiteCharset::Gbk);
    EXPECT_EQ(site.adminDir, "houtai");
    ASSERT_EQ(site.categories.size(), 2u);
    EXPECT_EQ(site.categories[1].name, "PHP笔记");
    EXPECT_EQ(site.categories[1].parent, 1);
    // The same SiteOptions is reused, yet adminDir returns to "admin" when the folder field is
    // left out, so parsing resets the earlier value. An empty prefix means a root site.
    ASSERT_TRUE(sandbox::ParseSiteLine("|u|p|utf-8|root blog", site, error));
    EXPECT_EQ(site.prefix, "");
    EXPECT_EQ(site.adminDir, "admin");
    // These are rejected: too few fields, an unknown charset, a category whose id and parent are
    // not numbers, and a category without its three parts.
    for (const char* bad :
         {"a|b|c|utf-8", "a|b|c|latin1|d", "a|b|c|gbk|d|e|x:y", "a|b|c|gbk|d|e|1"})
        EXPECT_FALSE(sandbox::ParseSiteLine(bad, site, error)) << bad;
}

TEST(SandboxProgramTest, ServesConfiguredSitesUntilTerminated) {
#ifdef _WIN32
    GTEST_SKIP() << "the sandbox program stops on SIGTERM; Windows has no such signal";
#else
    auto dir =
        std::filesystem::temp_directory_path() / ("sandbox_program_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    {
        std::ofstream config(dir / "sites.txt");
        // A line starting with '#' is skipped. The second site has an empty prefix, so it sits at
        // the root with admin folder "houtai".
        config << "# test sites\nblogA|ua|pa|utf-8|A 博客\n|ur|pr|gbk|Root|houtai\n";
    }
    std::string command = std::string(QINGLUAN_BINARY_DIR) + "/sandbox/qingluan-sandbox --config " +
                          (dir / "sites.txt").string() + " --posts-file " +
                          (dir / "posts.jsonl").string();
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    pid_t child = ::fork();
    // The child sends stdout into the pipe. "exec" replaces the shell so that SIGTERM reaches the
    // program itself, and _exit(127) runs only if execl fails.
    if (child == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        ::execl("/bin/sh", "sh", "-c", ("exec " + command).c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[1]);
    std::string firstLine;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n') firstLine += c;
    ASSERT_EQ(firstLine.rfind("listening on 127.0.0.1:", 0), 0u) << firstLine;
    std::uint16_t port = static_cast<std::uint16_t>(std::stoi(firstLine.substr(23)));
    RawClient client(port);
    EXPECT_EQ(client.Send("POST", "/blogA/admin/index.php?action=login", "user=ua&pw=pa").status,
              302);
    EXPECT_NE(client.Send("GET", "/houtai/").body.find(Gbk("<title>登录</title>")),
              std::string::npos);
    ::kill(child, SIGTERM);
    int status = 0;
    ::waitpid(child, &status, 0);
    // SIGTERM must end the program with a normal exit and status 0, not with death by the signal.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(out[0]);
    std::filesystem::remove_all(dir);
#endif
}

}  // namespace
