#include "emlog/pro_categories.h"

#include "article/html_entities.h"
#include "article/html_tag_finder.h"
#include "core/charset.h"
#include "core/gbk_text.h"
#include "emlog/admin_redirect.h"
#include "emlog/category_rows.h"
#include "emlog/emlog_client.h"
#include "emlog/form_url_encode.h"

namespace {

// Pro's alerts: <div class="alert alert-success">保存成功</div>.
bool ShowsNotice(std::string_view page, const char* utf8Text) {
    const std::string marker = charset::Utf8ToGbk(std::string(">") + utf8Text + "</div>");
    return gbk::FindNoCase(page, marker) != std::string_view::npos;
}

// An error notice of any pro release: every refusal of a save shows one.
bool ShowsError(std::string_view page) {
    return page.find("alert-danger") != std::string_view::npos;
}

bool HasRow(const CategoryRows& read, std::int32_t id) {
    for (const CategoryRow& row : read.rows)
        if (row.id == id) return true;
    return false;
}

bool HasRowNamed(const CategoryRows& read, std::string_view name) {
    for (const CategoryRow& row : read.rows)
        if (DecodeHtmlEntities(row.name) == name) return true;
    return false;
}

// The category list as the site shows it now, for the releases whose saves and deletions
// end at the plain list without saying how they went. A page without the list (a lost
// answer, an error page) proves nothing.
CategoryRows ListAfter(const EmlogClient& client, const HttpResult& answer) {
    CategoryRows read = CategoryRowsFromSortPage(answer.text);
    if (read.listFound) return read;
    return CategoryRowsFromSortPage(
        client.Http().Request(client.AdminUrl(pro_page::kSort), "", FileEncoding::Utf8));
}

// Where the add form of sort.php posts: "?action=add" up to pro 2.2, "?action=save" since.
std::string CategorySavePage(const EmlogClient& client) {
    HtmlTagFinder finder;
    const std::string page =
        client.Http().Request(client.AdminUrl(pro_page::kSort), "", FileEncoding::Utf8);
    const std::string form = finder.FindElement(page, "form", {"id"}, {"sort_new"});
    std::string action = form.empty() ? std::string() : finder.AttributeValue(form, "action");
    if (action.starts_with("./")) action.erase(0, 2);
    // Only the two known forms: the page decides where, never what is done there.
    if (action == "sort.php?action=add" || action == "sort.php?action=save") return "/" + action;
    const std::int32_t release = client.Site().dialect.proRelease;
    return std::string(release != 0 && release < 20300 ? pro_page::kSortAdd : pro_page::kSortSave);
}

}  // namespace

CategoryTree CategoriesFromProSortPage(std::string_view page, bool* found) {
    const CategoryRows read = CategoryRowsFromSortPage(page);
    if (found) *found = read.listFound;
    CategoryTree tree;
    for (const CategoryRow& row : read.rows) {
        CategoryItem item;
        // Unlike 5.x's link text, shown as it is, the name is decoded: pro escapes every
        // name, so "&amp;" there always stands for "&".
        item.text = TrimAllSpace(DecodeHtmlEntities(row.name)) + "[" + std::to_string(row.id) + "]";
        item.value = std::to_string(row.id);
        item.level = row.child && !tree.items.empty() ? 1 : 0;
        tree.items.push_back(std::move(item));
    }
    tree.FixParents();
    return tree;
}

CategoryRead ReadProCategories(SiteConfig& site, const CategoryTree& before) {
    const EmlogClient client(site);
    CategoryRead read;
    read.tree = CategoriesFromProSortPage(
        client.Http().Request(client.AdminUrl(pro_page::kSort), "", FileEncoding::Utf8),
        &read.answered);
    read.tree.CheckValues(before.CheckedValueList());
    return read;
}

std::string ProCategoryFormBody(const CategoryFields& fields, std::string_view token) {
    std::string body = "sortname=" + FormUrlEncode(fields.name, true);
    body += "&alias=" + FormUrlEncode(fields.alias, true);
    body += "&pid=" + fields.pid;
    body += "&sortimg=&title=&description=" + FormUrlEncode(fields.description, true);
    body += "&kw=&page_count=&template=" + FormUrlEncode(fields.templateName, true);
    body += "&sid=&token=";
    body += token;
    return body;
}

bool CreateProCategory(SiteConfig& site, const CategoryFields& fields) {
    const EmlogClient client(site);
    const HttpResult answer =
        client.Http().Fetch(client.AdminUrl(CategorySavePage(client)),
                            ProCategoryFormBody(fields, site.token), FileEncoding::Utf8);
    if (EndedAtAdminPage(client, answer.finalUrl, "/sort.php?active_add=1") ||
        EndedAtAdminPage(client, answer.finalUrl, "/sort.php?active_save=1") ||
        ShowsNotice(answer.text, "添加分类成功") || ShowsNotice(answer.text, "保存成功"))
        return true;
    // Since pro 2.6.16 success and refusal both end at the plain list, told apart by a
    // notice that a lost page takes with it: then the list itself says.
    if (!EndedAtAdminPage(client, answer.finalUrl, pro_page::kSort) || ShowsError(answer.text))
        return false;
    const CategoryRows now = ListAfter(client, answer);
    return HasRowNamed(now, TrimAllSpace(fields.name));
}

bool DeleteProCategory(SiteConfig& site, std::int64_t id) {
    const EmlogClient client(site);
    std::string url = client.AdminUrl(pro_page::kSortDelete) + std::to_string(id);
    url += "&token=";
    url += site.token;
    const HttpResult answer = client.Http().Fetch(url, "", FileEncoding::Utf8);
    if (EndedAtAdminPage(client, answer.finalUrl, "/sort.php?active_del=1") ||
        ShowsNotice(answer.text, "删除分类成功") || ShowsNotice(answer.text, "删除成功"))
        return true;
    // pro 2.5.8 to 2.6.24 end a deletion at the plain list without a word: the category
    // is gone when the list no longer has it.
    if (!EndedAtAdminPage(client, answer.finalUrl, pro_page::kSort) || ShowsError(answer.text))
        return false;
    const CategoryRows now = ListAfter(client, answer);
    return now.listFound && !HasRow(now, static_cast<std::int32_t>(id));
}
