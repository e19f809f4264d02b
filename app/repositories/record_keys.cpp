/*
 * Answers questions about preference keys from the record table: which row a key belongs to, in
 * which order the sync visits the rows, and which wipes remove the key.
 */
#include "repositories/record_keys.h"

#include <algorithm>

namespace RecordKeys {

bool RecordKey::holds(QStringView key) const {
    if (isPerGroup())
        return key.startsWith(groupKeyPrefix);
    return key == storageKey;
}

QString RecordKey::keyOf(const QString& grupoId) const {
    if (isPerGroup())
        return groupKeyPrefix + grupoId;
    return storageKey;
}

namespace {
// Sorts a copy of the table by the given position field; the header's static checks make positions
// unique, so the order is total.
std::vector<RecordKey> sortedBy(int RecordKey::*position) {
    std::vector<RecordKey> rows(records.begin(), records.end());
    std::sort(rows.begin(), rows.end(),
              [position](const RecordKey& a, const RecordKey& b) { return a.*position < b.*position; });
    return rows;
}
} // namespace

std::vector<RecordKey> uploadOrder() {
    return sortedBy(&RecordKey::uploadPosition);
}

std::vector<RecordKey> downloadOrder() {
    return sortedBy(&RecordKey::downloadPosition);
}

const RecordKey* rowOf(QStringView key) {
    for (const RecordKey& row : records) {
        if (row.holds(key))
            return &row;
    }
    return nullptr;
}

bool isRecordKey(QStringView key) {
    return rowOf(key) != nullptr;
}

// A record row decides first. Otherwise a teacher key must match exactly or, for trimester_, by
// prefix, so "trimester_2" is removed.
bool removedAtSignOut(QStringView key) {
    if (const RecordKey* row = rowOf(key))
        return row->removedAtSignOut;
    return std::any_of(teacherKeys.begin(), teacherKeys.end(), [key](const TeacherKey& teacher) {
        return teacher.isPrefix ? key.startsWith(teacher.key) : key == teacher.key;
    });
}

bool removedByLocalReset(QStringView key) {
    const RecordKey* row = rowOf(key);
    return row && row->removedByLocalReset;
}

} // namespace RecordKeys
