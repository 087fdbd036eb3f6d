/*
 * Analyses a web link and saves its video or audio by one of three roads: the backend, TikTok
 * directly, or the local yt-dlp. analyzeLink() chooses between the first two by the link and turns
 * to takeSecondRoad() when that fails. The outcome lies in m_info, m_tiktok, m_road and
 * m_playsEverywhere, which dropInfo() clears together and saveAs() reads to choose the address.
 * The field may be edited during a wait, so an analysis result is kept only if its link is still
 * there.
 */
#include "features/universal/universal_screen_state.h"

#include "core/api_exception.h"
#include "core/app_settings.h"
#include "core/async.h"
#include "core/language.h"
#include "core/network/api_client.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"
#include "services/incoming/incoming_share.h"
#include "services/ytdlp/yt_dlp_media.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QUrl>

UniversalScreenState::UniversalScreenState(DownloadService &downloads, IncomingShare &share, ApiClient &api, FFmpegRunner *ffmpeg,
                                           AppSettings *settings,
                                           TiktokService::Limits limits, QObject *parent)
    : QObject(parent), m_downloads(downloads), m_share(share), m_settings(settings), m_service(api.addresses(), ffmpeg), m_tiktokService(api, limits)
{
    connect(&m_save, &SaveRun::progressChanged, this, &UniversalScreenState::progressChanged);
    // road() and formatNote() are translated when read, so changed makes the page ask for them
    // again.
    connect(&Language::changes(), &LanguageChanges::changed, this, [this] {
        emit changed();
        emit progressChanged();
    });
    m_sharedConnection = connect(&m_share, &IncomingShare::urlChanged, this, &UniversalScreenState::takeShared);
    takeShared(); // a link shared before the page was made
}

// Cut before the members are destroyed; QObject's own destructor would do it only afterwards.
UniversalScreenState::~UniversalScreenState() { disconnect(m_sharedConnection); }

// Back to the state before an analysis. No signal is sent here; callers emit changed once they
// have finished their own changes.
void UniversalScreenState::dropInfo()
{
    m_info.reset();
    m_tiktok.reset();
    m_road = Road::backend;
    m_playsEverywhere = true;
}

QString UniversalScreenState::formatNote() const
{
    // m_playsEverywhere is learnt only from yt-dlp's description, so the other roads give no note.
    if (!m_info || m_road != Road::ytDlp || m_playsEverywhere)
        return {};
    return tr("Site-ul are acest video doar în alt format decât H.264 cu AAC: unele playere nu îl vor reda.");
}

QString UniversalScreenState::road() const
{
    if (!m_info)
        return {};
    switch (m_road) {
    case Road::backend: return UniversalScreenState::tr("Prin serverul Sonivra");
    case Road::tiktok: return UniversalScreenState::tr("Direct de la TikTok");
    case Road::ytDlp: return UniversalScreenState::tr("Prin yt-dlp local: serverul nu a putut");
    }
    return {};
}

bool UniversalScreenState::secondRoadOpen(const QString &link) const
{
    // Without a settings object the fallback counts as switched on.
    if (m_settings && !m_settings->ytDlpFallback())
        return false;
    // yt-dlp reads web pages; anything else stays with the backend's answer.
    const QUrl url(link);
    return url.scheme() == QLatin1String("https") && !url.host().isEmpty() && !isTiktokLink(link);
}

// True means the card now holds yt-dlp's description; false leaves what was there untouched. The
// link is taken by copy because the coroutine waits.
QCoro::Task<bool> UniversalScreenState::takeSecondRoad(QString link)
{
    if (!secondRoadOpen(link))
        co_return false;
    QPointer<UniversalScreenState> self(this);
    std::optional<YtDlpMedia::Description> found;
    try {
        found = co_await YtDlpMedia::describe(link);
    } catch (...) {
        // yt-dlp does not know it either: the backend's answer stands.
    }
    // The field may hold another link by now, and this description would then sit under the wrong
    // one.
    if (!self || !found || m_linkText.trimmed() != link)
        co_return false;
    // The page link itself is kept as the url; saveAs() later passes it to yt-dlp.
    m_info = UniversalInfo{link, found->title, found->thumbnail, found->uploader};
    m_tiktok.reset();
    m_road = Road::ytDlp;
    m_playsEverywhere = found->playsEverywhere;
    co_return true;
}

void UniversalScreenState::setLinkText(const QString &text)
{
    if (text == m_linkText)
        return;
    m_linkText = text;
    // An edited link drops the old result, so a save cannot fetch something the field no longer
    // names.
    dropInfo();
    emit changed();
}

QString UniversalScreenState::progressText() const
{
    const QString rate = m_save.rateText();
    const QString done = tr("Descarc %1… %2%").arg(m_save.label()).arg(m_save.percent());
    // With a rate the text ends in " · " and the rate; without one the separator is left out too.
    return rate.isEmpty() ? done : done + QStringLiteral(" · ") + rate;
}

QString UniversalScreenState::securedLink(const QString &link)
{
    QUrl url(link);
    // Text without a scheme, or with one other than http, comes back unchanged.
    if (url.scheme() != QLatin1String("http") || url.host().isEmpty())
        return link;
    url.setScheme(QStringLiteral("https"));
    // An explicit port 80 belongs to plain http and would be kept after the scheme changes.
    // host:80/a becomes host/a, while host:8080/a keeps its port.
    if (url.port() == 80)
        url.setPort(-1);
    return url.toString();
}

