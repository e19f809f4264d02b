/*
 * Splits a class list into random teams. generateTeams works out the team count from the chosen
 * mode, shuffles a copy of the students, deals them round-robin into teams and gives the teams
 * shuffled names. The other functions serve the team setup: the counts it offers, the preview text
 * for a choice, each team's colour and the grid's column count. All randomness comes from the
 * RandomSource passed in.
 */
#include "pages/herramientas/equipos_logic.h"

#include "services/platform.h"

namespace EquiposLogic {

// Fisher–Yates from the back: each position i swaps with an index drawn by bounded(i + 1). Lists
// of zero or one item are left unchanged.
template <typename T> void shuffle(QList<T>& list, RandomSource& random) {
    for (qsizetype i = list.size() - 1; i > 0; --i) {
        const auto j = qsizetype(random.bounded(quint32(i + 1)));
        if (j != i)
            list.swapItemsAt(i, j);
    }
}
// Explicit instantiations let other translation units call the template, which is defined only
// here.
template void shuffle<Alumno>(QList<Alumno>&, RandomSource&);
template void shuffle<QString>(QList<QString>&, RandomSource&);

// Empty below kMinAlumnos; otherwise every k from 2 to n / 2, so each team gets at least two
// students. For n = 7 the list is 2 and 3.
QList<int> validTeamCounts(int n) {
    QList<int> counts;
    if (n < kMinAlumnos)
        return counts;
    for (int k = 2; k <= n / 2; ++k)
        counts.append(k);
    return counts;
}

// For n = 23 and k = 4: q = 5 and r = 3, which gives "3 de 6 y 1 de 5". Round-robin dealing puts
// the extra students into the first r teams.
QString distributionLabel(int n, int k) {
    if (k <= 0)
        return {};
    const int q = n / k;
    const int r = n % k;
    if (r > 0)
        return QStringLiteral("%1 de %2 y %3 de %4").arg(r).arg(q + 1).arg(k - r).arg(q);
    return QStringLiteral("%1 equipos de %2").arg(k).arg(q);
}

// For n = 23 and s = 5 the preview is 4 teams with "+3 extra". generateTeams then deals those 3
// extra students into the existing 4 teams, so some teams end up larger than s.
QString participantLabel(int n, int s) {
    if (s <= 0)
        return {};
    const int t = n / s;
    const int r = n % s;
    if (r > 0)
        return QStringLiteral("%1 por equipo → %2 equipos (+%3 extra)").arg(s).arg(t).arg(r);
    return QStringLiteral("%1 por equipo → %2 equipos ✓").arg(s).arg(t);
}

QString previewLabel(ModoEquipo modo, int n, int chosen) {
    return modo == ModoEquipo::porCantidad ? distributionLabel(n, chosen) : participantLabel(n, chosen);
}

// Zero for a non-positive choice or an empty class, which makes generateTeams return no teams.
int teamCount(ModoEquipo modo, int n, int chosen) {
    if (chosen <= 0 || n <= 0)
        return 0;
    return modo == ModoEquipo::porCantidad ? chosen : n / chosen;
}

// Deals student i to team i % k, so team sizes differ by at most one. With fewer students than k,
// the last teams stay empty.
QList<QList<Alumno>> distributeIntoTeams(const QList<Alumno>& alumnos, int k) {
    QList<QList<Alumno>> teams;
    if (k <= 0)
        return teams;
    teams.resize(k);
    for (qsizetype i = 0; i < alumnos.size(); ++i)
        teams[i % k].append(alumnos.at(i));
    return teams;
}

const QStringList& teamNames() {
    static const QStringList names{
        QStringLiteral("Equipo Águilas"),     QStringLiteral("Equipo Jaguares"),
        QStringLiteral("Equipo Delfines"),    QStringLiteral("Equipo Colibríes"),
        QStringLiteral("Equipo Halcones"),    QStringLiteral("Equipo Lobos"),
        QStringLiteral("Equipo Mariposas"),   QStringLiteral("Equipo Cóndores"),
        QStringLiteral("Equipo Tucanes"),     QStringLiteral("Equipo Quetzales"),
        QStringLiteral("Equipo Venados"),     QStringLiteral("Equipo Pumas"),
        QStringLiteral("Equipo Linces"),      QStringLiteral("Equipo Osos"),
        QStringLiteral("Equipo Zorros"),      QStringLiteral("Equipo Panteras"),
        QStringLiteral("Equipo Leones"),      QStringLiteral("Equipo Tigres"),
        QStringLiteral("Equipo Mantarrayas"), QStringLiteral("Equipo Orcas"),
        QStringLiteral("Equipo Tortugas"),    QStringLiteral("Equipo Ajolotes"),
        QStringLiteral("Equipo Armadillos"),  QStringLiteral("Equipo Mapaches"),
        QStringLiteral("Equipo Búhos"),       QStringLiteral("Equipo Coyotes"),
        QStringLiteral("Equipo Garzas"),      QStringLiteral("Equipo Iguanas"),
        QStringLiteral("Equipo Manatíes"),    QStringLiteral("Equipo Pelícanos"),
    };
    return names;
}

// Shuffles a copy of the 30 names and takes the first k. Past 30, teams are numbered from the next
// position, so k = 32 adds Equipo 31 and Equipo 32. A negative k gives an empty list.
QStringList pickTeamNames(int k, RandomSource& random) {
    QStringList names = teamNames();
    shuffle(names, random);
    QStringList picked = names.mid(0, qMax(0, k));
    for (int i = int(picked.size()); i < k; ++i)
        picked.append(QStringLiteral("Equipo %1").arg(i + 1));
    return picked;
}

QColor teamColor(int index, const QColor& primary) {
    static const QRgb fixed[] = {0xFF2E6B47, 0xFF3B6FA0, 0xFFD6A033, 0xFF9B59B6, 0xFFE67E22, 0xFF1ABC9C,
                                 0xFFC0392B, 0xFF2980B9, 0xFF8E44AD, 0xFF27AE60, 0xFFF39C12};
    // Wraps any index, negatives included, into 0..11: 13 becomes 1 and −1 becomes 11. Slot 0
    // takes the caller's primary colour; slots 1 to 11 take the fixed list.
    const int i = ((index % 12) + 12) % 12;
    return i == 0 ? primary : QColor::fromRgba(fixed[i - 1]);
}

// Up to three teams sit in one row of k columns (at least one column, even for zero teams); four
// to six teams use three columns, and more use four.
int gridColumns(int k) {
    if (k <= 3)
        return qMax(1, k);
    return k <= 6 ? 3 : 4;
}

Equipos generateTeams(const QList<Alumno>& alumnos, ModoEquipo modo, int chosen, RandomSource& random) {
    Equipos out;
    const int k = teamCount(modo, int(alumnos.size()), chosen);
    if (k <= 0)
        return out;
    QList<Alumno> shuffled = alumnos;
    shuffle(shuffled, random);
    out.teams = distributeIntoTeams(shuffled, k);
    out.names = pickTeamNames(k, random);
    return out;
}

} // namespace EquiposLogic
