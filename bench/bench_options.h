// Options of our own for a benchmark program (--quick, --seconds N and the
// like). They are taken out of argv before Google Benchmark reads it, so that
// its own options still work and anything unknown is still reported.
// A malformed value ends the program with a message (exit code 2).
#pragma once

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvbench {

class BenchOptions {
public:
    BenchOptions(int& argc, char** argv)
        : m_argc(argc)
        , m_argv(argv)
    {
    }

    // True when --name was given (and takes it out).
    bool flag(std::string_view name)
    {
        for (int i = 1; i < m_argc; ++i)
            if (m_argv[i] == name) {
                remove(i, 1);
                return true;
            }
        return false;
    }

    // The value of "--name value" or "--name=value", taken out; none when absent.
    std::optional<std::string> value(std::string_view name)
    {
        for (int i = 1; i < m_argc; ++i) {
            const std::string_view arg = m_argv[i];
            if (arg == name) {
                if (i + 1 >= m_argc)
                    fail(name, "needs a value");
                std::string v = m_argv[i + 1];
                remove(i, 2);
                return v;
            }
            if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
                std::string v(arg.substr(name.size() + 1));
                remove(i, 1);
                return v;
            }
        }
        return std::nullopt;
    }

    // A whole number from min to max; fallback when absent.
    int number(std::string_view name, int fallback, int min, int max)
    {
        const std::optional<std::string> text = value(name);
        if (!text)
            return fallback;
        int n = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), n);
        if (error != std::errc() || end != text->data() + text->size() || n < min || n > max)
            fail(name, "wants a whole number from " + std::to_string(min) + " to " + std::to_string(max));
        return n;
    }

    // Comma-separated items; fallback when absent.
    std::vector<std::string> list(std::string_view name, std::vector<std::string> fallback)
    {
        const std::optional<std::string> text = value(name);
        if (!text)
            return fallback;
        std::vector<std::string> items;
        size_t start = 0;
        for (;;) {
            const size_t comma = text->find(',', start);
            items.push_back(text->substr(start, comma - start));
            if (items.back().empty())
                fail(name, "has an empty item");
            if (comma == std::string::npos)
                return items;
            start = comma + 1;
        }
    }

    [[noreturn]] static void fail(std::string_view name, const std::string& why)
    {
        std::fprintf(stderr, "%.*s %s\n", int(name.size()), name.data(), why.c_str());
        std::exit(2);
    }

private:
    void remove(int at, int count)
    {
        for (int i = at; i + count <= m_argc; ++i)
            m_argv[i] = m_argv[i + count]; // argv[argc] is the null pointer
        m_argc -= count;
    }

    int& m_argc;
    char** m_argv;
};

} // namespace kvbench
