#include "controls/save_run.h"

#include <algorithm>
#include <cmath>

int SaveRun::percent() const { return int(std::clamp(m_progress * 100.0, 0.0, 100.0)); }

void SaveRun::begin(const QString &label)
{
    m_label = label;
    m_progress = 0.0;
    emit progressChanged();
}

void SaveRun::end() { m_label.reset(); }

ProgressCallback SaveRun::progressCallback()
{
    return [self = QPointer<SaveRun>(this)](double fraction) {
        if (!self || !std::isfinite(fraction) || fraction < 0)
            return;
        const int before = self->percent();
        const bool moving = self->m_progress == 0;
        self->m_progress = fraction;
        if (self->percent() != before || moving != (fraction == 0))
            emit self->progressChanged();
    };
}
