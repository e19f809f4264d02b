#pragma once

#include <QString>
#include <QWidget>

class RasgosEvaluacionTabView : public QWidget {
    Q_OBJECT
public:
    explicit RasgosEvaluacionTabView(QString grupoId, QWidget* parent = nullptr)
        : QWidget(parent), m_grupoId(std::move(grupoId)) {}

private:
    QString m_grupoId;
};
