/*
 * Tests the app's form kit under the start-up look. It covers validators; outlined text fields,
 * drop-downs and text areas with their error messages and edited state; eliding labels; the busy
 * button and the switch; the flow, grid and responsive-row layouts; and the Spanish date and
 * date-range pickers. Many tests show a real window and wait until it is active or a widget has
 * focus, because focus, popups, tooltips and relayout only happen in a live window. Colour checks
 * count pixels in a grab of the widget. maybeSaveShot writes a picture only when KIT_SHOTS_DIR is
 * set, so the tests never depend on it.
 */
#include "fixtures/screen_support.h"
#include "fixtures/waits.h"
#include "kit_test_support.h"

#include "widgets/busy_button.h"
#include "widgets/circular_spinner.h"
#include "widgets/date_picker_dialog.h"
#include "widgets/eliding_label.h"
#include "widgets/flow_layout.h"
#include "widgets/outlined_dropdown.h"
#include "widgets/outlined_text_area.h"
#include "widgets/outlined_text_field.h"
#include "widgets/responsive_grid.h"
#include "widgets/responsive_row.h"
#include "widgets/switch.h"
#include "widgets/validators.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

namespace {

// Maps a data-row name to a validator. Every validator uses the same message, "falla", so a test
// only checks whether a message came back. Any name not listed, "code" included, falls through to
// the custom length check.
Validator validatorNamed(const QString& name) {
    const QString m = QStringLiteral("falla");
    if (name == QLatin1String("required"))
        return Validators::required(m);
    if (name == QLatin1String("notEmpty"))
        return Validators::notEmpty(m);
    if (name == QLatin1String("min3"))
        return Validators::minLength(3, m);
    if (name == QLatin1String("max5"))
        return Validators::maxLength(5, m);
    if (name == QLatin1String("email"))
        return Validators::email(m);
    // School codes: empty passes, more than 15 characters fail.
    return Validators::custom([](const QString& t) { return t.size() <= 15; }, m);
}

// Finds the field's error label by its object name; a test that dereferences the result assumes
// the field created such a label.
QLabel* messageOf(QWidget* field) {
    return field->findChild<QLabel*>(QStringLiteral("fieldMessage"));
}

// One notch of the wheel, downwards, over `w`'s centre, delivered as the
// window system would: to the widget under the pointer first.
void wheelDown(QWidget* w) {
    // The centre is in widget coordinates; for example, a 200×40 box gives (100, 20), which
    // mapToGlobal then turns into the screen position.
    const QPointF at = QRectF(w->rect()).center();
    // An angle delta of (0, -120) is one standard wheel notch, and a negative y means scrolling
    // down. The pixel delta is left empty and the direction is not inverted.
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Only a wheel event from the window system goes on to the parents
    // (sendEvent() would mark it as the program's own).
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    // notify hands the event straight to w, so if the combo box ignores it, Qt passes it on to the
    // scroll area behind it.
    qApp->notify(w, &wheel);
}

// Showing a window does not make it active, yet focus, popups and keyboard input in later tests
// need an active window. A failing QVERIFY here marks the test failed but returns only from this
// helper, so the caller carries on.
void activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
}

} // namespace

