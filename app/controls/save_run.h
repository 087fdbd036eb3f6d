#pragma once

#include "core/async.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

// What a page shows of the one download it runs: its label and its progress. Fractions come
// as the download manager reports them; a negative one (total unknown) keeps the last, and the
// page hears of a change only when the shown percent changes.
class SaveRun : public QObject {
    Q_OBJECT
public:
    bool running() const { return m_label.has_value(); }
    QString label() const { return m_label.value_or(QString()); }
    double progress() const { return m_progress; }
    int percent() const;

    void begin(const QString &label);
    void end();
    // For the download manager; safe to call after this run is gone.
    ProgressCallback progressCallback();

signals:
    void progressChanged();

private:
    std::optional<QString> m_label;
    double m_progress = 0.0;
};
