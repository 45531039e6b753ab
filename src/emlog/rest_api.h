#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "emlog/http_client.h"
#include "emlog/publish.h"
#include "settings/site_config.h"

// emlog pro's REST API ("?rest-api=NAME" below the blog), for sites whose owner switched it
// on (设置 › API) and gave the site its key (API密钥). From pro 1.9.3 article_post takes
// draft=y and answers the new article's id, and article_update sets an article's fields and
// its draft state by id: the same two steps as the write form, a hidden draft and then its
// publish. Requests carry req_time and req_sign =
// md5(req_time . key), which every release checks the same way (api_key=KEY in clear only
// from 2.3.15); no release limits the time. Categories and deletions stay on the admin
// pages.

// A pro site from 1.9.3 with a key: its articles go through the API.
bool UsesRestApi(const SiteConfig& site);

// What an API answer says: {"code":0,"msg":"ok","data":{"article_id":N}} for a stored
// article, {"code":0,…} for an update, {"code":1,"msg":WHY,…} for a refusal, which every
// release gives before it stores anything ("api is closed", "auth error", "sign error",
// "auth param error", "parameter error", the free edition's article limit). Anything else
// (no answer, an error page, a PHP error printed after the insert) is unclear.
struct ApiAnswer {
    StepVerdict verdict = StepVerdict::Unclear;
    std::int64_t articleId = 0;  // article_post's id when Done
    std::string message;         // the refusal's msg, in-system text
};
ApiAnswer ReadApiAnswer(const HttpResult& answer);

// The form body of article_post (`id` 0) or article_update (`id` of the draft), signed
// with `key` at `now` (Unix seconds). `fields` are encoded as for the write form, which on
// pro is UTF-8 as the API wants it. article_post also takes alias, top, sortop and
// allow_remark (read from 2.3; earlier releases ignore them); article_update keeps them.
std::string ApiBody(const PostFields& fields, std::string_view key, std::int64_t now,
                    std::int64_t id, bool draft);

// The API's address: the blog's own, as the session reaches it, with "?rest-api=NAME".
std::string ApiUrl(const SiteConfig& site, std::string_view name);

// The two steps through the API: a new hidden draft (article_post, draft=y), then its
// publish by id (article_update, draft=n), which sent twice only updates that draft. A
// refusal leaves its msg in site.apiRefusal.
DraftSaved SaveApiDraft(SiteConfig& site, const PostFields& fields);
StepVerdict PublishApiDraft(SiteConfig& site, const PostFields& fields, std::int64_t id);
