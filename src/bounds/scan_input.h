// The three sources that a scan reads from.
#pragma once

#include <array>
#include <cstdio>
#include <cwchar>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bounds/characters.h"

namespace tarv::bounds {

constexpr Code END_OF_INPUT = -1;

// The characters of one scan, seen through a window that a subclass refills. A character that was looked at but not
// consumed is still in the source once the input is destroyed. One thread.
template <typename Char>
class ScanInput {
public:
    ScanInput(const ScanInput&) = delete;
    ScanInput& operator=(const ScanInput&) = delete;

    Code Peek() { return next != end || Refill() ? CodeOf(*next) : END_OF_INPUT; }

    // Consumes the character that Peek returned.
    void Advance() { ++next; }

    size_t Consumed() const { return offered - static_cast<size_t>(end - next); }

protected:
    ScanInput() = default;
    ~ScanInput() = default;

    // Returns the next characters, or none at the end. They stay valid until the next call.
    virtual std::span<const Char> Read() = 0;

    bool HasUnconsumed() const { return next != end; }

private:
    bool Refill() {
        if (exhausted) {
            return false;
        }
        const std::span<const Char> window = Read();
        next = window.data();
        end = next + window.size();
        offered += window.size();
        exhausted = window.empty();
        return !exhausted;
    }

    const Char* next = nullptr;
    const Char* end = nullptr;
    size_t offered = 0;
    bool exhausted = false;  // a terminal would wait for more if asked again
};

template <typename Char>
class StringInput final : public ScanInput<Char> {
public:
    explicit StringInput(std::span<const Char> string) : unread(string) {}

private:
    std::span<const Char> Read() override { return std::exchange(unread, {}); }

    std::span<const Char> unread;
};

// A file that can seek. It is read in blocks of raw characters and set back to the first one not consumed.
template <typename Char>
class BlockInput final : public ScanInput<Char> {
public:
    BlockInput(FILE* source, long position) : file(source), start(position == 0 ? SkipByteOrderMark() : position) {}
    ~BlockInput() { std::fseek(file, start + static_cast<long>(this->Consumed() * sizeof(Char)), SEEK_SET); }

private:
    static constexpr size_t BLOCK_BYTES = 1024;

    static size_t MarkLength(std::string_view head) {
        using namespace std::string_view_literals;
        if constexpr (std::is_same_v<Char, char>) {
            return head.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        }
        // Half of a four-byte mark left behind would shift every character after it.
        for (std::string_view mark : {"\xFF\xFE\0\0"sv, "\xFF\xFE"sv, "\xFE\xFF"sv}) {
            if (head.starts_with(mark)) {
                return mark.size();
            }
        }
        return 0;
    }

    // Returns the position of the first character.
    long SkipByteOrderMark() {
        std::array<char, sizeof(wchar_t)> head{};
        const size_t length = std::fread(head.data(), 1, head.size(), file);
        const auto position = static_cast<long>(MarkLength({head.data(), length}));
        std::fseek(file, position, SEEK_SET);
        return position;
    }

    std::span<const Char> Read() override {
        return {block.data(), std::fread(block.data(), sizeof(Char), block.size(), file)};
    }

    FILE* file;
    long start;  // bytes
    std::array<Char, BLOCK_BYTES / sizeof(Char)> block;
};

// The standard input or a file that cannot seek. It is read one character at a time, since only one can be put back.
template <typename Char>
class StreamInput final : public ScanInput<Char> {
public:
    explicit StreamInput(FILE* source) : file(source) {}

    ~StreamInput() {
        if (!this->HasUnconsumed()) {
            return;
        }
        if constexpr (std::is_same_v<Char, char>) {
            std::ungetc(static_cast<int>(CodeOf(current)), file);
        } else {
            std::ungetwc(static_cast<wint_t>(current), file);
        }
    }

private:
    std::span<const Char> Read() override {
        if constexpr (std::is_same_v<Char, char>) {
            return Offer(std::fgetc(file), EOF);
        } else {
            return Offer(std::fgetwc(file), WEOF);
        }
    }

    template <typename Value>
    std::span<const Char> Offer(Value value, Value endOfFile) {
        current = static_cast<Char>(value);
        return {&current, value == endOfFile ? 0U : 1U};
    }

    FILE* file;
    Char current = 0;
};

}  // namespace tarv::bounds
