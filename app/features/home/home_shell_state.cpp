#include "features/home/home_shell_state.h"

#include "core/async.h"
#include "services/incoming/incoming_share.h"

#include <QGuiApplication>

HomeShellState::HomeShellState(QObject *parent) : QObject(parent)
{
    IncomingShare &share = IncomingShare::I();
    if (!share.url().isEmpty())
        m_selected = Universal;
    m_sharedConnection = connect(&share, &IncomingShare::urlChanged, this, &HomeShellState::_shared);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_lifecycleConnection = connect(application, &QGuiApplication::applicationStateChanged, this,
                                        [](Qt::ApplicationState state) {
                                            if (state == Qt::ApplicationActive)
                                                Async::spawn(IncomingShare::I().receive());
                                        });
    }
}

HomeShellState::~HomeShellState()
{
    disconnect(m_sharedConnection);
    disconnect(m_lifecycleConnection);
}

void HomeShellState::setLibraryState(LibraryScreenState *state)
{
    if (m_library == state)
        return;
    m_library = state;
    emit pageStatesChanged();
}

void HomeShellState::setLyricsState(LyricsScreenState *state)
{
    if (m_lyrics == state)
        return;
    m_lyrics = state;
    emit pageStatesChanged();
}

void HomeShellState::setSelected(int index)
{
    if (index < Lyrics || index > Library || index == m_selected)
        return;
    m_selected = index;
    emit selectedIndexChanged();
}

void HomeShellState::_select(int index)
{
    setSelected(index);
    // Files saved meanwhile appear: the library reloads every time it is chosen.
    if (index == Library && m_library)
        m_library->_load();
}

void HomeShellState::onUseReference(const QString &address, const QString &name)
{
    if (m_lyrics)
        m_lyrics->useReference(address, name);
    setSelected(Lyrics);
}

void HomeShellState::_shared()
{
    if (m_shown && !IncomingShare::I().url().isEmpty())
        setSelected(Universal);
}
