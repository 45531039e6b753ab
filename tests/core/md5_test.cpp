#include "core/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// RFC 1321's vectors, plus the lengths around the padding's block boundary (55, 56, 64
// bytes) where a wrong tail would show, and the form emlog pro signs: time then key.
TEST(Md5, MatchesPhpMd5) {
    const struct {
        std::string input;
        const char* hex;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {"1765620000qlapitestkey2026", "2a888350d49b02f3641c2c1adc03d0e6"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.input), c.hex) << c.input.size() << " bytes";
    }
}

}  // namespace
