/*
 * Borrow takes an idle compiled copy or compiles a new one, and the lease's destructor hands it
 * back to m_idle, so the pool keeps as many copies as were ever in use at once. Each lease holds a
 * reference to its pool, which must outlive it.
 */
#include "article/regex_pool.h"

#include <utility>

RegexPool::RegexPool(std::string pattern) : m_pattern(std::move(pattern)) {}

RegexPool::Lease::Lease(const RegexPool& pool, std::unique_ptr<RegexWrapper> regex)
    : m_pool(pool), m_regex(std::move(regex)) {}

RegexPool::Lease::~Lease() {
    // A moved-from lease holds no copy and returns nothing.
    if (m_regex) m_pool.GiveBack(std::move(m_regex));
}

RegexPool::Lease RegexPool::Borrow() const {
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty()) {
            auto regex = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(regex));
        }
    }
    // Compiled outside the lock: the first callers of a busy moment do not wait in line.
    return Lease(*this, std::make_unique<RegexWrapper>(m_pattern));
}

void RegexPool::GiveBack(std::unique_ptr<RegexWrapper> regex) const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.push_back(std::move(regex));
}
