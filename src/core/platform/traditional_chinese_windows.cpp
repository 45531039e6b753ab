/*
 * Windows mapping: the text goes from UTF-8 to UTF-16, through LCMapStringEx with
 * LCMAP_TRADITIONAL_CHINESE for zh-CN, and back to UTF-8. Each of the three steps first asks for
 * the output size with a null buffer, then fills a buffer of exactly that size.
 */
#include "core/platform/traditional_chinese.h"

#include "core/platform/windows_api.h"

#include <climits>

namespace platform {
namespace {

std::wstring Wide(std::string_view utf8) {
    // Empty input, or input longer than the API's int length, gives an empty string, which the
    // caller takes as failure.
    if (utf8.empty() || utf8.size() > INT_MAX) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    const int size = static_cast<int>(wide.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n), '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

}  // namespace

std::optional<std::string> SystemTraditionalUtf8(std::string_view utf8) {
    // Empty text maps to empty text directly, since Wide's empty result would otherwise read as
    // failure.
    if (utf8.empty()) return std::string();
    const std::wstring wide = Wide(utf8);
    if (wide.empty()) return std::nullopt;
    const int size = static_cast<int>(wide.size());
    const int n = ::LCMapStringEx(L"zh-CN", LCMAP_TRADITIONAL_CHINESE, wide.data(), size, nullptr,
                                  0, nullptr, nullptr, 0);
    // Zero means the system refused the text.
    if (n <= 0) return std::nullopt;
    std::wstring mapped(static_cast<std::size_t>(n), L'\0');
    // The filling call must produce exactly the size the first call reported; any other count is a
    // failure.
    if (::LCMapStringEx(L"zh-CN", LCMAP_TRADITIONAL_CHINESE, wide.data(), size, mapped.data(), n,
                        nullptr, nullptr, 0) != n)
        return std::nullopt;
    return Utf8(mapped);
}

}  // namespace platform
