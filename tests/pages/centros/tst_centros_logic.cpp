// The schools screen's and the record forms' rules as tables.

#include "pages/centros/centros_logic.h"

#include <QTest>

using namespace CentrosLogic;

// Registers std::optional<QString> with the meta-type system so it can serve as a QTest column
// type and be read by QFETCH.
Q_DECLARE_METATYPE(std::optional<QString>)

class TestCentrosLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An empty message means the text passes. Emptiness is judged after trimming, but lengths
    // count blanks. Three blanks fail as empty, while " Ab" clears the name's minimum that "Ab"
    // misses. For the letter, " ab  " is five characters and passes, while "  ab  " is six and
    // fails. The code may be empty and allows up to 15 characters, blanks included.
    void textChecks_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const QString obligatorio = QStringLiteral("El nombre es obligatorio");
        const QString corto = QStringLiteral("El nombre debe ser más largo");
        QTest::newRow("school name empty") << "nombre" << "" << obligatorio;
        QTest::newRow("school name blanks") << "nombre" << "   " << obligatorio;
        QTest::newRow("school name two letters") << "nombre" << "Ab" << corto;
        QTest::newRow("school name three with a leading blank") << "nombre" << " Ab" << "";
        QTest::newRow("code empty") << "clave" << "" << "";
        QTest::newRow("code 15") << "clave" << "123456789012345" << "";
        QTest::newRow("code 16") << "clave" << "1234567890123456"
                                 << "La clave no puede exceder 15 caracteres";
        QTest::newRow("code 15 with blanks counted") << "clave" << " 2345678901234 " << "";
        QTest::newRow("letter empty") << "grupoLetra" << "" << "El grupo es obligatorio";
        QTest::newRow("letter blanks") << "grupoLetra" << "  " << "El grupo es obligatorio";
        QTest::newRow("letter six") << "grupoLetra" << "ABCDEF" << "Máximo 5 caracteres";
        QTest::newRow("letter two in blanks, five in all") << "grupoLetra" << " ab  " << "";
        QTest::newRow("letter two in blanks, six in all") << "grupoLetra" << "  ab  " << "Máximo 5 caracteres";
        QTest::newRow("given names blanks") << "nombres" << " " << obligatorio;
        QTest::newRow("given names") << "nombres" << "Ana" << "";
        QTest::newRow("first surname empty") << "apellidoPaterno" << ""
                                             << "El apellido paterno es obligatorio";
    }
    // Dispatches on the field column; any name not matched falls through to the first-surname
    // check.
    void textChecks() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QString got;
        if (field == QLatin1String("nombre"))
            got = checkNombreEscuela(text);
        else if (field == QLatin1String("clave"))
            got = checkClave(text);
        else if (field == QLatin1String("grupoLetra"))
            got = checkGrupoLetra(text);
        else if (field == QLatin1String("nombres"))
            got = checkNombres(text);
        else
            got = checkApellidoPaterno(text);
        QCOMPARE(got, message);
    }

    // A null QVariant means nothing was chosen and fails each choice with its own message. Any
    // stored string passes, even when the list does not offer it.
    void choiceChecks() {
        QCOMPARE(checkGrado(QVariant()), QStringLiteral("Selecciona un grado"));
        QCOMPARE(checkCiclo(QVariant()), QStringLiteral("Selecciona un ciclo"));
        QCOMPARE(checkGenero(QVariant()), QStringLiteral("Selecciona un género"));
        // A stored value none of the items shows is kept and passes.
        QCOMPARE(checkGrado(QStringLiteral("1º")), QString());
        QCOMPARE(checkCiclo(QStringLiteral("2024-2025")), QString());
    }

    // Ages run from 10 to 20 inclusive, hence eleven items. Cycles start at 2024-2025 and end at
    // 2029-2030.
    void dropDownItems() {
        QCOMPARE(edades().size(), 11);
        QCOMPARE(edades().first(), 10);
        QCOMPARE(edades().last(), 20);
        QCOMPARE(edadTexto(10), QStringLiteral("10 años"));
        QCOMPARE(grados().size(), 3);
        QCOMPARE(ciclosEscolares().first(), QStringLiteral("2024-2025"));
        QCOMPARE(ciclosEscolares().last(), QStringLiteral("2029-2030"));
    }

    // The clave column tells an untyped field, an empty optional, from a typed-and-emptied one, an
    // empty string. In add mode both are kept as given and both list as the no-code text, and
    // typed text keeps its blanks. In edit mode only the untouched field falls back to the stored
    // code.
    void centroRecord_data() {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<std::optional<QString>>("clave");
        QTest::addColumn<std::optional<QString>>("expectedClave");
        QTest::addColumn<QString>("listed");
        using O = std::optional<QString>;
        QTest::newRow("add, never typed: absent") << false << O() << O() << "Sin clave registrada";
        QTest::newRow("add, typed and emptied: empty")
            << false << O(QString()) << O(QString()) << "Sin clave registrada";
        QTest::newRow("add, typed as is") << false << O(QStringLiteral(" 23DTV0001K ")) << O(QStringLiteral(" 23DTV0001K "))
                                          << " 23DTV0001K ";
        QTest::newRow("edit, untouched keeps the stored code")
            << true << O() << O(QStringLiteral("23DTV0099Z")) << "23DTV0099Z";
        QTest::newRow("edit, emptied") << true << O(QString()) << O(QString()) << "Sin clave registrada";
    }
    // Every row builds from the same stored school, passed only in edit mode. The id is then the
    // stored c1, otherwise the supplied new. The name keeps its surrounding blanks, and the result
    // is not deleted in either mode.
    void centroRecord() {
        QFETCH(bool, edit);
        QFETCH(std::optional<QString>, clave);
        QFETCH(std::optional<QString>, expectedClave);
        QFETCH(QString, listed);
        const CentroTrabajo stored(QStringLiteral("c1"), QStringLiteral("Vieja"), QStringLiteral("23DTV0099Z"),
                                   QStringLiteral("3"), std::nullopt, QStringLiteral("Chunhuhub"), true);
        CentroFields fields;
        fields.nombre = QStringLiteral(" Nueva ");
        fields.clave = clave;
        const CentroTrabajo centro =
            buildCentro(edit ? std::optional<CentroTrabajo>(stored) : std::nullopt, fields, QStringLiteral("new"));
        QCOMPARE(centro.id, edit ? QStringLiteral("c1") : QStringLiteral("new"));
        QCOMPARE(centro.nombre, QStringLiteral(" Nueva "));
        QCOMPARE(centro.clave, expectedClave);
        QCOMPARE(claveTexto(centro), listed);
        QVERIFY(!centro.isDeleted);
        // Fields left alone in edit mode keep the stored values.
        QCOMPARE(centro.sector, edit ? std::optional<QString>(QStringLiteral("3")) : std::nullopt);
        // The stored school's zona is already empty, so both modes give an empty zona.
        QCOMPARE(centro.zona, std::optional<QString>());
        QCOMPARE(centro.comunidad, edit ? std::optional<QString>(QStringLiteral("Chunhuhub")) : std::nullopt);
    }

    // Letters are trimmed and upper-cased, so " b " becomes B and " ab  " becomes AB. The grade is
    // stored as given, including a 1º that no list item shows.
    void grupoRecord_data() {
        QTest::addColumn<QVariant>("grado");
        QTest::addColumn<QString>("letra");
        QTest::addColumn<QString>("storedGrado");
        QTest::addColumn<QString>("storedLetra");
        QTest::newRow("lower-case letter between blanks") << QVariant(QStringLiteral("Primer grado")) << " b "
                                                          << "Primer grado" << "B";
        QTest::newRow("two letters in blanks") << QVariant(QStringLiteral("Tercer grado")) << " ab  "
                                               << "Tercer grado" << "AB";
        QTest::newRow("demo group's grade kept") << QVariant(QStringLiteral("1º")) << "A" << "1º" << "A";
    }
    // Every row edits group g1, so the id stays g1 despite the new id offered, and the cycle
    // becomes the form's 2025-2026. The generated name is compared with one built from the
    // expected grade, letter and cycle, with empty id and school.
    void grupoRecord() {
        QFETCH(QVariant, grado);
        QFETCH(QString, letra);
        QFETCH(QString, storedGrado);
        QFETCH(QString, storedLetra);
        const Grupo original(QStringLiteral("g1"), QStringLiteral("c1"), QStringLiteral("1º"), QStringLiteral("A"),
                             QStringLiteral("2024-2025"));
        GrupoFields fields{grado, letra, QStringLiteral("2025-2026")};
        const Grupo grupo = buildGrupo(original, QStringLiteral("c1"), fields, QStringLiteral("new"));
        QCOMPARE(grupo.id, QStringLiteral("g1"));
        QCOMPARE(grupo.grado, storedGrado);
        QCOMPARE(grupo.grupoLetra, storedLetra);
        QCOMPARE(grupo.cicloEscolar, QStringLiteral("2025-2026"));
        QCOMPARE(grupo.nombreGenerado(), Grupo(QString(), QString(), storedGrado, storedLetra,
                                               QStringLiteral("2025-2026")).nombreGenerado());
    }

    // Here names are trimmed, unlike the school name. A field typed with blanks only becomes an
    // empty string, while one never typed stays absent. The age QVariant becomes an optional int,
    // absent when null. curp has no field and stays absent in add mode.
    void alumnoRecordAddMode() {
        AlumnoFields fields;
        fields.nombres = QStringLiteral("  Ana María ");
        fields.apellidoPaterno = QStringLiteral(" Canul ");
        fields.apellidoMaterno = QStringLiteral("   "); // typed, blanks only
        // matricula and observaciones never typed
        fields.genero = QStringLiteral("Femenino");
        fields.edad = 12;
        const Alumno a = buildAlumno(std::nullopt, QStringLiteral("g1"), fields, QStringLiteral("new"));
        QCOMPARE(a.id, QStringLiteral("new"));
        QCOMPARE(a.grupoId, QStringLiteral("g1"));
        QCOMPARE(a.nombres, QStringLiteral("Ana María"));
        QCOMPARE(a.apellidoPaterno, QStringLiteral("Canul"));
        QCOMPARE(a.apellidoMaterno, std::optional<QString>(QString()));
        QCOMPARE(a.matricula, std::optional<QString>());
        QCOMPARE(a.observaciones, std::optional<QString>());
        QCOMPARE(a.edad, std::optional<int>(12));
        QCOMPARE(a.curp, std::optional<QString>());
        fields.edad = QVariant();
        QCOMPARE(buildAlumno(std::nullopt, QStringLiteral("g1"), fields, QStringLiteral("n")).edad,
                 std::optional<int>());
    }

    // In edit mode the id and the curp come from the stored student, and the typed fields come
    // from the form, so the changed nombres is taken.
    void alumnoRecordEditKeepsWhatTheFormDoesNotShow() {
        Alumno stored(QStringLiteral("a1"), QStringLiteral("g1"), QStringLiteral("Pech"), QStringLiteral("Ek"),
                      QStringLiteral("Luis"), QStringLiteral("Masculino"), QStringLiteral("M-01"), 13,
                      QStringLiteral("Usa lentes"), QStringLiteral("PEEL100101HQRCKS09"));
        AlumnoFields fields;
        fields.nombres = QStringLiteral("Luis Ángel");
        fields.apellidoPaterno = QStringLiteral("Pech");
        fields.apellidoMaterno = QStringLiteral("Ek");
        fields.matricula = QStringLiteral("M-01");
        fields.observaciones = QStringLiteral("Usa lentes");
        fields.genero = QStringLiteral("Hombre"); // a stored value outside the list, kept
        fields.edad = 13;
        const Alumno a = buildAlumno(stored, QStringLiteral("g1"), fields, QStringLiteral("new"));
        QCOMPARE(a.id, QStringLiteral("a1"));
        QCOMPARE(a.nombres, QStringLiteral("Luis Ángel"));
        QCOMPARE(a.curp, std::optional<QString>(QStringLiteral("PEEL100101HQRCKS09")));
        QCOMPARE(a.genero, QStringLiteral("Hombre"));
    }

    // gruposDe keeps school c1's groups in input order and skips g2 of c2. The header embeds the
    // count in parentheses, and findCentro on an empty list finds nothing.
    void listsKeepOnlyTheirOwnRecords() {
        const QList<Grupo> grupos{Grupo(QStringLiteral("g1"), QStringLiteral("c1"), QStringLiteral("1º"), QStringLiteral("A"), {}),
                                  Grupo(QStringLiteral("g2"), QStringLiteral("c2"), QStringLiteral("1º"), QStringLiteral("B"), {}),
                                  Grupo(QStringLiteral("g3"), QStringLiteral("c1"), QStringLiteral("2º"), QStringLiteral("A"), {})};
        const QList<Grupo> mine = gruposDe(grupos, QStringLiteral("c1"));
        QCOMPARE(mine.size(), 2);
        QCOMPARE(mine.at(0).id, QStringLiteral("g1"));
        QCOMPARE(mine.at(1).id, QStringLiteral("g3"));
        QCOMPARE(alumnosHeader(3), QStringLiteral("Alumnos Matriculados (3)"));
        QVERIFY(!findCentro({}, QStringLiteral("x")));
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this file.
QTEST_MAIN(TestCentrosLogic)
#include "tst_centros_logic.moc"
