#pragma once

#include "repositories/repository_error.h"

#include <QHash>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <exception>
#include <optional>
#include <string>

// The JSON list kept under one preference key, shared by the repositories.
//
// Reading has two rules. For display a repository may be lenient: whatever
// cannot be read shows as an empty list. A change never is: it would write a
// list holding only the new record over text that may still hold a year of
// data, so an unreadable text (not JSON, not a list, or one element that does
// not read) makes the change fail, is logged, and stays as it was. A text
// that is empty holds nothing to lose and counts as an empty list there.
class StoredList {
public:
    using Json = nlohmann::ordered_json;

    StoredList() = delete;

    // The stored text, or none when the key is missing.
    static std::optional<QString> text(const QString& key);
    // The elements of the stored array; throws RepositoryError when the text
    // is not a JSON array. A missing key gives an empty array.
    static Json decode(const QString& key, const std::optional<QString>& text);

    // For display. lenient: every failure gives an empty list; otherwise a
    // failure throws RepositoryError (the empty text included).
    template <class T> static QList<T> read(const QString& key, bool lenient);
    // Before a change: every failure throws RepositoryError and is logged.
    // emptyTextIsEmpty: an empty text reads as an empty list rather than failing.
    template <class T> static QList<T> readForChange(const QString& key, bool emptyTextIsEmpty);

    template <class T> static void write(const QString& key, const QList<T>& records);

    // Logs the refused change at error level and returns the error to throw.
    static RepositoryError refusedChange(const QString& key, const QString& problem);
    static void writeText(const QString& key, const std::string& utf8);

private:
    template <class T> static QList<T> records(const QString& key, const Json& array);
    // The records of the stored text, parsed at most once per revision of
    // the key in the preference client: every set, removal, clear and reload
    // there (the download, the demo seeder and both wipes write past the
    // repositories) makes the next read parse again. Only a text that reads
    // whole is kept; an unreadable one is parsed, and refused, every time.
    template <class T> static QList<T> parsed(const QString& key, const QString& stored);
    static quint64 revision(const QString& key);

    template <class T> struct Parsed {
        quint64 revision = 0;
        QList<T> records;
    };
    template <class T> static QHash<QString, Parsed<T>>& parsedLists() {
        static QHash<QString, Parsed<T>> lists;
        return lists;
    }
};

template <class T> QList<T> StoredList::parsed(const QString& key, const QString& stored) {
    if constexpr (requires { T::kReadTakesTheClock; })
        return records<T>(key, decode(key, stored));
    auto& lists = parsedLists<T>();
    const quint64 current = revision(key);
    const auto found = lists.constFind(key);
    if (found != lists.cend() && found->revision == current)
        return found->records;
    lists.remove(key);
    QList<T> result = records<T>(key, decode(key, stored));
    lists.insert(key, Parsed<T>{current, result});
    return result;
}

template <class T> QList<T> StoredList::records(const QString& key, const Json& array) {
    QList<T> result;
    result.reserve(qsizetype(array.size()));
    qsizetype index = 0;
    for (const Json& element : array) {
        try {
            result.append(T::fromJson(element));
        } catch (const std::exception& e) {
            throw RepositoryError(QStringLiteral("\"%1\", elemento %2: %3")
                                      .arg(key)
                                      .arg(index)
                                      .arg(QString::fromUtf8(e.what())));
        }
        ++index;
    }
    return result;
}

template <class T> QList<T> StoredList::read(const QString& key, bool lenient) {
    const std::optional<QString> stored = text(key);
    if (!stored)
        return {};
    if (!lenient)
        return parsed<T>(key, *stored);
    try {
        return parsed<T>(key, *stored);
    } catch (const RepositoryError&) {
        return {};
    }
}

template <class T> QList<T> StoredList::readForChange(const QString& key, bool emptyTextIsEmpty) {
    const std::optional<QString> stored = text(key);
    if (!stored || (emptyTextIsEmpty && stored->trimmed().isEmpty()))
        return {};
    try {
        return parsed<T>(key, *stored);
    } catch (const RepositoryError& e) {
        throw refusedChange(key, e.message());
    }
}

template <class T> void StoredList::write(const QString& key, const QList<T>& list) {
    // Straight to text: a tree per record and a dump of it would double the
    // cost of saving a year of attendance.
    std::string text;
    text.reserve(size_t(list.size()) * 160 + 2);
    text += '[';
    bool first = true;
    for (const T& record : list) {
        if (!first)
            text += ',';
        first = false;
        record.appendJson(text);
    }
    text += ']';
    writeText(key, text);
    // A save is followed by reads of the same list: when the records read
    // back as they are, they are the parsed copy of what was just written.
    if constexpr (requires(const T& r) { r.readsBackUnchanged(); }) {
        for (const T& record : list) {
            if (!record.readsBackUnchanged())
                return;
        }
        parsedLists<T>().insert(key, Parsed<T>{revision(key), list});
    }
}
