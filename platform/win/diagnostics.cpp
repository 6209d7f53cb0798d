// The diagnostics channel: categories read once from QUORVEL_DEBUG, lines to
// stderr.
#include "diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <strings.h>

namespace platform::diag {

namespace {

struct Entry {
    Category category;
    const char* name;
};

constexpr Entry kCategories[] = {
    {Category::Dialog, "dialog"},
    {Category::Ole, "ole"},
};

constexpr unsigned bitOf(Category c)
{
    return 1u << unsigned(c);
}

std::string trimmed(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The categories named in a comma-separated list ("all" names every one;
// case does not matter).
unsigned parse(const std::string& list)
{
    unsigned mask = 0;
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t comma = list.find(',', pos);
        if (comma == std::string::npos)
            comma = list.size();
        std::string word = trimmed(list.substr(pos, comma - pos));
        for (const Entry& entry : kCategories)
            if (strcasecmp(word.c_str(), "all") == 0 || strcasecmp(word.c_str(), entry.name) == 0)
                mask |= bitOf(entry.category);
        pos = comma + 1;
    }
    return mask;
}

std::once_flag g_read;
unsigned g_mask = 0;

void fromEnvironment()
{
    const char* value = std::getenv("QUORVEL_DEBUG");
    g_mask = value ? parse(value) : 0;
}

// The enabled categories; the environment is read on first use.
unsigned mask()
{
    std::call_once(g_read, fromEnvironment);
    return g_mask;
}

}  // namespace

const char* nameOf(Category category)
{
    for (const Entry& entry : kCategories)
        if (entry.category == category)
            return entry.name;
    return "?";
}

bool enabled(Category category)
{
    return (mask() & bitOf(category)) != 0;
}

void configure(const std::string& list)
{
    std::call_once(g_read, [] {});  // a later first use must not undo this
    g_mask = parse(list);
}

void readEnvironment()
{
    std::call_once(g_read, [] {});
    fromEnvironment();
}

void print(Category category, const char* format, ...)
{
    if (!enabled(category))
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "quorvel[%s]: %s\n", nameOf(category), text);
    std::fflush(stderr);
}

}  // namespace platform::diag
