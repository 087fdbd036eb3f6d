#pragma once

#include "core/async.h"
#include "core/transfer_rate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>

// What a page shows of the one download it runs: its label, its progress and, when its source
// tells, its speed. Fractions come as the download manager reports them; a negative one (total
// unknown) keeps the last, and the page hears of a change only when the shown percent changes.
class SaveRun : public QObject {
    Q_OBJECT
public:
    explicit SaveRun(QObject *parent = nullptr);
    bool running() const { return m_label.has_value(); }
    QString label() const { return m_label.value_or(QString()); }
    double progress() const { return m_progress; }
    int percent() const;
    // "2.3 MB/s · încă 00:42" while the source tells its speed; empty otherwise.
    QString rateText() const { return m_rateText; }
    // A speed as people read it: "2.3 MB/s" from a megabyte a second, "85 KB/s" below.
    static QString speedText(double bytesPerSecond);

    void begin(const QString &label);
    void end();
    // As the download manager tells them.
    void showProgress(double fraction);
    void showRate(const TransferRate &rate);

signals:
    void progressChanged();

private:
    std::optional<QString> m_label;
    double m_progress = 0.0;
    std::optional<TransferRate> m_rate; // the last told, said again in another language
    QString m_rateText;
    qint64 m_rateShownAt = 0; // ms since the epoch
};
