/*
 * Reads and changes categories on a logged-in emlog admin, passing pro sites to the pro functions.
 * ReadCategories fetches sort.php, turns its rows into a CategoryTree through AddItem, falls back
 * to the write page's select when that gives no item, and then restores the checks from `before`.
 * CreateCategory and DeleteCategory send the site's token and count as done when the answer holds
 * the GBK notice or ends at the sort.php redirect. The markers are built once and compared as GBK
 * bytes.
 */
#include "emlog/categories.h"

#include "article/html_entities.h"
#include "article/html_tag_finder.h"
#include "core/charset.h"
#include "core/gbk_text.h"
#include "core/number_text.h"
#include "emlog/admin_redirect.h"
#include "emlog/category_rows.h"
#include "emlog/emlog_client.h"
#include "emlog/form_url_encode.h"
#include "emlog/pro_categories.h"

namespace {

// Success notices, searched without regard to ASCII case.
const std::string& AddedMarker() {
    // Converted to GBK on first use only, since answers are searched as GBK bytes.
    static const std::string marker = charset::Utf8ToGbk(">添加分类成功</span>");
    return marker;
}

const std::string& DeletedMarker() {
    static const std::string marker = charset::Utf8ToGbk(">删除分类成功</span>");
    return marker;
}

// Any position counts, so the notice may sit anywhere in the page.
bool HasMarker(std::string_view answer, const std::string& marker) {
    return gbk::FindNoCase(answer, marker) != std::string_view::npos;
}

// Appends one category the way both pages list them: a child belongs to the last
// top-level item above it.
void AddItem(CategoryTree& tree, std::string name, std::int32_t id, bool child) {
    // Example: name "News" with id 3 gives text "News[3]" and value "3".
    CategoryItem item;
    item.text = std::move(name) + "[" + std::to_string(id) + "]";
    item.value = std::to_string(id);
    // A child that comes before any top-level item is put at the top level instead.
    item.level = child && !tree.items.empty() ? 1 : 0;
    tree.items.push_back(std::move(item));
}

}  // namespace

CategoryTree CategoriesFromSortPage(std::string_view page, bool* found) {
    CategoryRows read = CategoryRowsFromSortPage(page);
    // `found` is optional; callers that only need the tree pass null.
    if (found) *found = read.listFound;
    CategoryTree tree;
    // The link text as the page has it: emlog escapes "&" there, and the tree shows it so.
    for (CategoryRow& row : read.rows) AddItem(tree, std::move(row.name), row.id, row.child);
    tree.FixParents();
    return tree;
}

CategoryTree CategoriesFromWritePage(std::string_view page, bool* found) {
    const CategoryRows read = CategoryRowsFromWritePage(page);
    if (found) *found = read.listFound;
    CategoryTree tree;
    for (const CategoryRow& row : read.rows)
        AddItem(tree, TrimAllSpace(DecodeHtmlEntities(row.name)), row.id, row.child);
    tree.FixParents();
    return tree;
}

CategoryRead ReadCategories(SiteConfig& site, const CategoryTree& before) {
    if (site.adminKind == AdminKind::Pro) return ReadProCategories(site, before);
    const EmlogClient client(site);
    CategoryRead read;
    const std::string sortPage =
        client.Http().Request(client.AdminUrl(admin_page::kSort), "", client.PageEncoding());
    read.tree = CategoriesFromSortPage(sortPage, &read.answered);
    // The write page is asked only when sort.php gave no item. `answered` stays true if either
    // page showed its list.
    if (read.tree.items.empty()) {
        bool found = false;
        const std::string writePage = client.Http().Request(client.AdminUrl(admin_page::kWriteLog),
                                                            "", client.PageEncoding());
        read.tree = CategoriesFromWritePage(writePage, &found);
        read.answered = read.answered || found;
    }
    // Checks are matched by item value (the id), so a renamed category keeps its check.
    read.tree.CheckValues(before.CheckedValueList());
    return read;
}

std::string CategoryFormBody(const CategoryFields& fields, std::string_view token, bool utf8) {
    // taxis is sent empty, and pid goes unencoded because it is decimal text.
    std::string body = "taxis=&sortname=" + FormUrlEncode(fields.name, utf8);
    body += "&alias=" + FormUrlEncode(fields.alias, utf8);
    body += "&pid=" + fields.pid;
    body += "&template=" + FormUrlEncode(fields.templateName, utf8);
    body += "&description=" + FormUrlEncode(fields.description, utf8);
    // The token is appended as it is, without encoding.
    body += "&token=";
    body += token;
    return body;
}

bool CreateCategory(SiteConfig& site, const CategoryFields& fields) {
    if (site.adminKind == AdminKind::Pro) return CreateProCategory(site, fields);
    const EmlogClient client(site);
    const HttpResult answer =
        client.Http().Fetch(client.AdminUrl(admin_page::kSortAdd),
                            CategoryFormBody(fields, site.token, client.IsUtf8()));
    // emlog sends the browser to the list with active_add only once the category is
    // stored; the notice there may be missing (emlog 6.1, some themes).
    return HasMarker(answer.text, AddedMarker()) ||
           EndedAtAdminPage(client, answer.finalUrl, "/sort.php?active_add=1") ||
           EndedAtAdminPage(client, answer.finalUrl, "/sort.php?active_add=true");  // 5.0
}

std::string DefaultCategoryTemplate(SiteConfig& site) {
    const EmlogClient client(site);
    const std::string page = client.Http().Request(client.AdminUrl(admin_page::kSort), "");
    HtmlTagFinder finder;
    const std::string input = finder.FindElement(page, "input", {"name"}, {"template"});
    // A missing input and an empty value both fall through to "log_list".
    std::string value = input.empty() ? std::string() : finder.AttributeValue(input, "value");
    return value.empty() ? std::string("log_list") : value;
}

bool DeleteCategory(SiteConfig& site, std::int64_t id) {
    if (site.adminKind == AdminKind::Pro) return DeleteProCategory(site, id);
    const EmlogClient client(site);
    // The id is appended as decimal text, followed by the session token.
    std::string url = client.AdminUrl(admin_page::kSortDelete) + std::to_string(id);
    url += "&token=";
    url += site.token;
    // As with an addition, the redirect is sent only once the category is gone.
    const HttpResult answer = client.Http().Fetch(url, "");
    // Either sign is enough: the notice text, or a final URL at the sort list's deletion redirect.
    return HasMarker(answer.text, DeletedMarker()) ||
           EndedAtAdminPage(client, answer.finalUrl, "/sort.php?active_del=1") ||
           EndedAtAdminPage(client, answer.finalUrl, "/sort.php?active_del=true");  // 5.0
}