class TestFormWidgets : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests, so every widget is built under the same fonts, locale and
    // palette.
    void initTestCase() { installKitLook(); }

    void validators_data() {
        QTest::addColumn<QString>("validator");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("passes");
        // A validator's result is its message on failure and an empty string on success, as the
        // validators() test reads it.
        QTest::newRow("required: empty") << "required" << QVariant(QString()) << false;
        QTest::newRow("required: blanks only") << "required" << QVariant(QStringLiteral("   ")) << false;
        // An invalid QVariant counts as no value, while the number 12 in the next rows counts as a
        // chosen value even though it is not text.
        QTest::newRow("required: no value") << "required" << QVariant() << false;
        QTest::newRow("required: text") << "required" << QVariant(QStringLiteral("a")) << true;
        QTest::newRow("required: a chosen number") << "required" << QVariant(12) << true;
        // Unlike required, notEmpty does not trim, so two blanks count as filled.
        QTest::newRow("notEmpty: blanks count as filled")
            << "notEmpty" << QVariant(QStringLiteral("  ")) << true;
        QTest::newRow("notEmpty: empty") << "notEmpty" << QVariant(QString()) << false;
        QTest::newRow("min 3: two letters") << "min3" << QVariant(QStringLiteral("ab")) << false;
        QTest::newRow("min 3: leading blank counts") << "min3" << QVariant(QStringLiteral(" ab")) << true;
        // Four blanks fail even though four is more than three, while " ab" passes. Blanks count
        // towards the length, but text made only of blanks does not pass.
        QTest::newRow("min 3: blanks only") << "min3" << QVariant(QStringLiteral("    ")) << false;
        QTest::newRow("max 5: six letters") << "max5" << QVariant(QStringLiteral("ABCDEF")) << false;
        QTest::newRow("max 5: five with blanks") << "max5" << QVariant(QStringLiteral(" AB  ")) << true;
        // Empty text fails maxLength as well, so this validator also rejects an empty field.
        QTest::newRow("max 5: empty") << "max5" << QVariant(QString()) << false;
        QTest::newRow("email: empty passes") << "email" << QVariant(QString()) << true;
        QTest::newRow("email: plain") << "email" << QVariant(QStringLiteral("ana@escuela.mx")) << true;
        // Surrounding blanks are trimmed before the address is checked, but the row with a blank
        // inside still fails.
        QTest::newRow("email: trimmed")
            << "email" << QVariant(QStringLiteral(" ana@escuela.edu.mx ")) << true;
        QTest::newRow("email: no domain dot") << "email" << QVariant(QStringLiteral("ana@escuela")) << false;
        QTest::newRow("email: blank inside")
            << "email" << QVariant(QStringLiteral("ana lopez@x.mx")) << false;
        QTest::newRow("email: two at signs") << "email" << QVariant(QStringLiteral("a@b@c.mx")) << false;
        // Fifteen characters is the longest that passes; the next row has sixteen and fails.
        QTest::newRow("code: 15 pass") << "code" << QVariant(QStringLiteral("123456789012345")) << true;
        QTest::newRow("code: 16 fail") << "code" << QVariant(QStringLiteral("1234567890123456")) << false;
        QTest::newRow("code: empty passes") << "code" << QVariant(QString()) << true;
    }

    void validators() {
        QFETCH(QString, validator);
        QFETCH(QVariant, value);
        QFETCH(bool, passes);
        // A validator built by name is called directly on the QVariant, and an empty result means
        // it passed.
        QCOMPARE(validatorNamed(validator)(value).isEmpty(), passes);
    }

    // Validators run in order and only the first failure's message is kept: empty text fails
    // required, and "ab" passes required but fails the length check.
    void firstFailingValidatorGivesTheMessage() {
        OutlinedTextField field(QStringLiteral("Nombre de la escuela *"));
        field.setValidators({Validators::required(QStringLiteral("El nombre es obligatorio")),
                             Validators::minLength(3, QStringLiteral("El nombre debe ser más largo"))});
        field.show();
        QVERIFY(!field.validate());
        QCOMPARE(field.errorText(), QStringLiteral("El nombre es obligatorio"));
        QVERIFY(messageOf(&field)->isVisible());
        QCOMPARE(messageOf(&field)->text(), QStringLiteral("El nombre es obligatorio"));
        field.setText(QStringLiteral("ab"));
        QVERIFY(!field.validate());
        QCOMPARE(field.errorText(), QStringLiteral("El nombre debe ser más largo"));
        // " ab" is three characters including the blank, so it meets the minimum of three.
        field.setText(QStringLiteral(" ab"));
        QVERIFY(field.validate());
        QVERIFY(!messageOf(&field)->isVisible());
        // The border turns red only while a message shows.
        field.setText(QString());
        field.validate();
        maybeSaveShot(&field, QStringLiteral("field_error"));
        // More than 50 pixels close to this red, with each channel within 30, means a whole border
        // is drawn in it, not just a few blended pixels.
        QVERIFY(countPixels(field.grab().toImage(), QColor(0xFFD32F2F), 30) > 50);
    }

    void validateAllShowsEveryMessage() {
        OutlinedTextField a(QStringLiteral("Nombres"));
        OutlinedTextField b(QStringLiteral("Ape. Paterno"));
        for (auto* f : {&a, &b})
            f->setValidators({Validators::notEmpty(QStringLiteral("Requerido"))});
        // Checks that validateAll runs every field instead of stopping at the first failure: it
        // returns false, yet both fields get their message.
        QVERIFY(!OutlinedField::validateAll({&a, &b}));
        QCOMPARE(a.errorText(), QStringLiteral("Requerido"));
        QCOMPARE(b.errorText(), QStringLiteral("Requerido"));
        a.setText(QStringLiteral("  ")); // blanks count here
        b.setText(QStringLiteral("López"));
        QVERIFY(OutlinedField::validateAll({&a, &b}));
    }

    void maskedFieldTogglesWithTheEye() {
        OutlinedTextField field(QStringLiteral("Contraseña"));
        field.setObscured(true);
        field.show();
        // The eye button is found by its object name, and its icon is read from the "iconName"
        // property; the test relies on both.
        auto* eye = field.findChild<QToolButton*>(QStringLiteral("obscureToggle"));
        QVERIFY(eye);
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility_off"));
        eye->click();
        QCOMPARE(field.lineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye->property("iconName").toString(), QStringLiteral("visibility"));
        eye->click();
        // A second click puts the mask back.
        QVERIFY(field.isObscured());
    }

    void onlyTypingMarksAFieldEdited() {
        OutlinedTextField field(QStringLiteral("Apellido Materno (Opcional)"));
        QSignalSpy submitted(&field, &OutlinedTextField::submitted);
        field.show();
        // Text set from code does not count as an edit.
        field.setText(QStringLiteral("Ruiz"));
        QVERIFY(!field.wasEdited());
        // Clearing first means the typed keys make the whole text, not text appended after "Ruiz".
        field.setText(QString());
        QTest::keyClicks(field.lineEdit(), QStringLiteral("Rios"));
        QVERIFY(field.wasEdited());
        QCOMPARE(field.text(), QStringLiteral("Rios"));
        // Return in the line edit emits submitted once.
        QTest::keyClick(field.lineEdit(), Qt::Key_Return);
        QCOMPARE(submitted.count(), 1);
    }

    void dropdownKeepsAValueOutsideItsItems() {
        OutlinedDropdown grado(QStringLiteral("Grado *"));
        grado.addItems({QStringLiteral("Primer grado"), QStringLiteral("Segundo grado"),
                        QStringLiteral("Tercer grado")});
        grado.setValidators({Validators::required(QStringLiteral("Selecciona un grado"))});
        QVERIFY(!grado.validate());
        QCOMPARE(grado.errorText(), QStringLiteral("Selecciona un grado"));

        // A value that matches no item leaves the index at -1 but is still kept as the value, and
        // it satisfies required.
        grado.setValue(QStringLiteral("1º"));
        QCOMPARE(grado.currentIndex(), -1);
        QCOMPARE(grado.value(), QVariant(QStringLiteral("1º")));
        QVERIFY(grado.validate());

        QSignalSpy changed(&grado, &OutlinedDropdown::valueChanged);
        // A change made through the combo box emits valueChanged once. For items added without
        // data, the value is the item's text.
        grado.comboBox()->setCurrentIndex(1);
        QCOMPARE(grado.value(), QVariant(QStringLiteral("Segundo grado")));
        QCOMPARE(changed.count(), 1);
        grado.setValue(QStringLiteral("Tercer grado"));
        // setValue with an item's text selects that item, here index 2.
        QCOMPARE(grado.currentIndex(), 2);

        OutlinedDropdown edad(QStringLiteral("Edad (Opcional)"));
        // Items carry their age as int data. setValue(12) finds the item whose data is 12, the
        // third one, and value() returns that data rather than the text.
        for (int years = 10; years <= 20; ++years)
            edad.addItem(QString::number(years) + QStringLiteral(" años"), years);
        edad.setValue(12);
        QCOMPARE(edad.comboBox()->currentText(), QStringLiteral("12 años"));
        QCOMPARE(edad.value(), QVariant(12));
    }

    // Tabbing into a drop-down (as a dialog opening on it does) chooses
    // nothing: an empty one stays empty, and a value that is none of its
    // items stays.
    void focusingADropdownChoosesNothing() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* grado = new OutlinedDropdown(QStringLiteral("Grado *"), &window);
        grado->addItems({QStringLiteral("Primer grado"), QStringLiteral("Segundo grado")});
        auto* ciclo = new OutlinedDropdown(QStringLiteral("Ciclo escolar *"), &window);
        ciclo->addItems({QStringLiteral("2024-2025"), QStringLiteral("2025-2026")});
        // This value is none of the items, so the combo box starts with no current index.
        ciclo->setValue(QStringLiteral("2019-2020"));
        layout->addWidget(grado);
        layout->addWidget(ciclo);
        window.show();
        // The window must be active, or setFocus would not actually move focus.
        QVERIFY(QTest::qWaitForWindowActive(&window, waits::kMs));
        QSignalSpy changed(grado, &OutlinedDropdown::valueChanged);
        for (OutlinedDropdown* box : {grado, ciclo}) {
            // TabFocusReason stands for tabbing into the field; each box must still have no
            // current index once it holds focus.
            box->comboBox()->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY_WITH_TIMEOUT(box->comboBox()->hasFocus(), waits::kMs);
            QCOMPARE(box->currentIndex(), -1);
        }
        // grado never had a value, so its value stays an invalid QVariant and no signal fired.
        QVERIFY(!grado->value().isValid());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(ciclo->value(), QVariant(QStringLiteral("2019-2020")));
    }

    // Scrolling a form with the pointer over a drop-down scrolls the form;
    // the value changes only by a click or by the keyboard once the
    // drop-down has focus. A teacher had another state stored this way.
    void wheelOverADropdownScrollsThePage_data() {
        QTest::addColumn<bool>("focused");
        QTest::newRow("pointer passing over it") << false;
        QTest::newRow("just chosen with it") << true;
    }
    void wheelOverADropdownScrollsThePage() {
        QFETCH(bool, focused);
        // The text field, a 60-pixel gap, the drop-down and a 900-pixel gap make the body much
        // taller than the 300-pixel view, so the page has room to scroll down.
        QScrollArea page;
        page.resize(400, 300);
        page.setWidgetResizable(true);
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* nombre = new OutlinedTextField(QStringLiteral("Nombre"));
        column->addWidget(nombre);
        column->addSpacing(60);
        auto* estado = new OutlinedDropdown(QStringLiteral("Estado de la República"));
        estado->addItems({QStringLiteral("Puebla"), QStringLiteral("Querétaro"),
                          QStringLiteral("Quintana Roo"), QStringLiteral("San Luis Potosí")});
        estado->setValue(QStringLiteral("Quintana Roo"));
        column->addWidget(estado);
        column->addSpacing(900);
        page.setWidget(body);
        activate(&page);
        QSignalSpy changed(estado, &OutlinedDropdown::valueChanged);
        QComboBox* box = estado->comboBox();
        // MouseFocusReason gives the combo box focus as after a choice made with a click; the
        // other row gives focus to the name field.
        if (focused)
            box->setFocus(Qt::MouseFocusReason);
        else
            nombre->lineEdit()->setFocus(Qt::TabFocusReason);
        // The combo box's focus must match the row before the wheel is sent.
        QTRY_COMPARE_WITH_TIMEOUT(box->hasFocus(), focused, waits::kMs);
        const int before = page.verticalScrollBar()->value();
        // In both rows the wheel over the combo box must scroll the page and leave its value
        // alone.
        wheelDown(box);
        QVERIFY(page.verticalScrollBar()->value() > before);
        QCOMPARE(estado->value(), QVariant(QStringLiteral("Quintana Roo")));
        QCOMPARE(changed.count(), 0);
        // The wheel never gives it focus.
        QCOMPARE(box->hasFocus(), focused);
        if (focused) {
            // With focus, the keyboard still works: Down moves from Quintana Roo, index 2, to San
            // Luis Potosí, index 3.
            QTest::keyClick(box, Qt::Key_Down);
            QCOMPARE(estado->value(), QVariant(QStringLiteral("San Luis Potosí")));
        }
    }

    // The list opens under the whole field, at least as wide as its border
    // and wide enough for the longest name.
    void dropdownListShowsWholeNames() {
        QWidget page;
        page.resize(520, 320);
        // The field is 280 wide at x = 20 on a 520-wide page, which leaves room for the list to
        // grow to the right.
        auto* escuelas = new OutlinedDropdown(QString(), &page);
        escuelas->setGeometry(20, 20, 280, escuelas->sizeHint().height());
        const QString largo = QStringLiteral("Telesecundaria Lázaro Cárdenas del Río");
        escuelas->addItem(QStringLiteral("ETV 12"), 0);
        escuelas->addItem(largo, 1);
        // Choosing data 0 shows the short "ETV 12", so the box is sized for the short name while
        // the list must fit the long one.
        escuelas->setValue(0);
        activate(&page);
        QComboBox* box = escuelas->comboBox();
        box->showPopup();
        // The popup list lives in its own top-level window, whose width and position are checked.
        QWidget* list = box->view()->window();
        QTRY_VERIFY_WITH_TIMEOUT(list->isVisible(), waits::kMs);
        maybeSaveShot(list, QStringLiteral("dropdown_list"));
        QVERIFY(list->width() >= escuelas->width());
        // The list's left edge must match the field's left edge in screen coordinates.
        QCOMPARE(list->mapToGlobal(QPoint(0, 0)).x(), escuelas->mapToGlobal(QPoint(0, 0)).x());
        const QRect row = box->view()->visualRect(box->model()->index(1, 0));
        // The row holds the name with the room a menu entry keeps around it.
        QVERIFY2(row.width() >= QFontMetrics(box->font()).horizontalAdvance(largo) + 32,
                 qPrintable(QString::number(row.width())));
        // Closes the popup before the page is destroyed.
        box->hidePopup();
    }

    // A long name in a drop-down's box and in an eliding label is cut with
    // an ellipsis at the width there is, recut when that width changes, and
    // shown whole in a plain tooltip while it is cut.
    void longNamesAreCutWithAnEllipsis_data() {
        QTest::addColumn<bool>("dropdown");
        QTest::addColumn<QString>("name");
        const QString largo =
            QStringLiteral("Telesecundaria Benito Juárez García de la Península de Yucatán");
        const QString marcado =
            QStringLiteral("<b>Escuela</b> Telesecundaria Lázaro Cárdenas del Río número 12");
        // The markup-looking rows check that names are shown as plain text: the cut text must be a
        // prefix of the raw string, tags included, and the tooltip must equal it exactly.
        QTest::newRow("drop-down, long name") << true << largo;
        QTest::newRow("drop-down, name that looks like markup") << true << marcado;
        QTest::newRow("label, long name") << false << largo;
        QTest::newRow("label, name that looks like markup") << false << marcado;
    }
    void longNamesAreCutWithAnEllipsis() {
        QFETCH(bool, dropdown);
        QFETCH(QString, name);
        QWidget page;
        auto* row = new QHBoxLayout(&page);
        QWidget* holder = nullptr;
        // shown and room hide which widget is tested, so the same checks apply to the drop-down's
        // box and to the label.
        std::function<QString()> shown;
        std::function<int()> room;
        if (dropdown) {
            auto* escuelas = new OutlinedDropdown(QString(), &page);
            escuelas->setFixedWidth(280);
            escuelas->addItem(name, QStringLiteral("c1"));
            escuelas->addItem(QStringLiteral("Corta"), QStringLiteral("c2"));
            escuelas->setValue(QStringLiteral("c1"));
            holder = escuelas;
            shown = [escuelas] { return escuelas->shownText(); };
            room = [escuelas] { return escuelas->comboBox()->width(); };
            row->addWidget(escuelas);
        } else {
            auto* label = new ElidingLabel(name, 20, QFont::Bold, QColor(Qt::black), &page);
            label->setMaximumWidth(280);
            holder = label;
            shown = [label] { return label->text(); };
            room = [label] { return label->contentsRect().width(); };
            row->addWidget(label);
        }
        row->addStretch(1);
        // The page is 600 wide, but the holder is capped at 280, so both long names must be cut.
        page.resize(600, 120);
        activate(&page);
        const QFontMetrics fm(holder->font());
        // U+2026 is the single-character ellipsis.
        QVERIFY2(shown().endsWith(QChar(0x2026)), qPrintable(shown()));
        // Dropping the ellipsis must leave a prefix of the name, so only the end is cut.
        QVERIFY(name.startsWith(shown().chopped(1)));
        // The cut text must fit the width the widget really has.
        QVERIFY(fm.horizontalAdvance(shown()) <= room());
        QCOMPARE(screentest::shownToolTip(holder), name);
        maybeSaveShot(&page, dropdown ? QStringLiteral("dropdown_elided") : QStringLiteral("label_elided"));

        // Wide enough: the whole name, and no tooltip.
        holder->setFixedWidth(fm.horizontalAdvance(name) + 120);
        page.resize(holder->width() + 60, 120);
        // Lets the resize reach the widget so it can recut its text before the check.
        QCoreApplication::processEvents();
        QCOMPARE(shown(), name);
        QVERIFY(holder->toolTip().isEmpty());
        // Narrow again: cut again.
        holder->setFixedWidth(200);
        QCoreApplication::processEvents();
        QVERIFY(shown().endsWith(QChar(0x2026)));
        QCOMPARE(screentest::shownToolTip(holder), name);
        if (dropdown) {
            // Another, short, item chosen: shown whole.
            auto* escuelas = static_cast<OutlinedDropdown*>(holder);
            // Choosing the short item shows it whole and removes the tooltip.
            escuelas->setValue(QStringLiteral("c2"));
            QCOMPARE(shown(), QStringLiteral("Corta"));
            QVERIFY(holder->toolTip().isEmpty());
        }
    }

    // The notes field: two lines tall, any number of lines (scrolling
    // past two), Enter a new line, Tab on to the next field.
    // A student's row: avatar, name, chip. However long the name, and at
    // whatever width the row gets, the name is cut to the room the row
    // leaves it, on one line, whole in its tooltip while cut and without
    // one while whole, and the chip stays at the row's right edge.
    void nameRowKeepsItsChipInPlace_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("long, with spaces")
            << QStringLiteral("Hernández de la Concepción Domínguez María Guadalupe del Carmen Esperanza");
        QTest::newRow("one long word")
            << QStringLiteral("Xochiquetzalcihuatlmaquiztliyolotzinmaztlitonantzinyohualtepetlicue");
        QTest::newRow("short") << QStringLiteral("Kú Luis Ángel");
        // The rows with line breaks and tabs check that the label shows them on one line while its
        // tooltip keeps the raw name.
        QTest::newRow("with a line break") << QStringLiteral("Kú Luis\nÁngel");
        QTest::newRow("long, with a tab and a line break") << QStringLiteral(
            "Hernández\tde la Concepción Domínguez\r\nMaría Guadalupe del Carmen Esperanza");
    }
    void nameRowKeepsItsChipInPlace() {
        QFETCH(QString, name);
        // Builds the expected one-line text: "\r\n" becomes two spaces, and each lone '\n' or '\t'
        // becomes one space. For example, "Kú Luis\nÁngel" becomes "Kú Luis Ángel". "\r\n" is
        // replaced first, or a lone '\r' would be left behind.
        QString oneLine = name;
        oneLine.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
        oneLine.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\t'), QLatin1Char(' '));
        QWidget row;
        auto* layout = new QHBoxLayout(&row);
        // With no margins, the chip's right edge can be compared straight to the row's width.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(12);
        auto* avatar = new QWidget(&row);
        avatar->setFixedSize(36, 36);
        layout->addWidget(avatar);
        auto* label = new ElidingLabel(name, 14, QFont::Medium, QColor(Qt::black), &row);
        // A stretch of 1 gives the label all the width left over.
        layout->addWidget(label, 1);
        auto* chip = new QWidget(&row);
        chip->setFixedSize(44, 34);
        layout->addWidget(chip);
        row.resize(500, 48);
        activate(&row);
        const QFontMetrics fm(label->font());
        // A short label's height is the height of one line, and the long label must keep it at
        // every width.
        const int oneLineHeight =
            ElidingLabel(QStringLiteral("Kú"), 14, QFont::Medium, QColor(Qt::black)).sizeHint().height();
        // The widths shrink, grow and shrink again, so the label must recut in both directions.
        for (int width : {500, 260, 720, 140}) {
            row.resize(width, 48);
            QCoreApplication::processEvents();
            const QString at = QStringLiteral("at %1: \"%2\"").arg(width).arg(label->text());
            // The fixed parts are 36 + 12 + 12 + 44 = 104, so at 140 the label still gets 36. A
            // long name must not push the row's minimum width past that.
            QVERIFY2(row.minimumSizeHint().width() <= 140, qPrintable(at));
            // For example, at 500 the 44-wide chip must start at x = 456.
            QCOMPARE(chip->x(), width - chip->width());
            QCOMPARE(label->sizeHint().height(), oneLineHeight);
            QVERIFY2(!label->text().contains(QLatin1Char('\n')), qPrintable(at));
            const int room = label->contentsRect().width();
            QVERIFY2(fm.horizontalAdvance(label->text()) <= room, qPrintable(at));
            // The name is shown whole only when its one-line form fits the label's room; otherwise
            // it is cut.
            if (fm.horizontalAdvance(oneLine) <= room) {
                QCOMPARE(label->text(), oneLine);
                QVERIFY2(label->toolTip().isEmpty(), qPrintable(at));
                QVERIFY(!label->isElided());
            } else {
                QVERIFY2(label->text().endsWith(QChar(0x2026)), qPrintable(at));
                QVERIFY2(oneLine.startsWith(label->text().chopped(1)), qPrintable(at));
                // The tooltip holds the raw name, with its line breaks, not the one-line form.
                QCOMPARE(screentest::shownToolTip(label), name);
                QVERIFY(label->isElided());
            }
        }
    }

    void textAreaTakesSeveralLines() {
        QWidget form;
        auto* column = new QVBoxLayout(&form);
        auto* notas = new OutlinedTextArea(QStringLiteral("Observaciones (Opcional)"));
        auto* siguiente = new OutlinedTextField(QStringLiteral("Siguiente"));
        column->addWidget(notas);
        column->addWidget(siguiente);
        activate(&form);
        QPlainTextEdit* edit = notas->textEdit();
        // The box must be at least two lines of the edit's font tall and less than three.
        const int line = QFontMetrics(edit->font()).lineSpacing();
        QVERIFY(edit->height() >= 2 * line);
        QVERIFY(edit->height() < 3 * line);
        // Text set from code is returned by value() and does not mark the area edited.
        notas->setText(QStringLiteral("Guardado antes"));
        QVERIFY(!notas->wasEdited());
        QCOMPARE(notas->value(), QVariant(QStringLiteral("Guardado antes")));
        notas->setText(QString());

        edit->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(edit->hasFocus(), waits::kMs);
        const QStringList lines{QStringLiteral("Usa lentes"), QStringLiteral("Se sienta adelante"),
                                QStringLiteral("Alergia al polen"), QStringLiteral("Llega en transporte")};
        // Return between the lines adds a line break, and four lines overflow a two-line box, so
        // the scroll bar's maximum goes above 0.
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(edit, Qt::Key_Return);
            QTest::keyClicks(edit, lines.at(i));
        }
        QCOMPARE(notas->text(), lines.join(QLatin1Char('\n')));
        QVERIFY(notas->wasEdited());
        QVERIFY(edit->verticalScrollBar()->maximum() > 0);
        // Tab moves focus to the next field instead of inserting a tab, so the text stays
        // unchanged.
        QTest::keyClick(edit, Qt::Key_Tab);
        QTRY_VERIFY_WITH_TIMEOUT(siguiente->lineEdit()->hasFocus(), waits::kMs);
        QCOMPARE(notas->text(), lines.join(QLatin1Char('\n')));
        maybeSaveShot(&form, QStringLiteral("text_area"));
    }

    // The notes' bar shows only while the text is longer than the box,
    // whether the text was there before the field was first shown (a
    // student opened for editing) or set afterwards.
    void textAreaBarOnlyForALongerText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("beforeShown");
        QTest::addColumn<bool>("bar");
        const QString two = QStringLiteral("Usa lentes\nSe sienta adelante");
        const QString six = QStringLiteral("Uno\nDos\nTres\nCuatro\nCinco\nSeis");
        const QString wrapped =
            QStringLiteral("Se sienta adelante porque usa lentes y le cuesta ver el pizarrón "
                           "desde el fondo del salón, sobre todo por las tardes");
        // The wrapped row is one paragraph that, at a form width of 420, wraps past two lines
        // without any line break.
        QTest::newRow("empty") << QString() << true << false;
        QTest::newRow("two lines, before shown") << two << true << false;
        QTest::newRow("two lines, after shown") << two << false << false;
        QTest::newRow("six lines, before shown") << six << true << true;
        QTest::newRow("six lines, after shown") << six << false << true;
        QTest::newRow("one line wrapped past two") << wrapped << false << true;
    }
    void textAreaBarOnlyForALongerText() {
        QFETCH(QString, text);
        QFETCH(bool, beforeShown);
        QFETCH(bool, bar);
        QWidget form;
        form.resize(420, 200);
        auto* column = new QVBoxLayout(&form);
        auto* notas = new OutlinedTextArea(QStringLiteral("Observaciones (Opcional)"));
        column->addWidget(notas);
        column->addStretch(1);
        // The text is set before or after the window is shown, so both paths that decide the
        // scroll bar are exercised.
        if (beforeShown)
            notas->setText(text);
        activate(&form);
        if (!beforeShown)
            notas->setText(text);
        // Lets layout and relayout settle before the scroll bar's visibility is read.
        QCoreApplication::processEvents();
        QPlainTextEdit* edit = notas->textEdit();
        QCOMPARE(edit->verticalScrollBar()->isVisible(), bar);
        // Shorter again: the bar goes.
        notas->setText(QStringLiteral("Usa lentes"));
        QCoreApplication::processEvents();
        QVERIFY(!edit->verticalScrollBar()->isVisible());
    }

    void busyButtonSwapsItsLabelForASpinner() {
        BusyButton button(QStringLiteral("Entrar al Dashboard"));
        button.resize(300, 44);
        button.show();
        QSignalSpy clicked(&button, &QPushButton::clicked);
        // While busy, the button is disabled, its text is empty and the spinner shows.
        button.setBusy(true);
        QVERIFY(!button.isEnabled());
        QVERIFY(button.text().isEmpty());
        QVERIFY(button.spinner()->isVisible());
        // A click on the disabled button emits nothing.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
        maybeSaveShot(&button, QStringLiteral("busy_button"));
        // The white spinner shows on the button's colour.
        QVERIFY(countPixels(button.grab().toImage(), Qt::white, 30) > 0);
        // Leaving the busy state brings back the original label.
        button.setBusy(false);
        QVERIFY(button.isEnabled());
        QCOMPARE(button.text(), QStringLiteral("Entrar al Dashboard"));
        QVERIFY(!button.spinner()->isVisible());
    }

    void flowLayoutWraps() {
        QWidget box;
        // The expected numbers show a 10-pixel gap both across and down, with no outer margin,
        // since the first item sits at 0.
        auto* flow = new FlowLayout(&box, 10, 10);
        QList<QWidget*> items;
        for (int i = 0; i < 5; ++i) {
            auto* w = new QWidget(&box);
            w->setFixedSize(100, 30);
            flow->addWidget(w);
            items << w;
        }
        // At 340, three items need 3·100 + 2·10 = 320, and a fourth would need 430, so two rows
        // are used: 30 + 10 + 30 = 70.
        QCOMPARE(flow->heightForWidth(340), 70); // three, then two
        QCOMPARE(flow->heightForWidth(1000), 30);
        // At 100 only one item fits per row, so there are five rows and four gaps.
        QCOMPARE(flow->heightForWidth(100), 5 * 30 + 4 * 10);
        box.resize(340, 200);
        box.show();
        QCoreApplication::processEvents();
        // The third item starts at 2·(100 + 10) = 220, and the fourth wraps to y = 30 + 10 = 40.
        QCOMPARE(items[2]->geometry(), QRect(220, 0, 100, 30));
        QCOMPARE(items[3]->geometry(), QRect(0, 40, 100, 30));
    }

    void responsiveGridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 500 << 1;
        QTest::newRow("at the first threshold") << 600 << 2;
        QTest::newRow("wide") << 950 << 3;
    }

    void responsiveGridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QWidget box;
        // The thresholds are given out of order. The rows expect the highest threshold not above
        // the width to win, with the bound inclusive: 500 gives 1, 600 gives 2 and 950 gives 3.
        auto* grid = new ResponsiveGrid(&box, {{900, 3}, {0, 1}, {600, 2}});
        grid->setHorizontalSpacing(20);
        grid->setVerticalSpacing(10);
        QList<QWidget*> cards;
        for (int i = 0; i < 3; ++i) {
            auto* w = new QWidget(&box);
            w->setMinimumHeight(50);
            w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            grid->addWidget(w);
            cards << w;
        }
        QCOMPARE(grid->columnsFor(width), columns);
        box.resize(width, 400);
        box.show();
        QCoreApplication::processEvents();
        // Rounds up: three cards in two columns take two rows.
        const int rows = (3 + columns - 1) / columns;
        // Each row takes 50 plus 10 of spacing, so the last card's y is (rows − 1)·60.
        QCOMPARE(cards.last()->y(), (rows - 1) * 60);
        // For example, at 600 with two columns each card is (600 − 20)/2 = 290 wide.
        QCOMPARE(cards.first()->width(), (width - (columns - 1) * 20) / columns);
        // At 950 with three columns there is a single row, so the height is 50.
        QCOMPARE(grid->heightForWidth(width), rows * 50 + (rows - 1) * 10);
    }

    // A main item (at least 440 wide) beside a 320-wide side one, 24 apart:
    // side by side from 784 on, stacked below that, each then as wide as the
    // row; a hidden item takes no place; the height asked for is the
    // height used.
    void responsiveRowStacksWhenNarrow_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideHidden");
        QTest::addColumn<bool>("inRow");
        QTest::newRow("1000: a row") << 1000 << false << true;
        QTest::newRow("784: still a row") << 784 << false << true;
        QTest::newRow("783: stacked") << 783 << false << false;
        QTest::newRow("500: stacked") << 500 << false << false;
        QTest::newRow("500, side hidden") << 500 << true << true;
    }
    void responsiveRowStacksWhenNarrow() {
        QFETCH(int, width);
        QFETCH(bool, sideHidden);
        QFETCH(bool, inRow);
        QWidget box;
        auto* row = new ResponsiveRow(&box);
        row->setHorizontalSpacing(24);
        row->setVerticalSpacing(16);
        auto* main = new QWidget(&box);
        main->setMinimumSize(440, 100);
        auto* side = new QWidget(&box);
        side->setMinimumHeight(60);
        row->addWidget(main);
        // 320 is the width the side item takes while the row is side by side.
        row->addWidget(side, 320);
        // With the side item hidden, the main item takes the full width even at 500, and the
        // layout counts as a row.
        side->setVisible(!sideHidden);
        box.resize(width, 600);
        box.show();
        QCoreApplication::processEvents();
        QCOMPARE(row->fitsInRow(width), inRow);
        // The minimum width is the main item's 440, since stacking is always possible.
        QCOMPARE(row->minimumSize().width(), 440);
        int bottom = main->geometry().bottom() + 1;
        if (sideHidden) {
            QCOMPARE(main->geometry(), QRect(0, 0, width, 100));
        } else if (inRow) {
            // For example, at 1000 the main item is 1000 − 320 − 24 = 656 wide and the side item
            // starts at x = 680.
            QCOMPARE(main->geometry(), QRect(0, 0, width - 320 - 24, 100));
            QCOMPARE(side->geometry(), QRect(width - 320, 0, 320, 60));
        } else {
            QCOMPARE(main->geometry(), QRect(0, 0, width, 100));
            // Stacked, the side item sits at 100 + 16 = 116, under the main item.
            QCOMPARE(side->geometry(), QRect(0, 116, width, 60));
            bottom = side->geometry().bottom() + 1;
        }
        // The height asked for must equal the lowest bottom: 100 in a row, or 176 when stacked.
        QCOMPARE(row->heightForWidth(width), bottom);
    }

    // An item of its natural width keeps the width it asks for in a row.
    void responsiveRowKeepsANaturalWidth() {
        QWidget box;
        auto* row = new ResponsiveRow(&box);
        row->setHorizontalSpacing(16);
        auto* greeting = new QLabel(QStringLiteral("¡Hola de nuevo, Maestro(a)!"), &box);
        auto* chip = new QLabel(QStringLiteral("2º \"A\" - 2024-2025"), &box);
        row->addWidget(greeting);
        // natural keeps the chip at its size hint; the greeting takes the rest, 700 − 16 − that
        // width.
        row->addWidget(chip, ResponsiveRow::natural);
        box.resize(700, 100);
        box.show();
        QCoreApplication::processEvents();
        QCOMPARE(chip->width(), chip->sizeHint().width());
        // QRect::right() is x + width − 1, so 699 means the chip ends at the box's right edge.
        QCOMPARE(chip->geometry().right(), 699);
        QCOMPARE(greeting->width(), 700 - 16 - chip->sizeHint().width());
    }

    void datePickerDeliversTheChosenDay() {
        QWidget window;
        window.show();
        QList<QDate> got;
        // The calendar opens on the first date given, and the second date is its minimum, as the
        // checks below show.
        auto* picker =
            SpanishDatePickerDialog::pick(&window, QDate(1990, 1, 1), QDate(1940, 1, 1), QDate(2025, 6, 1),
                                          &window, [&](const QDate& d) { got << d; });
        QPointer<QDialog> guard(picker);
        QVERIFY(picker->isModal());
        QCOMPARE(picker->selectedDate(), QDate(1990, 1, 1));
        QCOMPARE(picker->calendar()->minimumDate(), QDate(1940, 1, 1));
        QCOMPARE(picker->calendar()->locale(), QLocale(QLocale::Spanish, QLocale::Mexico));
        // monthShown is 1 because the picker opens on January of the initial date.
        QCOMPARE(picker->calendar()->monthShown(), 1);
        picker->setSelectedDate(QDate(1985, 3, 7));
        // accept calls the callback once with the selected day.
        picker->accept();
        QCOMPARE(got, QList<QDate>{QDate(1985, 3, 7)});
        // The QPointer becomes null once the dialog has deleted itself.
        QTRY_VERIFY_WITH_TIMEOUT(guard.isNull(), waits::kMs); // deletes itself once closed
    }

    void datePickerCancelAndOutOfRangeStart() {
        QWidget window;
        window.show();
        QList<QDate> got;
        // Opening on a day past the last one starts on the last one.
        auto* picker =
            SpanishDatePickerDialog::pick(&window, QDate(2030, 5, 5), QDate(2020, 1, 1), QDate(2025, 1, 1),
                                          &window, [&](const QDate& d) { got << d; });
        // An initial date past the last allowed one is moved to the last one.
        QCOMPARE(picker->selectedDate(), QDate(2025, 1, 1));
        picker->reject();
        QCOMPARE(got.size(), 1);
        // Cancelling also calls the callback, once, with an invalid QDate, so a caller must check
        // isValid().
        QVERIFY(!got.first().isValid());

        // Nothing runs for a caller that has gone.
        auto* owner = new QObject;
        int calls = 0;
        auto* second =
            SpanishDatePickerDialog::pick(&window, QDate(2024, 5, 5), QDate(2020, 1, 1), QDate(2025, 1, 1),
                                          owner, [&](const QDate&) { ++calls; });
        // Deleting owner before accept means the callback must never run.
        delete owner;
        second->accept();
        QCOMPARE(calls, 0);
    }

    void rangePickerTakesTwoClicks() {
        QWidget window;
        window.show();
        QDate from;
        QDate to;
        int calls = 0;
        auto* picker = SpanishDateRangePickerDialog::pick(&window, QDate(2025, 8, 28), QDate(2025, 11, 30),
                                                          QDate(2020, 1, 1), QDate(2100, 1, 1), &window,
                                                          [&](const QDate& a, const QDate& b) {
                                                              from = a;
                                                              to = b;
                                                              ++calls;
                                                          });
        QCOMPARE(picker->startDate(), QDate(2025, 8, 28));
        QCOMPARE(picker->endDate(), QDate(2025, 11, 30));
        auto* save = picker->findChild<QPushButton*>(QStringLiteral("confirmButton"));
        QVERIFY(save && save->isEnabled());
        // A click after the current end makes a new start, clearing the end and disabling Save.
        picker->clickDate(QDate(2025, 12, 1)); // a new start
        QVERIFY(!picker->endDate().isValid());
        QVERIFY(!save->isEnabled());
        picker->clickDate(QDate(2025, 11, 1)); // before the start: starts again there
        QCOMPARE(picker->startDate(), QDate(2025, 11, 1));
        QVERIFY(!picker->endDate().isValid());
        picker->clickDate(QDate(2026, 3, 6));
        QCOMPARE(picker->endDate(), QDate(2026, 3, 6));
        QVERIFY(save->isEnabled());
        // A date before the allowed range is ignored and the start stays the same.
        picker->clickDate(QDate(2019, 5, 5)); // outside the allowed dates
        QCOMPARE(picker->startDate(), QDate(2025, 11, 1));
        maybeSaveShot(picker, QStringLiteral("range_picker"));
        picker->accept();
        // accept reports the final range exactly once.
        QCOMPARE(calls, 1);
        QCOMPARE(from, QDate(2025, 11, 1));
        QCOMPARE(to, QDate(2026, 3, 6));
    }

    // Choosing a start makes the headline read "… – Fecha de finalización";
    // the dialog keeps its size and the month arrow its place, and the
    // headline is shown whole. Rows: with a range to start from and without.
    void rangePickerKeepsItsSize_data() {
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::newRow("a range given") << QDate(2025, 9, 30) << QDate(2025, 11, 28);
        QTest::newRow("no range given") << QDate() << QDate();
    }
    void rangePickerKeepsItsSize() {
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QWidget window;
        window.resize(800, 600);
        window.show();
        auto* picker = SpanishDateRangePickerDialog::pick(&window, start, end, QDate(2020, 1, 1),
                                                          QDate(2100, 1, 1), &window, {});
        QVERIFY(QTest::qWaitForWindowExposed(picker));
        auto* next = picker->calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
        auto* headline = picker->findChild<QLabel*>(QStringLiteral("pickerHeadline"));
        QVERIFY(next && headline);
        const QSize size = picker->size();
        const QPoint arrow = next->mapTo(picker, QPoint(0, 0));
        // The dialog's width is fixed at 380.
        QCOMPARE(size.width(), 380);
        const auto wholeHeadline = [headline] {
            // Measures the wrapped text in the label's content width, with a height of 10000 so
            // the measurement is never clipped, then checks that it fits the label as laid out.
            const QRect needed = headline->fontMetrics().boundingRect(
                QRect(0, 0, headline->contentsRect().width(), 10000), Qt::TextWordWrap, headline->text());
            return needed.width() <= headline->contentsRect().width() &&
                   needed.height() <= headline->contentsRect().height();
        };
        QVERIFY2(wholeHeadline(), qPrintable(headline->text()));
        // Clicking a date makes it the new start, which changes the headline.
        picker->clickDate(QDate(2025, 9, 30));
        QCoreApplication::processEvents();
        QVERIFY(headline->text().endsWith(QStringLiteral("Fecha de finalización")));
        // The size and the arrow's position are unchanged, so the dialog does not jump when the
        // headline changes.
        QCOMPARE(picker->size(), size);
        QCOMPARE(next->mapTo(picker, QPoint(0, 0)), arrow);
        QVERIFY2(wholeHeadline(), qPrintable(headline->text()));
        maybeSaveShot(picker, QStringLiteral("range_picker_start_chosen"));
        picker->clickDate(QDate(2025, 11, 28));
        QCoreApplication::processEvents();
        QCOMPARE(picker->size(), size);
        QCOMPARE(next->mapTo(picker, QPoint(0, 0)), arrow);
        picker->reject();
    }

    // The calendar's current cell moves with the month arrows to the same
    // day number (5 April, then 5 July); only a chosen day is framed.
    void rangePickerFramesOnlyChosenDays() {
        QWidget window;
        window.show();
        auto* picker = SpanishDateRangePickerDialog::pick(&window, QDate(2026, 4, 5), QDate(2026, 4, 24),
                                                          QDate(2020, 1, 1), QDate(2100, 1, 1), &window, {});
        // The picker must be active before the day view can take focus.
        QApplication::setActiveWindow(picker);
        QVERIFY(QTest::qWaitForWindowActive(picker));
        auto* days =
            picker->calendar()->findChild<QAbstractItemView*>(QStringLiteral("qt_calendar_calendarview"));
        QVERIFY(days);
        days->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(days->hasFocus(), waits::kMs);
        auto* next = picker->calendar()->findChild<QToolButton*>(QStringLiteral("qt_calendar_nextmonth"));
        // Three clicks go from April to July, and the current cell must stay on day 5.
        for (int i = 0; i < 3; ++i)
            next->click();
        QCOMPARE(picker->calendar()->monthShown(), 7);
        const QModelIndex current = days->currentIndex();
        QCOMPARE(current.data().toInt(), 5);
        // The cell to the left of the current one, or the one to its right when the current cell
        // is in the first column.
        const QModelIndex beside =
            days->model()->index(current.row(), current.column() == 0 ? 1 : current.column() - 1);
        // The grab is in device pixels, so the sample points are scaled by devicePixelRatio below.
        const QImage shown = days->viewport()->grab().toImage();
        maybeSaveShot(picker, QStringLiteral("range_picker_july"));
        // The edges of the cell look as those of the day beside it.
        const QRect a = days->visualRect(current);
        const QRect b = days->visualRect(beside);
        // A positive inset counts from the left or top, a negative one from the right or bottom,
        // and a y of 0 means the vertical centre. For example, with r.left() = 40 and r.right() =
        // 79, x = 2 samples 42 and x = −3 samples 77.
        for (const QPoint& inset :
             {QPoint(2, 2), QPoint(2, -3), QPoint(-3, 2), QPoint(-3, -3), QPoint(2, 0)}) {
            const auto at = [&](const QRect& r) {
                return shown.pixelColor(
                    QPoint(inset.x() >= 0 ? r.left() + inset.x() : r.right() + inset.x() + 1,
                           inset.y() > 0    ? r.top() + inset.y()
                           : inset.y() == 0 ? r.center().y()
                                            : r.bottom() + inset.y() + 1) *
                    shown.devicePixelRatio());
            };
            // The same colour at every sample point means the current cell has no frame.
            QCOMPARE(at(a).name(), at(b).name());
        }
        picker->reject();
    }

    void switchSlidesToItsState() {
        Switch toggle;
        toggle.show();
        QSignalSpy toggled(&toggle, &QAbstractButton::toggled);
        // One click turns the switch on and emits toggled once; the knob then moves until it
        // reaches 1.0.
        QTest::mouseClick(&toggle, Qt::LeftButton);
        QVERIFY(toggle.isChecked());
        QCOMPARE(toggled.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(toggle.knobPosition(), 1.0, waits::kMs);
        toggle.setChecked(false);
        QTRY_COMPARE_WITH_TIMEOUT(toggle.knobPosition(), 0.0, waits::kMs);
        // A switch checked before it is shown has its knob at 1.0 at once, so QCOMPARE is used
        // here without waiting.
        Switch hidden;
        hidden.setChecked(true);
        QCOMPARE(hidden.knobPosition(), 1.0);
    }
};

// QTEST_MAIN creates the application object and runs every private slot as a test function.
QTEST_MAIN(TestFormWidgets)
#include "tst_form_widgets.moc"
