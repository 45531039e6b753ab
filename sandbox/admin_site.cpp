/*
 * Builds the sandbox's sites behind the AdminSite interface. MakeAdminSite returns a ProSite when
 * options.pro is set, and a ClassicSite otherwise. ClassicSite owns an EmlogSite and passes each
 * call straight through to it, with the same arguments and result, adding no state of its own. The
 * server can then hold one pointer per site without knowing which kind it talks to.
 */
#include "admin_site.h"

#include "pro_site.h"

namespace sandbox {
namespace {

// The 5.x site behind the common face.
class ClassicSite : public AdminSite {
public:
    ClassicSite(SiteOptions options, std::size_t index) : m_site(std::move(options), index) {}

    SiteAnswer HandleAdmin(const HttpRequest& request, std::string_view page, TokenFault tokenFault,
                           SiteCharset answerCharset) override {
        return m_site.HandleAdmin(request, page, tokenFault, answerCharset);
    }
    SiteAnswer HandleFront(const HttpRequest& request, std::string_view page,
                           SiteCharset answerCharset) override {
        return m_site.HandleFront(request, page, answerCharset);
    }
    void CountRequest(bool faulted) override { m_site.CountRequest(faulted); }
    void SetPassword(std::string password) override { m_site.SetPassword(std::move(password)); }
    void SetLatencyMs(std::int32_t ms) override { m_site.SetLatencyMs(ms); }
    std::int32_t LatencyMs() const override { return m_site.LatencyMs(); }
    void ExpireSessions() override { m_site.ExpireSessions(); }
    std::vector<SandboxPost> Posts() const override { return m_site.Posts(); }
    std::vector<SandboxCategory> Categories() const override { return m_site.Categories(); }
    SiteCounters Counters() const override { return m_site.Counters(); }
    std::string LastToken() const override { return m_site.LastToken(); }

private:
    EmlogSite m_site;
};

}  // namespace

std::unique_ptr<AdminSite> MakeAdminSite(SiteOptions options, std::size_t index) {
    // The flag is read before options is moved into the new site, and the index is passed on
    // unchanged.
    if (options.pro) return std::make_unique<ProSite>(std::move(options), index);
    return std::make_unique<ClassicSite>(std::move(options), index);
}

}  // namespace sandbox
