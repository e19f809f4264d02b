#pragma once

#include <QString>

// A complete demonstration school in the local record, so that a new teacher
// sees every screen filled: "Plan de Ayutla" with group 1º A of the current
// school year, its school calendar, 25 students, 20 traits, two graded
// activities per trait and trimester, and a grade for every student on every
// activity. Recognised by its school code. Works on the stored JSON lists
// directly, not through the data stores: callers reload the stores after.
// Class-wide and synchronous, like the preference store it writes.
class DemoSeederService {
public:
    DemoSeederService() = delete;

    static inline const QString demoClave = QStringLiteral("00DTV9999Z");

    // Removes any demo school first, then writes a new one. True when all of
    // it was written; false when a step failed (the keys written before stay,
    // and the next seeding removes them). Never throws.
    static bool seedDemoSchool();

    // Removes every demo school with its groups, trait keys, students,
    // activities, grades and school calendars. Attendance marks stay. Writes
    // nothing when no demo school is stored. Throws when a stored list
    // cannot be read or written.
    static void clearDemoSchool();
};
