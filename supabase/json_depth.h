#pragma once

// How deep a JSON text nests, read without parsing it. Copying or printing a
// parsed value recurses once per level, so a text nested many thousand
// levels deep (from the network or a stored session) would overflow the
// stack: texts past maxJsonDepth are refused before they are parsed. Used by
// the backend client and the local cloud alike; standard C++ only.

#include <cstddef>
#include <string_view>

namespace plumaris::json_depth {

inline constexpr int maxJsonDepth = 256;

// Whether `text` opens more than `limit` arrays or objects inside each other
// (brackets inside strings do not count).
inline bool nestsDeeperThan(std::string_view text, int limit = maxJsonDepth) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

} // namespace plumaris::json_depth
