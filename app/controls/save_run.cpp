/*
 * Turns the raw reports of a running download into a percent and a speed line, and announces
 * changes through progressChanged. begin resets label, progress and speed, showProgress and
 * showRate then feed it, and end drops the label and speed but keeps the last progress and emits
 * nothing.
 */
#include "controls/save_run.h"

#include "core/language.h"
#include "core/time_text.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

SaveRun::SaveRun(QObject *parent) : QObject(parent)
{
    connect(&Language::changes(), &LanguageChanges::changed, this, [this] {
        if (!m_rate)
            return;
        m_rateText.clear(); // not held back as a speed shown just now
        showRate(*m_rate);
    });
}

// Truncates rather than rounds, so 0.999 gives 99; a fraction above 1 is stored as told and
// clamped here.
int SaveRun::percent() const { return int(std::clamp(m_progress * 100.0, 0.0, 100.0)); }

void SaveRun::begin(const QString &label)
{
    m_label = label;
    m_progress = 0.0;
    m_rate.reset();
    m_rateText.clear();
    emit progressChanged();
}

void SaveRun::end()
{
    m_label.reset();
    m_rate.reset();
    m_rateText.clear();
}

void SaveRun::showProgress(double fraction)
{
    if (!std::isfinite(fraction) || fraction < 0)
        return;
    const int before = percent();
    const bool moving = m_progress == 0;
    m_progress = fraction;
    // Leaving zero or returning to it is told even when the percent stays 0, as from 0.0 to 0.004.
    if (percent() != before || moving != (fraction == 0))
        emit progressChanged();
}

QString SaveRun::speedText(double bytesPerSecond)
{
    if (bytesPerSecond >= 1048576.0)
        return QString::number(bytesPerSecond / 1048576.0, 'f', 1) + QStringLiteral(" MB/s");
    return QString::number(qRound(bytesPerSecond / 1024.0)) + QStringLiteral(" KB/s");
}

void SaveRun::showRate(const TransferRate &rate)
{
    m_rate = rate;
    QStringList parts;
    if (rate.bytesPerSecond)
        parts << speedText(*rate.bytesPerSecond);
    if (rate.secondsLeft)
        parts << tr("încă %1").arg(durationText(std::chrono::seconds(*rate.secondsLeft)));
    const QString text = parts.join(QStringLiteral(" · "));
    // A speed read twice a second is read; one redrawn at every line is a blur.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Within 500 ms a differing text is dropped, though m_rate already holds its values; a change
    // to or from empty text passes at once.
    if (text == m_rateText || (!text.isEmpty() && !m_rateText.isEmpty() && now - m_rateShownAt < 500))
        return;
    m_rateText = text;
    m_rateShownAt = now;
    emit progressChanged();
}
