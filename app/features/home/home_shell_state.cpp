/*
 * Holds which home page is selected and changes it for a tap, a link shared in or something
 * dropped on the window. Each of these ends in setSelected, which checks the index and signals
 * only a real change. A drop takes one of two paths: local files are copied by importFiles, a
 * coroutine that then chooses the library, while a link is matched to a page by its host and
 * passed on with linkDropped.
 */
#include "features/home/home_shell_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "core/diagnostics.h"
#include "services/downloads/download_folder.h"
#include "services/incoming/incoming_share.h"
#include "services/tiktok/tiktok_service.h"

#include <QGuiApplication>

HomeShellState::HomeShellState(IncomingShare &share, QObject *parent) : QObject(parent), m_share(share)
{
    // A link may have come in before this object existed, and the connection below reports only
    // later ones.
    if (!share.url().isEmpty())
        m_selected = Universal;
    m_sharedConnection = connect(&share, &IncomingShare::urlChanged, this, &HomeShellState::_shared);
    // Under a plain QCoreApplication the cast gives null, and the shell works without asking for
    // shares on activation.
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_lifecycleConnection = connect(application, &QGuiApplication::applicationStateChanged, this,
                                        [&share](Qt::ApplicationState state) {
                                            if (state == Qt::ApplicationActive)
                                                Async::spawn(share.receive());
                                        });
    }
}

HomeShellState::~HomeShellState()
{
    // QObject would end these connections only in its own destructor, after this class's members
    // are gone.
    disconnect(m_sharedConnection);
    disconnect(m_lifecycleConnection);
}

void HomeShellState::setSelected(int index)
{
    // Indexes outside 0 to 4 are ignored, and choosing the current page again emits nothing.
    if (index < Lyrics || index > Library || index == m_selected)
        return;
    m_selected = index;
    emit selectedIndexChanged();
}

void HomeShellState::select(int index)
{
    // Its early return does not end this method, so tapping the library while it is already
    // selected still emits libraryChosen.
    setSelected(index);
    // Files saved meanwhile appear: the library reloads every time it is chosen.
    if (index == Library)
        emit libraryChosen();
}

void HomeShellState::_shared()
{
    // A change to an empty address leaves the page as it is.
    if (m_shown && !m_share.url().isEmpty())
        setSelected(Universal);
}

HomeShellState::Page HomeShellState::pageForLink(const QString &link)
{
    const QString host = QUrl(link).host().toLower();
    // The added dot makes the match end at a label: m.youtube.com is under youtube.com,
    // notyoutube.com is not.
    const auto under = [&host](const QString &domain) { return host == domain || host.endsWith(u'.' + domain); };
    if (under(QStringLiteral("youtube.com")) || under(QStringLiteral("youtu.be")) || under(QStringLiteral("youtube-nocookie.com")))
        return Youtube;
    if (TiktokService::isPlatformHost(link))
        return Tiktok;
    return Universal;
}

bool HomeShellState::accepts(const QList<QUrl> &urls, const QString &text)
{
    for (const QUrl &url : urls)
        if (url.isLocalFile() || IncomingShare::extract(url.toString()))
            return true;
    return IncomingShare::extract(text).has_value();
}

void HomeShellState::dropped(const QList<QUrl> &urls, const QString &text)
{
    QStringList files;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            files << url.toLocalFile();
    // Files win over links: in a mixed drop the links are ignored.
    if (!files.isEmpty()) {
        Async::spawn(importFiles(files));
        return;
    }
    std::optional<QString> link;
    for (const QUrl &url : urls)
        if (!link)
            link = IncomingShare::extract(url.toString());
    if (!link)
        link = IncomingShare::extract(text);
    if (!link) {
        emit snack(tr("Aici merg doar linkuri https:// și fișiere audio sau video."));
        return;
    }
    const Page page = pageForLink(*link);
    // pageForLink does not return Library, so going round select() misses no reload.
    setSelected(page);
    emit linkDropped(page, *link);
}

QCoro::Task<> HomeShellState::importFiles(QStringList paths)
{
    // The window may close while a copy is awaited; this tells whether the object is still there
    // afterwards.
    QPointer<HomeShellState> self(this);
    QStringList copied;
    QString failure;
    int failed = 0;
    for (const QString &path : paths) {
        try {
            copied << co_await DownloadFolder::importFile(path);
        } catch (const ApiException &e) {
            ++failed;
            // Only the first reason is kept; the later ones are just counted.
            if (failure.isEmpty())
                failure = e.error;
        } catch (...) {
            // A folder that became unwritable midway is said here too, with what was copied;
            // the system's words go to the diagnostics.
            ++failed;
            Diagnostics::record(QStringLiteral("import"), std::current_exception());
            if (failure.isEmpty())
                failure = tr("Nu pot copia fișierul în folderul Sonivra: %1").arg(QFileInfo(path).fileName());
        }
    }
    if (!self)
        co_return;
    if (!copied.isEmpty())
        self->select(Library); // the library reads the folder again
    QString message;
    if (copied.size() == 1)
        message = tr("Copiat în folderul Sonivra: %1").arg(QFileInfo(copied.first()).fileName());
    else if (copied.size() > 1)
        message = tr("%n fișiere copiate în folderul Sonivra", "", int(copied.size()));
    if (failed > 0) {
        // With three failures the first reason is shown followed by 2, the number of the others.
        const QString why = failed == 1 ? failure : tr("%1 (și încă %2)").arg(failure).arg(failed - 1);
        message = message.isEmpty() ? why : message + QStringLiteral(". ") + why;
    }
    emit self->snack(message);
}
