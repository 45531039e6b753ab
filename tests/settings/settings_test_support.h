#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/charset.h"
#include "test_env.h"

// A fresh folder per test, removed afterwards.
class TempFolder {
public:
    TempFolder() { m_path = test_env::MakeTempFolder(); }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }
    // A path in the folder; plain ASCII names are the same in GBK and UTF-8.
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string G(const char* utf8) {
    return charset::Utf8ToGbk(utf8);
}

// Paths in UTF-8, as the tests spell them.
inline std::string ReadFile(const std::string& path) {
    std::ifstream in(test_env::Utf8Path(path), std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(test_env::Utf8Path(path), std::ios::binary | std::ios::trunc);
    out << bytes;
}
