#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The category rows of an admin's pages, read in one pass over the page: a hostile or
// very long page costs time in proportion to its length, never more.

struct CategoryRow {
    std::string name;  // the link text as the page has it, trimmed of white space
    std::int32_t id = 0;
    bool child = false;
};

struct CategoryRows {
    std::vector<CategoryRow> rows;
    // The page holds the category list at all (its ordering form "sort.php?action=taxis",
    // an element with id adm_sort_list, a table of class item_list), whether or not any
    // category is in it. Rows are read only after that.
    bool listFound = false;
};

// The rows of sort.php in every release: cells of class "sortname" (emlog 5.x, 6.x, pro up
// to 2.6.16) or "tree-name" (pro 2.6.17 on), each around a link naming the category by
// data-sid or by "sid=" in its address. A child row is marked by "----" before the link,
// a data-pid other than 0 on the link, or a row of class "tree-child".
CategoryRows CategoryRowsFromSortPage(std::string_view page);

// The options of the write page's select#sort, without emlog's "-1" entry; a child is
// indented with "&nbsp; &nbsp; &nbsp; ". listFound: the select is there.
CategoryRows CategoryRowsFromWritePage(std::string_view page);

// GBK text without the white space around it: ASCII blanks, tabs, line breaks, and
// full-width spaces; line breaks inside it become a space.
std::string TrimAllSpace(std::string_view text);
