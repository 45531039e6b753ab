/*
 * Builds the form bodies of the article list's delete operation and posts one of them, to the pro
 * page or the older admin page as client.IsPro says. On pro, success is judged only by where the
 * redirect ended. On the older admin, a notice text in the answer also counts as success.
 */
#include "emlog/article_delete.h"

#include "core/charset.h"
#include "core/gbk_text.h"
#include "emlog/admin_redirect.h"
#include "emlog/emlog_client.h"

std::string DeleteArticleBody(std::int64_t id, std::string_view token) {
    // "%5B%5D" is "[]" already encoded, so the id travels as one element of blog[].
    std::string body = "pid=&blog%5B%5D=" + std::to_string(id);
    body += "&token=";
    body += token;
    body += "&operate=del&top=&sort=0";
    return body;
}

std::string ProDeleteArticleBody(std::int64_t id, std::string_view token) {
    std::string body = "draft=0&blog%5B%5D=" + std::to_string(id);
    body += "&token=";
    body += token;
    body += "&operate=del&author=&sort=";
    return body;
}

bool DeleteArticle(SiteConfig& site, std::int64_t id) {
    // No ">" in front: emlog versions differ in what precedes the notice.
    static const std::string marker = charset::Utf8ToGbk("删除成功</span>");
    // Converted to GBK once, on first use, so they can be searched for in the answer text.
    static const std::string oldMarker = charset::Utf8ToGbk("删除日志成功</span>");  // 5.0
    const EmlogClient client(site);
    if (client.IsPro()) {
        const HttpResult answer =
            client.Http().Fetch(client.AdminUrl(pro_page::kOperateArticles),
                                ProDeleteArticleBody(id, site.token), FileEncoding::Utf8);
        // Up to 1.3 the list is named without draft=0.
        return EndedAtAdminPage(client, answer.finalUrl, "/article.php?draft=0") ||
               EndedAtAdminPage(client, answer.finalUrl, "/article.php?active_del=1");
    }
    // An id that does not exist gets a message page, which holds neither marker and does not
    // redirect to the list.
    const HttpResult answer = client.Http().Fetch(client.AdminUrl(admin_page::kOperateLog),
                                                  DeleteArticleBody(id, site.token));
    return gbk::FindNoCase(answer.text, marker) != std::string::npos ||
           gbk::FindNoCase(answer.text, oldMarker) != std::string::npos ||
           EndedAtAdminPage(client, answer.finalUrl, "/admin_log.php?active_del=1") ||
           EndedAtAdminPage(client, answer.finalUrl, "/admin_log.php?active_del=true");
}
