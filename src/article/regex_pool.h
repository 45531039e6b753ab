#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "article/regex_wrapper.h"

// One expression for callers on many threads at once (every site's job builds excerpts).
// A compiled RegexWrapper carries its own match state, so each caller borrows a copy of
// its own, compiled once and kept for the next caller. Not thread_local: MinGW runs the
// destructors of thread_local objects after the thread's storage is gone, which crashed
// the Windows program whenever a worker thread ended.
class RegexPool {
public:
    explicit RegexPool(std::string pattern);
    RegexPool(const RegexPool&) = delete;
    RegexPool& operator=(const RegexPool&) = delete;

    class Lease {
    public:
        Lease(const RegexPool& pool, std::unique_ptr<RegexWrapper> regex);
        Lease(Lease&&) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        RegexWrapper* operator->() const { return m_regex.get(); }
        RegexWrapper& operator*() const { return *m_regex; }

    private:
        const RegexPool& m_pool;
        std::unique_ptr<RegexWrapper> m_regex;
    };

    // A compiled copy for this caller alone until the lease ends.
    Lease Borrow() const;

private:
    void GiveBack(std::unique_ptr<RegexWrapper> regex) const;

    std::string m_pattern;
    mutable std::mutex m_mutex;
    mutable std::vector<std::unique_ptr<RegexWrapper>> m_idle;
};
