#include "features/lyrics/lyrics_screen_state.h"

void LyricsScreenState::setReferenceUrl(const QString &url)
{
    if (url == m_referenceUrl)
        return;
    m_referenceUrl = url;
    emit changed();
}

void LyricsScreenState::useReference(const QString &address, const QString &label)
{
    m_referenceUrl = address;
    m_referenceLabel = label;
    emit changed();
}
