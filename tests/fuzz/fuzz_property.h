/*
 * Shared helpers for the record fuzzers. parse turns text into an ordered JSON tree or nothing.
 * readWrite reads one record type from a tree and writes it back as text. checkFixedPoint parses
 * that output and runs readWrite on it again. A broken rule is printed to stderr and ends the
 * process with abort, which the fuzzer reports as a crash.
 */
#pragma once

// Every value a reader accepts is written in a form the same reader accepts
// again: write(read(write(read(x)))) == write(read(x)).

#include "models/record_format_error.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace fuzz {

using Json = nlohmann::ordered_json;

inline std::optional<Json> parse(const std::string& text) {
    try {
        return Json::parse(text);
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

// Only the reader may refuse. The writer must accept whatever the reader produced, and
// appendJson's text must equal the dump of toJson().
template <class T> std::optional<std::string> readWrite(const Json& json) {
    T record;
    try {
        record = T::fromJson(json);
    } catch (const RecordFormatError&) {
        return std::nullopt;
    }
    std::string text;
    try {
        record.appendJson(text);
    } catch (const RecordFormatError& e) {
        std::fprintf(stderr, "a value its reader accepted was refused by its writer: %s\n", e.what());
        std::abort();
    }
    if (record.toJson().dump() != text) {
        std::fprintf(stderr, "the text writer and the tree differ: %s\n", text.c_str());
        std::abort();
    }
    return text;
}

template <class T> void checkFixedPoint(const Json& json) {
    const std::optional<std::string> once = readWrite<T>(json);
    if (!once)
        return;
    const std::optional<Json> again = parse(*once);
    const std::optional<std::string> twice = again ? readWrite<T>(*again) : std::nullopt;
    if (!twice || *twice != *once) {
        std::fprintf(stderr, "written %s\nread back as %s\n", once->c_str(), twice ? twice->c_str() : "(refused)");
        std::abort();
    }
}

} // namespace fuzz
