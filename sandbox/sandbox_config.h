#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sandbox_server.h"

// The site list of the qingluan-sandbox program: one site per line,
//   prefix|user|password|charset|blog name[|admin folder[|categories[|options]]]
// charset "utf-8" or "gbk"; an empty prefix (or "/") serves the site at the root;
// categories "sid:name:parent sid" separated by ",", parent 0 for a top-level one;
// options separated by ",": "pro" (emlog pro, UTF-8 only), "pro-2.0.3" (that pro release's
// pages and answers), "captcha" (pro with its login captcha on), "imgcode" (the login
// captcha on a 5.x site), "emlog-5.0.1" (that older 5.x release's pages and answers),
// "licence=N" (pro 1.x unregistered: every Nth admin request goes to the licence page),
// "code=X" (pro's hidden login code), "canonical=HOST" (every request for another host is
// redirected there), "bloghost=HOST" (pro 2.3.7 on: the host its sign-in redirect names),
// "api=KEY" (pro's REST API on with that key), "writer" (the account is a pro writer),
// "english" (a pro admin in English), "uid=N" (the account's user id), "daily=N" (pro: N
// articles a day, drafts included),
// "review" (the account's articles wait for review: 5.x ischeck, a pro writer with ischkarticle),
// "uneditable" (pro's article_uneditable: a writer's article let through shows no edit page),
// "silent" (a 5.x site whose pages after a save show no notice). Blank lines and lines starting
// with "#" are skipped. The file is UTF-8.
namespace sandbox {

// false with `error` naming the line when a line does not parse.
bool ParseSiteLine(std::string_view line, SiteOptions& site, std::string& error);
bool LoadSiteConfig(const std::string& path, std::vector<SiteOptions>& sites, std::string& error);

// "1:技术:0,2:PHP笔记:1" into categories; false when an entry is malformed.
bool ParseCategoryList(std::string_view text, std::vector<SandboxCategory>& categories);

}  // namespace sandbox
