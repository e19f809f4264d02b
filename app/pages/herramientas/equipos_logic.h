#pragma once

// The team maker's rules: which numbers can be chosen, the preview text,
// dealing the shuffled students into teams and naming them. The draws go
// through a RandomSource, so tests can pin them.

#include "models/alumno.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class RandomSource;

enum class ModoEquipo {
    porCantidad,      // the chosen number is the number of teams
    porParticipantes, // the chosen number is the number of students per team
};

namespace EquiposLogic {

// Fewer students than this show the message instead of the settings.
inline constexpr int kMinAlumnos = 4;

// The numbers either mode offers: 2 .. n / 2, none below 4 students.
QList<int> validTeamCounts(int n);

// "1 de 7 y 3 de 6" or "5 equipos de 5", for n students in k teams.
QString distributionLabel(int n, int k);
// "4 por equipo → 6 equipos (+1 extra)" or "5 por equipo → 5 equipos ✓".
QString participantLabel(int n, int s);
QString previewLabel(ModoEquipo modo, int n, int chosen);

// How many teams the choice makes (0 when it makes none).
int teamCount(ModoEquipo modo, int n, int chosen);

// Student i into team i mod k: sizes differ by at most one, the first
// n mod k teams having the extra member.
QList<QList<Alumno>> distributeIntoTeams(const QList<Alumno>& alumnos, int k);

// The thirty names, in their fixed order.
const QStringList& teamNames();
// k names from a shuffled copy of the list; past the thirtieth team (only
// possible with 62 students or more) the teams are "Equipo 31", "Equipo 32"...
QStringList pickTeamNames(int k, RandomSource& random);

// The colour of team i: the primary colour first, then eleven fixed ones,
// repeating from the thirteenth team.
QColor teamColor(int index, const QColor& primary);

// Columns of the result grid for k teams.
int gridColumns(int k);

struct Equipos {
    QList<QList<Alumno>> teams;
    QStringList names;
};
// Shuffles the students, deals them and names the teams; empty when the
// choice makes no team.
Equipos generateTeams(const QList<Alumno>& alumnos, ModoEquipo modo, int chosen, RandomSource& random);

// Fisher-Yates over the source's draws.
template <typename T> void shuffle(QList<T>& list, RandomSource& random);

} // namespace EquiposLogic
