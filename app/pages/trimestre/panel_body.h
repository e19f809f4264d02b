#pragma once

#include <QVBoxLayout>
#include <QWidget>

// A panel whose whole content is built anew from each state it is given:
// fresh() drops the previous content and hands out an empty widget in its
// place.
class PanelBody : public QWidget {
    Q_OBJECT
public:
    explicit PanelBody(QWidget* parent = nullptr) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

protected:
    QWidget* fresh() {
        if (m_content) {
            layout()->removeWidget(m_content);
            m_content->hide();
            m_content->deleteLater();
        }
        m_content = new QWidget(this);
        layout()->addWidget(m_content);
        return m_content;
    }

private:
    QWidget* m_content = nullptr;
};
