#pragma once

#include <QWidget>

// "Herramientas": the six tool cards, two to a row.
class ToolsPanel : public QWidget {
    Q_OBJECT
public:
    enum class Tool { gestionEscolar, videoteca, ruleta, equipos, caraCruz, planificador };
    static constexpr int cardWidth = 145;
    static constexpr int cardHeight = 76;

    explicit ToolsPanel(QWidget* parent = nullptr);

signals:
    void toolChosen(ToolsPanel::Tool tool);
};
