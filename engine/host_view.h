#pragma once

#include "engine_export.h"

#include <QPointer>
#include <QWidget>

namespace plumaris::engine {

// The surface App draws into: the runner makes it the window's content,
// App hands it the root of its interface. Until then it shows nothing.
class PLUMARIS_ENGINE_EXPORT HostView : public QWidget {
    Q_OBJECT
public:
    explicit HostView(QWidget* parent = nullptr);

    // Takes ownership; a previous content is deleted.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

private:
    QPointer<QWidget> m_content;
};

} // namespace plumaris::engine
