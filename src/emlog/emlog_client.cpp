#include "emlog/emlog_client.h"

#include "core/gbk_text.h"
#include "emlog/site_http.h"

SiteCharset EmlogClient::Charset() const {
    return m_site.编码 == 0 || IsPro() ? SiteCharset::Utf8 : SiteCharset::Gbk;
}

FileEncoding EmlogClient::PageEncoding() const {
    return IsUtf8() ? FileEncoding::Utf8 : FileEncoding::Gbk;
}

std::string EmlogClient::AdminBase() const {
    return ::AdminBase(m_site);
}

HttpClient& EmlogClient::Http() const {
    return SiteHttp(m_site);
}

std::string BlogBase(const std::string& domain) {
    // A domain stored with "https://" (or as "https:host" by older copies, which kept
    // only the "https:" of it) is a TLS site; every other domain means http.
    const std::string lowered = gbk::AsciiLower(std::string_view(domain).substr(0, 8));
    if (lowered.starts_with("https://")) return "https://" + domain.substr(8);
    if (lowered.starts_with("https:")) return "https://" + domain.substr(6);
    return "http://" + domain;
}

namespace {

// The part of a 域名 below its host: "" or "/blog".
std::string PathBelowHost(const std::string& domain) {
    const std::string lowered = gbk::AsciiLower(std::string_view(domain).substr(0, 8));
    const std::size_t hostStart = lowered.starts_with("https://")  ? 8
                                  : lowered.starts_with("https:")  ? 6
                                  : lowered.starts_with("http://") ? 7
                                                                   : 0;
    const std::size_t slash = domain.find('/', hostStart);
    return slash == std::string::npos ? "" : domain.substr(slash);
}

}  // namespace

std::string AdminBase(const SiteConfig& site) {
    // The loader fills in "admin"; a record built elsewhere may not have.
    const std::string folder = site.后台.empty() ? std::string("admin") : site.后台;
    // The path below the host stays as typed: only scheme, host and port moved.
    if (!site.sessionOrigin.empty())
        return site.sessionOrigin + PathBelowHost(site.域名) + "/" + folder;
    return BlogBase(site.域名) + "/" + folder;
}

std::string DomainAfterMove(const std::string& domain, const std::string& origin) {
    const std::string path = PathBelowHost(domain);
    if (gbk::AsciiLower(std::string_view(origin).substr(0, 7)) == "http://")
        return origin.substr(7) + path;
    return origin + path;
}
