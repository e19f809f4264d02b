#pragma once

#include <QDate>
#include <QString>
#include <QWidget>

class AppBar;
class AsistenciaGridModel;
class AsistenciaGridView;
class BusyButton;
class QLabel;
class QSlider;
class QStackedLayout;

// The month's attendance grid of one group: month navigation, the day
// slider, the state legend and "Guardar Asistencias" above the grid, the
// legend of non-working days below it. Edits stay here until saved.
class AsistenciaTabView : public QWidget {
    Q_OBJECT
public:
    explicit AsistenciaTabView(QString grupoId, QWidget* parent = nullptr);

    const QDate& mesActual() const { return m_mesActual; }
    bool isSaving() const { return m_isSaving; }
    // While the month shown has not been loaded yet.
    bool isLoading() const { return m_loading; }
    double sliderValue() const { return m_sliderValue; }
    AsistenciaGridModel* model() const { return m_model; }
    AsistenciaGridView* grid() const { return m_grid; }
    BusyButton* saveButton() const { return m_save; }
    QLabel* monthLabel() const { return m_monthLabel; }
    QSlider* slider() const { return m_slider; }

    // The header's controls, as a click on them.
    void cambiarMes(int delta);
    void irAHoy();
    void guardarCambios();
    void moveSlider(double value);
    void tapCell(int row, int column);

private:
    void loadData();
    void refresh();
    void scrollToHoy();
    void onScrollChanged(int offset);
    void writeChanges();
    void setSaving(bool saving);

    QString m_grupoId;
    QDate m_mesActual;
    bool m_isSaving = false;
    bool m_loading = false;
    double m_sliderValue = 0;
    AsistenciaGridModel* m_model;
    AsistenciaGridView* m_grid;
    QStackedLayout* m_body;
    QStackedLayout* m_gridStack;
    QLabel* m_monthLabel;
    QSlider* m_slider;
    BusyButton* m_save;
};

// "Pase de Lista: " and the group's name over the month's grid.
class AsistenciaCompletaPage : public QWidget {
    Q_OBJECT
public:
    AsistenciaCompletaPage(QString grupoId, QString grupoNombre, QWidget* parent = nullptr);
    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }
    AsistenciaTabView* tabView() const { return m_view; }

private:
    QString m_grupoId;
    QString m_grupoNombre;
    AsistenciaTabView* m_view;
};
