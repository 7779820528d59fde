#pragma once

#include <clocale>
#include <string>

namespace tarv::test {

// Makes UTF-8 the multi-byte encoding of the process for its lifetime. Main thread.
class Utf8Locale {
public:
    Utf8Locale()
        : previous(std::setlocale(LC_CTYPE, nullptr)), active(std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr) {}
    ~Utf8Locale() { std::setlocale(LC_CTYPE, previous.c_str()); }
    Utf8Locale(const Utf8Locale&) = delete;
    Utf8Locale& operator=(const Utf8Locale&) = delete;

    bool IsActive() const { return active; }

private:
    std::string previous;
    bool active;
};

}  // namespace tarv::test
