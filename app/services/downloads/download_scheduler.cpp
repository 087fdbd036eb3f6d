// The scheduler: at most two transfers at a time, oldest queued first, each through the pipeline
// of its kind; pause, resume and cancel.

#include "core/api_exception.h"
#include "core/diagnostics.h"
#include "core/files.h"
#include "core/service_addresses.h"
#include "services/downloads/download_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUrlQuery>

namespace {

constexpr int maxRunning = 2;

bool isActive(TransferState s)
{
    return s == TransferState::queued || s == TransferState::preparing || s == TransferState::downloading
        || s == TransferState::converting;
}

void removeIfExists(const QString &path)
{
    if (QFile::exists(path))
        QFile::remove(path);
}

// Only the empty file a reservation made is ours to remove or replace; once the user deleted it
// and something else took the name, that file is theirs.
bool isEmptyReservation(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() == 0;
}

void removeEmptyReservation(const QString &path)
{
    if (isEmptyReservation(path))
        QFile::remove(path);
}

// The path `t` may put its file at: its reservation while that is still the empty file it made
// (or, gone, can be made again), else a new reservation of the same name.
QString reclaimedPath(const QString &path)
{
    if (isEmptyReservation(path))
        return path;
    QFile again(path);
    if (!QFileInfo::exists(path) && again.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return path;
    return DownloadFolder::reservePath(QFileInfo(path).fileName());
}

} // namespace

QCoro::Task<SaveResult> DownloadService::save(QString link, QString name, SaveOptions options)
{
    if (options.cancellation)
        options.cancellation->checkpoint();
    co_await load(); // fails, adding nothing, while the stored list cannot be read
    if (options.kind == TransferKind::ytDlp) {
        // A page of any site, which yt-dlp reads itself: a web address, never a local file, and
        // over HTTPS like every other address (the page upgrades a plain one first).
        const QUrl url(link);
        if (url.scheme() == QLatin1String("http") && !url.host().isEmpty())
            throw ApiException(DownloadService::tr("Conexiunea necesită HTTPS."));
        if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
            throw ApiException(DownloadService::tr("Linkul trebuie să fie o adresă web (https)."));
    } else if (options.kind != TransferKind::localAudio) {
        const QUrl url(link);
        if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
            throw ApiException(DownloadService::tr("Linkul de descărcare trebuie să folosească HTTPS."));
    }
    Transfer record;
    record.id = options.id && !find(*options.id) ? *options.id : Transfer::newId();
    record.url = link;
    record.name = DownloadFolder::sanitize(name);
    record.kind = options.kind;
    record.format = options.format;
    record.bitrate = options.bitrate;
    record.tags = options.tags;
    const QString id = record.id;
    const TransferHandle t(std::move(record));
    const auto completion = t.run().completion = OneShot<SaveResult>::make();
    transfers().prepend(t);
    co_await _persist();

    if (options.cancellation) {
        QPointer<DownloadService> self(this);
        options.cancellation->subscribe([id, self] {
            if (self)
                self->pause(id);
        });
    }
    _pump();
    co_return co_await OneShot<SaveResult>::wait(completion);
}

void DownloadService::_pump()
{
    while (m_running < maxRunning) {
        std::optional<TransferHandle> next;
        for (auto it = transfers().crbegin(); it != transfers().crend(); ++it) {
            if ((*it)->state == TransferState::queued) {
                next = *it;
                break;
            }
        }
        if (!next)
            break;
        next->write().state = TransferState::preparing;
        ++m_running;
        Async::spawn([](DownloadService *self, TransferHandle t) -> QCoro::Task<> {
            std::exception_ptr escaped;
            try {
                co_await self->_run(t);
            } catch (...) {
                escaped = std::current_exception();
            }
            --self->m_running;
            self->_pump();
            if (escaped)
                std::rethrow_exception(escaped); // to the "async" hook
        }(this, *next));
    }
    emit changed();
}

QCoro::Task<> DownloadService::_run(TransferHandle t)
{
    const auto signal = CancelSignal::make();
    t.run().token = signal;
    std::optional<QString> ownPath;
    std::shared_ptr<TransferPipeline> pipeline;
    // Told to the save once its end is stored: a caller that hears "saved" finds it in the list.
    std::optional<SaveResult> result;
    std::exception_ptr failure;
    try {
        pipeline = pipelineOf(*t);
        ownPath = pipeline->ownPath(*t);
        if (!t->path)
            t.write().path = ownPath ? *ownPath : DownloadFolder::reservePath(t->name);
        if (!t->part) {
            // Next to the final path: the temporary folder is often another file system, and a
            // rename cannot cross one.
            const QDir partDir = ownPath ? QFileInfo(*t->path).dir() : DownloadFolder::sonivraDir();
            t.write().part = partDir.filePath(QStringLiteral(".transfer-") + t->id + QStringLiteral(".part"));
        }
        co_await _persist();
        const TransferAttempt attempt(*this, t, signal);
        const QString placed = co_await pipeline->produce(attempt);
        const QString part = *t->part;
        const QString source = part + QStringLiteral(".source.json");

        const QString ext = DownloadFolder::detectedExtension(placed, t->name);
        signal->checkpoint();
        // The one point where the attempt is decided: from here on it ends done or failed.
        t.run().finishing = true;
        emit changed();
        co_await _tag(t, placed, ext);
        if (!ownPath)
            t.write().path = reclaimedPath(*t->path);
        if (ext != QFileInfo(*t->path).suffix().toLower()) {
            // A link that promised one type and delivered another lands under the real extension.
            static const QRegularExpression lastExtension(QStringLiteral("\\.[^.]+$"));
            removeEmptyReservation(*t->path);
            QString stem = t->name;
            stem.remove(lastExtension);
            t.write().path = DownloadFolder::reservePath(stem + u'.' + ext);
        }
        co_await Files::replaceInBackground(placed, *t->path);
        removeIfExists(part);
        removeIfExists(source);
        pipeline->discard(*t);
        Transfer &done = t.write();
        done.state = TransferState::done;
        done.progress = 1.0;
        done.part.reset();
        result = SaveResult{SaveStatus::saved, *t->path};
        emit changed();
    } catch (...) {
        const auto error = std::current_exception();
        if (signal->isCancelled()) {
            // Only pause and cancel cancel an attempt's signal: that is never a failure.
            if (t->state != TransferState::cancelled)
                t.write().state = TransferState::paused;
            result = SaveResult{SaveStatus::cancelled, std::nullopt};
        } else {
            QString message;
            try {
                std::rethrow_exception(error);
            } catch (const ApiException &e) {
                message = e.error;
            } catch (...) {
                // Not a reason the user can act on: its own words go to the diagnostics.
                Diagnostics::record(QStringLiteral("transfer"), error);
                message = DownloadService::tr("Descărcarea a eșuat. Poți reîncerca.");
            }
            Transfer &failed = t.write();
            failed.state = TransferState::failed;
            failed.error = message;
            if (pipeline)
                pipeline->discard(*t);
            // An empty reservation would sit in the user's folder as a 0-byte file; "Reia"
            // reserves a name again.
            if (t->path && !ownPath && isEmptyReservation(*t->path)) {
                QFile::remove(*t->path);
                t.write().path.reset();
            }
            failure = std::make_exception_ptr(ApiException(message));
        }
    }
    t.run().finishing = false;
    t.run().token.reset();
    std::exception_ptr unsaved;
    try {
        co_await _persist();
    } catch (...) {
        unsaved = std::current_exception();
    }
    _finish(t, result, failure);
    emit changed();
    if (t->state == TransferState::done || t->state == TransferState::failed)
        emit ended(t.snapshot());
    if (unsaved)
        std::rethrow_exception(unsaved);
}

void DownloadService::_finish(const TransferHandle &t, std::optional<SaveResult> result, std::exception_ptr error)
{
    const OneShot<SaveResult>::Ptr &completion = t.run().completion;
    if (!completion || completion->isCompleted())
        return;
    if (error)
        completion->fail(error);
    else if (result)
        completion->complete(*result);
}

std::optional<TransferHandle> DownloadService::find(const QString &id) const
{
    for (const TransferHandle &t : m_list.items())
        if (t->id == id)
            return t;
    return std::nullopt;
}

QList<Transfer::Ptr> DownloadService::tasks() const
{
    QList<Transfer::Ptr> shown;
    shown.reserve(m_list.items().size());
    for (const TransferHandle &t : m_list.items())
        shown.append(t.snapshot());
    return shown;
}

void DownloadService::pause(const QString &id)
{
    if (const auto t = find(id))
        _pause(*t);
}

void DownloadService::_pause(const TransferHandle &t)
{
    TransferRun &run = t.run();
    if (run.finishing && run.tagging)
        run.tagging->cancel(QStringLiteral("paused")); // the whole file lands now, untagged
    if (!isActive(t->state) || run.finishing)
        return;
    t.write().state = TransferState::paused;
    if (run.token)
        run.token->cancel(QStringLiteral("paused"));
    _finish(t, SaveResult{SaveStatus::cancelled, std::nullopt});
    Async::spawn(_persist());
    emit changed();
}

QCoro::Task<> DownloadService::resume(QString id)
{
    const auto found = find(id);
    if (!found)
        co_return;
    const TransferHandle t = *found;
    const bool stopped = t->state == TransferState::failed || t->state == TransferState::paused
        || t->state == TransferState::cancelled;
    if (!stopped || t.run().token)
        co_return;
    Transfer &again = t.write();
    again.error.reset();
    again.state = TransferState::queued;
    co_await _persist();
    _pump();
}

QCoro::Task<> DownloadService::cancel(QString id)
{
    const auto found = find(id);
    if (!found)
        co_return;
    const TransferHandle t = *found;
    if (t->state == TransferState::done)
        co_return;
    if (t.run().finishing) {
        // Its file is being put in place: the attempt decides, and done is final.
        if (t.run().tagging)
            t.run().tagging->cancel(QStringLiteral("cancelled"));
        while (t.run().token)
            co_await cancellableDelay(std::chrono::milliseconds(50), nullptr);
        if (t->state == TransferState::done)
            co_return;
    }
    _pause(t);
    t.write().state = TransferState::cancelled;
    emit changed();
    if (t->remoteId) {
        HttpRequest request;
        request.method = "POST";
        request.url = m_addresses.appApiBase + QStringLiteral("/grab/cancel");
        request.query = {{QStringLiteral("id"), *t->remoteId}};
        try {
            co_await m_http->send(std::move(request));
        } catch (...) {
            // The server forgets the job on its own; the user's cancel goes on regardless.
        }
    }
    // Never delete a file an attempt is still writing.
    while (t.run().token)
        co_await cancellableDelay(std::chrono::milliseconds(50), nullptr);
    if (t->part)
        removeIfExists(*t->part);
    if (t->path)
        removeEmptyReservation(*t->path);
    if (t->part) {
        for (const char *suffix : {".source.json", ".mp3", ".mp3.part"})
            removeIfExists(*t->part + QLatin1String(suffix));
        try {
            pipelineOf(*t)->discard(*t);
        } catch (...) {
            // No pipeline, nothing of one to remove.
        }
    }
    Transfer &gone = t.write();
    gone.inputReady = false;
    gone.part.reset();
    gone.path.reset();
    gone.remoteId.reset();
    co_await _persist();
    emit changed();
}

QCoro::Task<int> DownloadService::remove(QStringList ids)
{
    const QSet<QString> asked(ids.cbegin(), ids.cend());
    int removed = 0;
    transfers().removeIf([&](const TransferHandle &t) {
        if (!asked.contains(t->id) || !removable(t->state) || t.run().token)
            return false;
        if (t->state == TransferState::failed && t->part) {
            // What "Reia" would have gone on from has no transfer to resume it any more.
            for (const char *suffix : {"", ".source.json", ".mp3", ".mp3.part"})
                removeIfExists(*t->part + QLatin1String(suffix));
            try {
                pipelineOf(*t)->discard(*t);
            } catch (...) {
                // No pipeline, nothing of one to remove.
            }
        }
        ++removed;
        return true;
    });
    if (removed == 0)
        co_return 0;
    emit changed();
    co_await _persist();
    co_return removed;
}

QCoro::Task<int> DownloadService::removeAllEnded()
{
    QStringList ended;
    for (const TransferHandle &t : transfers())
        if (removable(t->state))
            ended << t->id;
    co_return co_await remove(std::move(ended));
}
