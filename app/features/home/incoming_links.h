#pragma once

#include "core/platform/installable.h"

#include <QObject>
#include <QString>

// Links shared into the application, as the home shell sees them. The incoming-share service
// installs the implementation; without one no link ever arrives.
class IncomingLinks : public QObject, public Installable<IncomingLinks> {
    Q_OBJECT
public:
    using QObject::QObject;
    // The last link shared in; empty while none came.
    virtual QString url() const = 0;
    // Asks the platform for a link shared while the application was in the background.
    virtual void receive() = 0;

signals:
    void urlChanged();
};

extern template class Installable<IncomingLinks>;
