/*
 * Turns a post link into download rows and saves the one picked. resolveLink() asks the service
 * and fills m_result, from which rowsOfResult() builds m_rows; runRow() reads a row's kind and
 * gives saveFile() an address and a file name. Rows hold no addresses, so m_rows and m_result must
 * change together. m_busy bars a second analysis and m_save a second save.
 */
#include "features/tiktok/tiktok_screen_state.h"

#include "core/api_exception.h"
#include "core/async.h"
#include "core/language.h"
#include "services/downloads/download_folder.h"
#include "services/downloads/download_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

TiktokScreenState::TiktokScreenState(DownloadService &downloads, ApiClient &api, TiktokService::Limits limits, QObject *parent)
    : QObject(parent), m_downloads(downloads), m_service(api, limits)
{
    connect(&m_save, &SaveRun::progressChanged, this, &TiktokScreenState::progressChanged);
    // Row labels are stored already translated, so a new language means building them again from
    // the same result.
    connect(&Language::changes(), &LanguageChanges::changed, this, [this] {
        if (m_result)
            m_rows.set(rowsOfResult());
        emit progressChanged();
    });
}

TiktokScreenState::~TiktokScreenState() = default;

void TiktokScreenState::setLinkText(const QString &text)
{
    if (text == m_linkText)
        return;
    m_linkText = text;
    emit changed();
}

QString TiktokScreenState::baseName() const { return DownloadFolder::sanitize(m_result ? m_result->title : QString()); }

QList<QVariantMap> TiktokScreenState::rowsOfResult() const
{
    QList<QVariantMap> list;
    if (!m_result)
        return list;
    // The index stays 0 for rows that are not images; images count from 1.
    const auto row = [&list](const QString &label, const QString &glyph, const QString &kind, int index = 0) {
        list << QVariantMap{{"label", label}, {"glyph", glyph}, {"kind", kind}, {"image", index}};
    };
    // One video row at most, with the copy without watermark preferred, the same order runRow()
    // uses for the address.
    if (m_result->noWatermark)
        row(TiktokScreenState::tr("Video (fără watermark)"), QStringLiteral("videocam"), QStringLiteral("video"));
    else if (m_result->watermark)
        row(QStringLiteral("Video"), QStringLiteral("videocam"), QStringLiteral("video"));
    if (m_result->audio) {
        row(QStringLiteral("Audio (MP3)"), QStringLiteral("note"), QStringLiteral("audio"));
        row(TiktokScreenState::tr("Inspiră o melodie (copiază link)"), QStringLiteral("sparkles"), QStringLiteral("inspire"));
    }
    for (int n = 1; n <= m_result->images.size(); ++n)
        row(TiktokScreenState::tr("Imagine %1").arg(n), QStringLiteral("image"), QStringLiteral("image"), n);
    return list;
}

QString TiktokScreenState::progressText() const
{
    // The last percent sign is literal: label "video" at 40 gives "Descarc: video  40%".
    return tr("Descarc: %1  %2%").arg(m_save.label()).arg(m_save.percent());
}

QCoro::Task<> TiktokScreenState::resolveLink()
{
    if (m_busy)
        co_return;
    emit dropFocus();
    const QString link = m_linkText.trimmed();
    if (link.isEmpty()) {
        m_error = tr("Lipește un link TikTok.");
        emit changed();
        co_return;
    }
    m_busy = true;
    m_error.reset();
    // The old post goes before the wait, so its rows cannot be run while another link is analysed.
    m_result.reset();
    m_rows.set({});
    emit changed();

    QPointer<TiktokScreenState> self(this);
    std::optional<TiktokResult> found;
    std::optional<QString> failure;
    try {
        found = co_await m_service.resolve(link);
    } catch (const ApiException &e) {
        // An ApiException carries text fit to show as it is; other failures get a prefix below.
        failure = e.error;
    } catch (...) {
        failure = userMessage(std::current_exception(), TiktokScreenState::tr("Eroare: "));
    }
    if (!self)
        co_return;
    m_result = std::move(found);
    // Must follow the assignment above, since the rows are built from m_result. After a failure it
    // is empty, and so is the list.
    m_rows.set(rowsOfResult());
    m_error = std::move(failure);
    m_busy = false;
    emit changed();
}

QCoro::Task<> TiktokScreenState::saveFile(QString address, QString fileName, QString label)
{
    if (m_save.running())
        co_return;
    m_save.begin(label);
    m_error.reset();
    emit changed();

    QPointer<TiktokScreenState> self(this);
    DownloadService::SaveOptions options;
    options.id = Transfer::newId();
    // The id is made beforehand so the watch is in place before save() starts the transfer.
    const TransferWatch watch(m_downloads, *options.id, &m_save, [this](double v) { m_save.showProgress(v); });
    if (m_result)
        options.tags = AudioTags{m_result->title, m_result->author.value_or(QString()), {}, 0, m_result->cover.value_or(QString())};
    std::optional<SaveResult> saved;
    std::optional<QString> failure;
    try {
        saved = co_await m_downloads.save(address, fileName, std::move(options));
    } catch (...) {
        failure = tr("Descărcarea a eșuat: %1").arg(errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    // A save that ends with another status and no exception shows neither a snack nor an error.
    if (saved && saved->status == SaveStatus::saved)
        emit snack(tr("Salvat în folderul Sonivra ✓"));
    if (failure)
        m_error = failure;
    // Needed after failure too: while m_save runs, saveFile() and runRow() refuse new work.
    m_save.end();
    emit changed();
}

void TiktokScreenState::paste()
{
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    // A clipboard without text leaves the field as it was.
    if (text.isEmpty())
        return;
    setLinkText(text);
    emit pasted();
}

void TiktokScreenState::receiveLink(const QString &link)
{
    setLinkText(link);
    emit pasted();
}

void TiktokScreenState::resolve() { Async::spawn(resolveLink()); }

void TiktokScreenState::runRow(int index)
{
    const QList<QVariantMap> &list = m_rows.rows();
    // The index comes from the view, so it is checked against the rows held now.
    if (!m_result || m_save.running() || index < 0 || index >= list.size())
        return;
    const QVariantMap row = list.at(index);
    const QString kind = row.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("inspire")) {
        QGuiApplication::clipboard()->setText(m_result->audio.value_or(QString()));
        emit snack(TiktokScreenState::tr("Link copiat — lipește-l la Versuri → câmpul „Inspirație\"."));
    } else if (kind == QLatin1String("video")) {
        const QString address = m_result->noWatermark.value_or(m_result->watermark.value_or(QString()));
        Async::spawn(saveFile(address, baseName() + QStringLiteral(".mp4"), QStringLiteral("video")));
    } else if (kind == QLatin1String("audio")) {
        // The audio value exists here: an "audio" row is made just when the result has one, and
        // both are replaced together.
        Async::spawn(saveFile(*m_result->audio, baseName() + QStringLiteral(".mp3"), QStringLiteral("audio")));
    } else {
        // Back from the number shown to a list position: image 2 is images.at(1), saved with the
        // ending "_2.jpg".
        const int n = row.value(QStringLiteral("image")).toInt();
        Async::spawn(saveFile(m_result->images.at(n - 1), baseName() + QStringLiteral("_%1.jpg").arg(n),
                               QStringLiteral("imagine %1").arg(n)));
    }
}
