/*
 * Builds the HTML of the emlog pro admin pages as plain strings, each a fixed template with the
 * context's values filled in. Every admin page passes its content through AdminFrame, which adds
 * the shared head, the sidebar and the one-shot notice; the sign-in and message pages call Head
 * directly. ProPageContext::release chooses between markup variants, so a client can be tested
 * against each modelled release. Blog names, titles, category names, aliases, dates and the token
 * pass through HtmlEscape, while notice texts and messages are put in as given.
 */
#include "pro_pages.h"

#include "emlog_pages.h"

namespace sandbox {
namespace {

// Opens every page with the doctype, UTF-8 charset, viewport, stylesheet and jQuery links, and
// leaves the body to the caller. The title is inserted as given, so callers escape whatever part
// of it comes from the site.
std::string Head(std::string_view title) {
    std::string html =
        "<!doctype html>\n<html lang=\"zh-cn\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
    html += title;
    html +=
        "</title>\n<link rel=\"stylesheet\" href=\"./views/css/sb-admin-2.min.css\">\n"
        "<script src=\"./views/js/jquery.min.js\"></script>\n</head>\n";
    return html;
}

// Empty text means no notice, so the page gets no alert div at all. The success flag picks
// alert-success or alert-danger, which is how a client tells a good outcome from a refusal.
std::string Notice(const ProNotice& notice) {
    if (notice.text.empty()) return {};
    return std::string("<div class=\"alert ") +
           (notice.success ? "alert-success" : "alert-danger") + "\">" + notice.text + "</div>\n";
}

// With an empty token the input is left out. ProSite passes the token only to the article list and
// the category page, whose forms post back with it.
std::string TokenInput(const ProPageContext& page) {
    if (page.token.empty()) return {};
    return "<input name=\"token\" id=\"token\" value=\"" + HtmlEscape(page.token) +
           "\" type=\"hidden\" />\n";
}

// Writer is tested before english, so a writer always gets the personal-centre title whatever the
// language. Writers also get no category link. The notice sits right before the content, inside
// the container.
std::string AdminFrame(const ProPageContext& page, std::string_view content) {
    const char* title = page.writer ? "个人中心" : page.english ? "Admin Center" : "管理中心";
    std::string html = Head(title + std::string(" - ") + HtmlEscape(page.blogName));
    html +=
        "<body id=\"page-top\">\n<div id=\"wrapper\">\n<ul class=\"navbar-nav sidebar\">\n"
        "<li><a href=\"./\">控制台</a></li>\n<li><a href=\"article.php?action=write\">写文章</a>"
        "</li>\n<li><a href=\"article.php\">文章</a></li>\n";
    if (!page.writer) html += "<li><a href=\"sort.php\">分类</a></li>\n";
    html += "<li><a class=\"nav-link\" href=\"";
    // Up to 1.1 the admin still signs out through 5.x's index.php.
    html += page.release < 10200 ? "./?action=logout" : "account.php?action=logout";
    html +=
        "\" title=\"退出\">退出</a>"
        "</li>\n</ul>\n<div id=\"content-wrapper\">\n<div class=\"container-fluid\">\n";
    html += Notice(page.notice);
    html += content;
    html += "</div>\n</div>\n</div>\n</body>\n</html>\n";
    return html;
}

}  // namespace

// The form posts to dosignin with the login code in s, which Account checks before it serves or
// accepts the page. The captcha input is named login_code, the name SignIn reads, and is added
// only when captcha is set.
std::string ProSignInPage(const ProPageContext& page, bool captcha, std::string_view loginCode) {
    std::string html = Head("登录 - " + HtmlEscape(page.blogName));
    html +=
        "<body class=\"bg-gradient-primary\">\n<div class=\"container\">\n"
        "<form method=\"post\" class=\"user\" action=\"./account.php?action=dosignin&s=" +
        HtmlEscape(loginCode) + "\">\n";
    html += Notice(page.notice);
    html +=
        "<div class=\"form-group\"><input type=\"text\" class=\"form-control\" id=\"user\" "
        "name=\"user\" placeholder=\"邮箱/用户名\" required autofocus></div>\n"
        "<div class=\"form-group\"><input type=\"password\" class=\"form-control\" id=\"pw\" "
        "name=\"pw\" placeholder=\"密码\" required></div>\n";
    if (captcha) {
        html +=
            "<div class=\"form-group\"><input type=\"text\" name=\"login_code\" "
            "class=\"form-control\" id=\"login_code\" placeholder=\"验证码\" required>"
            "<img src=\"../include/lib/checkcode.php\" id=\"checkcode\"></div>\n";
    }
    html +=
        "<div class=\"form-group\"><input type=\"checkbox\" name=\"persist\" value=\"1\" "
        "id=\"persist\"> 记住我</div>\n<button class=\"btn btn-primary\" type=\"submit\">登录"
        "</button>\n</form>\n</div>\n</body>\n</html>\n";
    return html;
}

// Splits the five-digit release into dotted parts: 20627 gives 2 (20627/10000), 6 (20627/100%100)
// and 27 (20627%100), so "2.6.27". Below 10100 a leading "v" is added.
static std::string ReleaseName(std::int32_t release) {
    // Pro 1.0.1 names itself "pro v1.0.1".
    std::string name = release < 10100 ? "v" : "";
    name += std::to_string(release / 10000) + "." + std::to_string(release / 100 % 100) + "." +
            std::to_string(release % 100);
    return name;
}

// Only the badge wording depends on the release: below 20500 it reads "pro <name> 已注册", from 20500
// "Emlog Pro <name>". With the default release 20627 the admin sees "Emlog Pro 2.6.27".
std::string ProDashboardPage(const ProPageContext& page) {
    std::string content = "<h1 class=\"h4\">控制台</h1>\n<div class=\"card\">站点信息";
    // Only the admin's dashboard names the release; a writer's user centre does not.
    if (!page.writer) {
        content += page.release < 20500 ? "<span class=\"badge badge-success\">pro " +
                                              ReleaseName(page.release) + " 已注册</span>"
                                        : "<span class=\"badge badge-success\">Emlog Pro " +
                                              ReleaseName(page.release) + "</span>";
    }
    content += "</div>\n";
    return AdminFrame(page, content);
}

// Lists at most 15 posts of one kind, shown in reverse storage order, so the most recently stored
// come first. Each row's checkbox value and edit link carry the post id, which OperateArticles and
// the edit action read back.
std::string ProArticlePage(const ProPageContext& page, const std::vector<SandboxPost>& posts,
                           bool drafts) {
    std::string content =
        drafts ? "<h1 class=\"h4\">草稿箱</h1>\n" : "<h1 class=\"h4\">文章</h1>\n";
    content +=
        "<form action=\"article.php?action=operate_log\" method=\"post\" name=\"form_log\" "
        "id=\"form_log\">\n<table class=\"table table-striped table-hover\">\n<tbody>\n";
    std::size_t shown = 0;  // newest first, one page
    for (auto it = posts.rbegin(); it != posts.rend() && shown < 15; ++it) {
        // A post of the other kind is skipped before counting, so it never uses up one of the 15
        // places.
        if (it->draft != drafts) continue;
        ++shown;
        const std::string gid = std::to_string(it->id);
        content += "<tr>\n<td><input type=\"checkbox\" name=\"blog[]\" value=\"" + gid +
                   "\" class=\"ids\" /></td>\n<td><a href=\"article.php?action=edit&gid=" + gid +
                   "\">" + HtmlEscape(it->title) + "</a>" +
                   (it->pending ? std::string("\n<span class=\"badge small badge-secondary\">") +
                                      (page.english ? "Pending Review" : "待审核") + "</span>"
                                : std::string()) +
                   "</td>\n<td>" + HtmlEscape(it->postdate) + "</td>\n</tr>\n";
    }
    content += "</tbody>\n</table>\n";
    // OperateArticles reads this value back to redirect to the same list after an operation.
    content += "<input name=\"draft\" value=\"" + std::string(drafts ? "1" : "0") +
               "\" type=\"hidden\" />\n";
    content += TokenInput(page);
    // operate starts empty. OperateArticles deletes only when it arrives as "del" and otherwise
    // just redirects.
    content += "<input name=\"operate\" id=\"operate\" value=\"\" type=\"hidden\" />\n</form>\n";
    return AdminFrame(page, content);
}

// as_logid carries the post id, so SaveArticle updates the stored article rather than adding one.
// ishide is "y" for a draft, and SaveArticle keeps a "y" as a draft unless a publish button or
// pubdf is sent.
std::string ProEditPage(const ProPageContext& page, const SandboxPost& post) {
    std::string content = "<h1 class=\"h4\">";
    content += post.draft ? "编辑草稿" : "编辑文章";
    content +=
        "</h1>\n<form action=\"article_save.php\" method=\"post\" id=\"addlog\" "
        "name=\"addlog\">\n<input type=\"text\" name=\"title\" id=\"title\" value=\"" +
        HtmlEscape(post.title) +
        "\" class=\"form-control\" />\n<input type=\"hidden\" name=\"ishide\" "
        "id=\"ishide\" value=\"" +
        (post.draft ? "y" : "n") +
        "\" />\n<input type=\"hidden\" name=\"as_logid\" id=\"as_logid\" value=\"" +
        std::to_string(post.id) + "\">\n</form>\n";
    return AdminFrame(page, content);
}

// Categories appear in the order OrderedCategories gives, with children indented. The option -1
// stands for no category.
std::string ProWritePage(const ProPageContext& page,
                         const std::vector<SandboxCategory>& categories) {
    std::string content = "<h1 class=\"h4\">写文章</h1>\n<form action=\"";
    content += page.release < 20300 ? "article_save.php?action=add" : "article_save.php";
    content +=
        "\" method=\"post\" id=\"addlog\" name=\"addlog\">\n<input type=\"text\" name=\"title\" "
        "id=\"title\" />\n<textarea id=\"logcontent\" name=\"logcontent\"></textarea>\n"
        "<textarea id=\"logexcerpt\" name=\"logexcerpt\"></textarea>\n<select name=\"sort\" "
        "id=\"sort\">\n<option value=\"-1\">选择分类...</option>\n";
    for (const CategoryRow& row : OrderedCategories(categories)) {
        content += "<option value=\"" + std::to_string(row.category->id) + "\">" +
                   (row.child ? "&nbsp; &nbsp; &nbsp; " : "") + HtmlEscape(row.category->name) +
                   "</option>\n";
    }
    // as_logid -1 reads as -1 through IntVal, which is not above 0, so SaveArticle stores a new
    // article.
    content +=
        "</select>\n<input name=\"tag\" id=\"tag\" />\n<input name=\"postdate\" id=\"postdate\" "
        "/>\n<input name=\"alias\" id=\"alias\" />\n<input type=\"hidden\" name=\"ishide\" "
        "id=\"ishide\" value=\"\" />\n<input type=\"hidden\" name=\"as_logid\" value=\"-1\" />\n"
        "<input type=\"hidden\" name=\"gid\" value=\"-1\" />\n";
    // pro 2.0 writes the author unquoted against the tag's end, as its template does.
    content += page.release < 20100
                   ? "<input type=\"hidden\" name=\"author\" id=\"author\" value=" +
                         std::to_string(page.userId) + "/>\n"
                   : "<input type=\"hidden\" name=\"author\" id=\"author\" value=\"" +
                         std::to_string(page.userId) + "\"/>\n";
    // 2.0's button for a new article has no name; 2.1 on name it pubPost.
    content += page.release < 20100
                   ? "<input type=\"submit\" value=\"发布文章\" class=\"btn btn-success\" />\n"
                   : "<input type=\"submit\" name=\"pubPost\" id=\"pubPost\" value=\"立即发布\" "
                     "class=\"btn btn-success\" />\n";
    // This button has no name, so it sends neither pubPost nor pubdf. SaveArticle then decides
    // from ishide and the release alone.
    content +=
        "<input type=\"submit\" value=\"保存并返回\" class=\"btn btn-success\" />\n</form>\n";
    return AdminFrame(page, content);
}

// Each row takes one of three markups: below 20300 a mod_sort link; below 20617 a modal link with
// a hidden sort_id input; from 20617 a tree-parent or tree-child row. Each row's delete link
// carries the id and the token that DeleteSort checks.
std::string ProSortPage(const ProPageContext& page,
                        const std::vector<SandboxCategory>& categories) {
    std::string content =
        "<h1 class=\"h4\">分类</h1>\n<form method=\"post\" id=\"sort_form\" "
        "action=\"sort.php?action=taxis\">\n<table class=\"table table-bordered\" "
        "id=\"dataTable\">\n"
        "<thead><tr><th>名称</th><th>描述</th><th>别名</th><th>操作</th></tr></thead>\n<tbody>\n";
    for (const CategoryRow& row : OrderedCategories(categories)) {
        const SandboxCategory& c = *row.category;
        const std::string sid = std::to_string(c.id);
        // pid follows row.child, not c.parent: a row not marked as a child reports 0.
        const std::string pid = std::to_string(row.child ? c.parent : 0);
        const std::string name = HtmlEscape(c.name);
        if (page.release < 20300) {
            content += "<tr>\n<td class=\"sortname\">" + std::string(row.child ? "---- " : "\n") +
                       "<a href=\"sort.php?action=mod_sort&sid=" + sid + "\">" + name +
                       "</a>\n</td>\n";
        } else if (page.release < 20617) {
            content +=
                "<tr>\n<td class=\"sortname\">\n<input type=\"hidden\" value=\"" + sid +
                "\" class=\"sort_id\"/>\n" + std::string(row.child ? "---- " : "") +
                "<a href=\"#\" data-toggle=\"modal\" data-target=\"#sortModal\" data-sid=\"" + sid +
                "\" data-sortname=\"" + name + "\" data-pid=\"" + pid + "\">" + name +
                "</a>\n</td>\n";
        } else {
            content += row.child ? "<tr class=\"tree-child\" data-pid=\"" + pid + "\">\n"
                                 : "<tr class=\"tree-parent\" data-id=\"" + sid + "\">\n";
            // The template puts a top-level name on its own line, indented; children not.
            const std::string indent = row.child ? "" : "\n" + std::string(40, ' ');
            content +=
                "<td class=\"tree-name\"><a href=\"#\" class=\"em-modal\" data-toggle=\"modal\" "
                "data-target=\"#sortModal\" data-sid=\"" +
                sid + "\" data-sortname=\"" + name + "\" data-alias=\"" + HtmlEscape(c.alias) +
                "\" data-pid=\"" + pid + "\">" + indent + name +
                (row.child ? "" : "\n" + std::string(36, ' ')) + "</a></td>\n";
        }
        // Every release ends the row the same way: an empty description cell, the alias, and a
        // delete link whose em_confirm call carries the id and the escaped token.
        content += "<td></td>\n<td>" + HtmlEscape(c.alias) +
                   "</td>\n<td><a href=\"javascript: em_confirm(" + sid + ", 'sort', '" +
                   HtmlEscape(page.token) +
                   "');\" class=\"badge badge-danger\">删除</a></td>\n</tr>\n";
    }
    content += "</tbody>\n</table>\n</form>\n<form action=\"";
    // This matches the save action Sort accepts for the release: "add" below 20300 and "save" from
    // then on.
    content += page.release < 20300 ? "sort.php?action=add" : "sort.php?action=save";
    content +=
        "\" method=\"post\" "
        "id=\"sort_new\">\n<input name=\"sortname\" id=\"sortname\" />\n"
        "<input name=\"alias\" id=\"alias\" />\n<select name=\"pid\" id=\"pid\">"
        "<option value=\"0\">无</option>\n";
    // Only top-level categories are offered as parents. SaveSort likewise accepts a pid only when
    // that category has parent 0.
    for (const CategoryRow& row : OrderedCategories(categories)) {
        if (row.child) continue;
        content += "<option value=\"" + std::to_string(row.category->id) + "\">" +
                   HtmlEscape(row.category->name) + "</option>\n";
    }
    // The empty sid reads as 0 in SaveSort, which therefore stores a new category.
    content +=
        "</select>\n<input name=\"template\" id=\"template\" value=\"\" />\n"
        "<textarea name=\"description\"></textarea>\n<input type=\"hidden\" name=\"sid\" "
        "value=\"\" />\n";
    content += TokenInput(page);
    content += "<button type=\"submit\" class=\"btn btn-success\">保存</button>\n</form>\n";
    return AdminFrame(page, content);
}

// The message goes in unescaped. Every caller in ProSite passes a literal text.
std::string ProMessagePage(std::string_view message) {
    std::string html = Head("提示信息");
    html += "<body>\n<div class=\"container\">\n<div class=\"card\">\n<p>";
    html += message;
    html +=
        "</p>\n<p><a href=\"javascript:history.back(-1);\">&larr;返回</a></p>\n"
        "</div>\n</div>\n</body>\n</html>\n";
    return html;
}

}  // namespace sandbox
