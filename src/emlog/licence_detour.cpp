#include "emlog/licence_detour.h"

bool IsLicenceDetour(std::string_view url) {
    const std::size_t query = url.find_first_of("?#");
    if (query != std::string_view::npos) {
        // "register.php?" with nothing after it is still the bare page.
        if (url.find_first_not_of("?#", query) != std::string_view::npos) return false;
        url = url.substr(0, query);
    }
    return url.ends_with("/register.php") || url.ends_with("/auth.php");
}
