#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "emlog/categories.h"
#include "settings/category_tree.h"
#include "settings/site_config.h"

// The category pages of the emlog pro admin, behind ReadCategories, CreateCategory and
// DeleteCategory for a site that signed in as pro. Releases differ in how they answer:
// up to 2.6.12 the redirect's query says how a save went (active_add, active_save,
// active_del, error_…); from 2.6.16 every save ends at the plain sort.php with a notice
// kept in the session; 2.5.8 to 2.6.24 end a deletion at the plain list without any.

// The rows of pro's sort.php (see CategoryRowsFromSortPage), names HTML-decoded and
// trimmed of all white space. found: the page holds the category list.
CategoryTree CategoriesFromProSortPage(std::string_view page, bool* found = nullptr);

CategoryRead ReadProCategories(SiteConfig& site, const CategoryTree& before);

// "sortname=…&alias=…&pid=…&sortimg=&title=&description=…&kw=&page_count=&template=…"
// "&sid=&token=…", the texts percent-encoded as UTF-8, pid as it is.
std::string ProCategoryFormBody(const CategoryFields& fields, std::string_view token);

// Posted where sort.php's add form posts ("?action=add" up to 2.2, "?action=save" since).
// True on the confirming redirect (active_add=1, active_save=1) or notice (添加分类成功,
// 保存成功); after a plain redirect without an error notice, when the list has the name.
bool CreateProCategory(SiteConfig& site, const CategoryFields& fields);

// True on the redirect to sort.php?active_del=1 or the notice (删除分类成功, 删除成功: pro
// says so for a missing id too); after a plain redirect without an error notice, when the
// list no longer has the id.
bool DeleteProCategory(SiteConfig& site, std::int64_t id);
