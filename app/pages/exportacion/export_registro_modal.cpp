#include "pages/exportacion/export_registro_modal.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

ExportRegistroModal::ExportRegistroModal(QString grupoId, QString grupoNombre, int trimestre, QWidget* parent)
    : QDialog(parent), m_grupoId(std::move(grupoId)), m_grupoNombre(std::move(grupoNombre)), m_trimestre(trimestre) {
    setObjectName(QStringLiteral("exportRegistroModal"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Exportar Registro"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(m_grupoNombre + QStringLiteral(" · Trimestre ") + QString::number(m_trimestre), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}