QCoro::Task<> UniversalScreenState::analyzeLink()
{
    emit dropFocus();
    if (m_busy)
        co_return;
    // Every address is HTTPS; most sites serve a plain-http page over HTTPS too. The field
    // shows what is asked for.
    const QString link = securedLink(m_linkText.trimmed());
    if (link.isEmpty()) {
        m_error = tr("Lipește un link.");
        emit changed();
        co_return;
    }
    // Compared after trimming, so spaces around an otherwise unchanged link stay in the field.
    if (link != m_linkText.trimmed())
        m_linkText = link;
    m_busy = true;
    m_error.reset();
    // With no m_info, saveAs() does nothing until the new answer is in.
    dropInfo();
    emit changed();

    QPointer<UniversalScreenState> self(this);
    std::optional<UniversalInfo> found;
    std::optional<TiktokResult> post;
    std::optional<QString> failure;
    try {
        if (isTiktokLink(link)) {
            post = co_await m_tiktokService.resolve(link);
            // The post is also copied into the common form, so the card reads m_info whatever the
            // road.
            found = UniversalInfo{link, post->title, post->cover, post->author};
        } else {
            found = co_await m_service.info(link);
        }
    } catch (const ApiException &e) {
        failure = e.error;
    } catch (...) {
        failure = userMessage(std::current_exception(), UniversalScreenState::tr("Eroare: "));
    }
    if (!self)
        co_return;
    // Asked here because C++ allows no co_await inside a catch block. If yt-dlp knows the link the
    // first failure is forgotten; otherwise its message is shown.
    if (!found && co_await takeSecondRoad(link))
        failure.reset();
    // Checked again, since takeSecondRoad() waits as well.
    if (!self)
        co_return;
    // A result for a link the field no longer holds is dropped.
    if (found && m_linkText.trimmed() == link) {
        m_info = std::move(found);
        m_tiktok = std::move(post);
        // Tests the member just filled, not the local that was moved from.
        m_road = m_tiktok ? Road::tiktok : Road::backend;
    }
    if (failure)
        m_error = failure;
    m_busy = false;
    emit changed();
}

QCoro::Task<> UniversalScreenState::saveAs(QString type)
{
    if (!m_info || m_save.running() || m_busy)
        co_return;
    m_save.begin(type);
    m_error.reset();
    emit changed();

    // Any type other than "audio" is saved under an .mp4 name.
    const bool audio = type == QLatin1String("audio");
    // Worked out before the wait, while m_info is sure to be there; an edit of the field may drop
    // it later.
    const QString fileName = (m_info->title ? DownloadFolder::sanitize(*m_info->title) : QStringLiteral("media"))
        + (audio ? QStringLiteral(".mp3") : QStringLiteral(".mp4"));
    QPointer<UniversalScreenState> self(this);
    DownloadService::SaveOptions options;
    options.id = Transfer::newId();
    const TransferWatch watch(m_downloads, *options.id, &m_save, [this](double v) { m_save.showProgress(v); },
                              [this](const TransferRate &rate) { m_save.showRate(rate); });
    options.tags = AudioTags{m_info->title.value_or(QString()), m_info->uploader.value_or(QString()), {}, 0,
                             m_info->thumbnail.value_or(QString())};
    std::optional<SaveResult> saved;
    std::optional<QString> failure;
    try {
        QString address;
        if (m_road == Road::ytDlp) {
            address = m_info->url;
            options.kind = TransferKind::ytDlp;
            options.format = audio ? AudioFormat::mp3 : AudioFormat::m4a;
        } else if (m_tiktok) {
            const std::optional<QString> source = audio ? m_tiktok->audio : (m_tiktok->noWatermark ? m_tiktok->noWatermark
                                                                                                     : m_tiktok->watermark);
            // A post may lack this type, such as one without audio. Thrown inside the try, it
            // takes the same way out as a failed download, and m_save still ends.
            if (!source || source->isEmpty())
                throw ApiException(tr("Acest tip nu e disponibil pentru clipul ăsta."));
            address = *source;
        } else {
            address = m_service.grabUrl(m_info->url, type);
        }
        saved = co_await m_downloads.save(address, fileName, std::move(options));
    } catch (...) {
        failure = tr("Descărcarea a eșuat: %1").arg(errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    if (saved && saved->status == SaveStatus::saved)
        emit snack(tr("Salvat în folderul Sonivra ✓"));
    if (failure)
        m_error = failure;
    m_save.end();
    emit changed();
    // The backend could not save it: while yt-dlp is asked (busy, as an analysis), then the card
    // offers yt-dlp's road for the next try.
    if (failure && m_road == Road::backend && m_info && !m_busy && secondRoadOpen(m_info->url)) {
        m_busy = true;
        emit changed();
        const QString link = m_info->url;
        // The answer itself is not needed: success has already changed the card. The condition
        // checks just that the object survived the wait, and the save's error stays on show.
        if (co_await takeSecondRoad(link); !self)
            co_return;
        m_busy = false;
        emit changed();
    }
}

void UniversalScreenState::paste()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (text.isEmpty())
        return;
    // Set directly, not through setLinkText(), so pasting the same link again still clears the old
    // result and error.
    m_linkText = text;
    dropInfo();
    m_error.reset();
    emit changed();
    emit pasted();
}

void UniversalScreenState::takeShared()
{
    const QString link = m_share.url();
    // An empty url means nothing has been shared, and the field keeps its text.
    if (link.isEmpty())
        return;
    m_linkText = link;
    dropInfo();
    emit changed();
    emit pasted();
}

void UniversalScreenState::receiveLink(const QString &link)
{
    // Receiving the link already in the field keeps its result, unlike paste(); pasted is sent
    // either way.
    setLinkText(link);
    emit pasted();
}

void UniversalScreenState::analyze() { Async::spawn(analyzeLink()); }

void UniversalScreenState::download(const QString &type) { Async::spawn(saveAs(type)); }
