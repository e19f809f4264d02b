#pragma once

#include <QDialog>
#include <QString>

// Stand-in for the export dialog until it is built: says what it would
// export and closes. Keeps what its opener passed.
class ExportRegistroModal : public QDialog {
    Q_OBJECT
public:
    ExportRegistroModal(QString grupoId, QString grupoNombre, int trimestre, QWidget* parent = nullptr);

    const QString& grupoId() const { return m_grupoId; }
    const QString& grupoNombre() const { return m_grupoNombre; }
    int trimestre() const { return m_trimestre; }

private:
    QString m_grupoId;
    QString m_grupoNombre;
    int m_trimestre;
};
