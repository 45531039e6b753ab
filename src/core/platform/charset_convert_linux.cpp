/*
 * Converts text between named encodings with iconv, passing the output through a fixed stack
 * buffer and appending each chunk to the result. The input is fed to one descriptor opened for the
 * call. When iconv stops at a byte it cannot convert, the call fails, or that byte is skipped and
 * replaced as the caller asks.
 */
#include <iconv.h>

#include <cerrno>

#include "core/charset.h"

// Linux converts with glibc's iconv.

namespace charset {
namespace {

class Iconv {
public:
    // iconv_open takes the target encoding first, hence the swapped order. On failure it yields
    // (iconv_t)-1, which ok() tests and the destructor skips.
    Iconv(const char* from, const char* to) : m_cd(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(m_cd);
    }
    // Copying is deleted so that the descriptor is closed exactly once.
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

}  // namespace

std::optional<std::string> Convert(std::string_view bytes, const char* from, const char* to,
                                   OnInvalid onInvalid, std::string_view replacement) {
    Iconv cd(from, to);
    if (!cd.ok()) return std::nullopt;
    std::string out;
    // Only a first guess at the size; the string still grows as chunks are appended.
    out.reserve(bytes.size() * 3 / 2 + 16);
    char buffer[16384];
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (true) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        // A null input flushes the shift state once the bytes are used up.
        const std::size_t rc = inLeft > 0 ? iconv(cd.get(), &in, &inLeft, &outPtr, &outLeft)
                                          : iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // A call that returns without error and has used up all input ends the loop.
        if (rc != static_cast<std::size_t>(-1)) {
            if (inLeft == 0) break;
            continue;
        }
        // E2BIG only means the stack buffer filled. Its contents are already appended, so the call
        // is repeated with the input that is left.
        if (errno == E2BIG) continue;
        // EILSEQ (invalid or unmappable) or EINVAL (cut short at the end).
        if (onInvalid == OnInvalid::Fail) return std::nullopt;
        if (onInvalid == OnInvalid::Replace) out.append(replacement);
        // The byte iconv stopped at is stepped over, and conversion resumes right after it.
        ++in;
        --inLeft;
        // When the skipped byte was the last one, the shift state is flushed into the output and
        // the loop ends.
        if (inLeft == 0) {
            outPtr = buffer;
            outLeft = sizeof buffer;
            iconv(cd.get(), nullptr, nullptr, &outPtr, &outLeft);
            out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
            break;
        }
    }
    return out;
}

}  // namespace charset
