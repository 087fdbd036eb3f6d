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
            throw ApiException(QStringLiteral("Conexiunea necesită HTTPS."));
        if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
            throw ApiException(QStringLiteral("Linkul trebuie să fie o adresă web (https)."));
    } else if (options.kind != TransferKind::localAudio) {
        const QUrl url(link);
        if (url.scheme() != QLatin1String("https") || url.host().isEmpty())
            throw ApiException(QStringLiteral("Linkul de descărcare trebuie să folosească HTTPS."));
    }
    auto t = std::make_shared<Transfer>();
    t->id = Transfer::newId();
    t->url = link;
    t->name = DownloadFolder::sanitize(name);
    t->kind = options.kind;
    t->format = options.format;
    t->bitrate = options.bitrate;
    t->tags = options.tags;
    t->onProgress = options.onProgress;
    t->onRate = options.onRate;
    t->completion = OneShot<SaveResult>::make();
    const auto completion = t->completion;
    transfers().prepend(t);
    co_await _persist();

    if (options.cancellation) {
        std::weak_ptr<Transfer> weak = t;
        QPointer<DownloadService> self(this);
        options.cancellation->subscribe([weak, self] {
            if (auto transfer = weak.lock(); transfer && self)
                self->pause(transfer);
        });
    }
    _pump();
    co_return co_await OneShot<SaveResult>::wait(completion);
}

void DownloadService::_pump()
{
    while (m_running < maxRunning) {
        Transfer::Ptr next;
        for (auto it = transfers().crbegin(); it != transfers().crend(); ++it) {
            if ((*it)->state == TransferState::queued) {
                next = *it;
                break;
            }
        }
        if (!next)
            break;
        next->state = TransferState::preparing;
        ++m_running;
        Async::spawn([](DownloadService *self, Transfer::Ptr t) -> QCoro::Task<> {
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
        }(this, next));
    }
    emit changed();
}

QCoro::Task<> DownloadService::_run(Transfer::Ptr t)
{
    const auto signal = CancelSignal::make();
    t->token = signal;
    std::optional<QString> ownPath;
    std::shared_ptr<TransferPipeline> pipeline;
    try {
        pipeline = pipelineOf(*t);
        ownPath = pipeline->ownPath(*t);
        if (!t->path)
            t->path = ownPath ? *ownPath : DownloadFolder::reservePath(t->name);
        if (!t->part) {
            // Next to the final path: the temporary folder is often another file system, and a
            // rename cannot cross one.
            const QDir partDir = ownPath ? QFileInfo(*t->path).dir() : DownloadFolder::sonivraDir();
            t->part = partDir.filePath(QStringLiteral(".transfer-") + t->id + QStringLiteral(".part"));
        }
        co_await _persist();
        const TransferAttempt attempt(*this, t, signal);
        const QString placed = co_await pipeline->produce(attempt);
        const QString part = *t->part;
        const QString source = part + QStringLiteral(".source.json");

        const QString ext = DownloadFolder::detectedExtension(placed, t->name);
        signal->checkpoint();
        // The one point where the attempt is decided: from here on it ends done or failed.
        t->finishing = true;
        emit changed();
        co_await _tag(t, placed, ext);
        if (!ownPath)
            t->path = reclaimedPath(*t->path);
        if (ext != QFileInfo(*t->path).suffix().toLower()) {
            // A link that promised one type and delivered another lands under the real extension.
            static const QRegularExpression lastExtension(QStringLiteral("\\.[^.]+$"));
            removeEmptyReservation(*t->path);
            QString stem = t->name;
            stem.remove(lastExtension);
            t->path = DownloadFolder::reservePath(stem + u'.' + ext);
        }
        co_await Files::replaceInBackground(placed, *t->path);
        removeIfExists(part);
        removeIfExists(source);
        pipeline->discard(*t);
        t->state = TransferState::done;
        t->progress = 1.0;
        t->part.reset();
        _finish(t, SaveResult{SaveStatus::saved, *t->path});
        emit changed();
    } catch (...) {
        const auto error = std::current_exception();
        if (signal->isCancelled()) {
            // Only pause and cancel cancel an attempt's signal: that is never a failure.
            if (t->state != TransferState::cancelled)
                t->state = TransferState::paused;
            _finish(t, SaveResult{SaveStatus::cancelled, std::nullopt});
        } else {
            QString message;
            try {
                std::rethrow_exception(error);
            } catch (const ApiException &e) {
                message = e.error;
            } catch (...) {
                // Not a reason the user can act on: its own words go to the diagnostics.
                Diagnostics::record(QStringLiteral("transfer"), error);
                message = QStringLiteral("Descărcarea a eșuat. Poți reîncerca.");
            }
            t->state = TransferState::failed;
            t->error = message;
            if (pipeline)
                pipeline->discard(*t);
            // An empty reservation would sit in the user's folder as a 0-byte file; "Reia"
            // reserves a name again.
            if (t->path && !ownPath && isEmptyReservation(*t->path)) {
                QFile::remove(*t->path);
                t->path.reset();
            }
            _finish(t, std::nullopt, std::make_exception_ptr(ApiException(message)));
        }
    }
    t->finishing = false;
    t->token.reset();
    co_await _persist();
    emit changed();
    if (t->state == TransferState::done || t->state == TransferState::failed)
        emit ended(t);
}

void DownloadService::_finish(const Transfer::Ptr &t, std::optional<SaveResult> result, std::exception_ptr error)
{
    t->onProgress = nullptr;
    t->onRate = nullptr;
    if (!t->completion || t->completion->isCompleted())
        return;
    if (error)
        t->completion->fail(error);
    else if (result)
        t->completion->complete(*result);
}

void DownloadService::pause(const Transfer::Ptr &t)
{
    if (t->finishing && t->tagging)
        t->tagging->cancel(QStringLiteral("paused")); // the whole file lands now, untagged
    if (!isActive(t->state) || t->finishing)
        return;
    t->state = TransferState::paused;
    if (t->token)
        t->token->cancel(QStringLiteral("paused"));
    _finish(t, SaveResult{SaveStatus::cancelled, std::nullopt});
    Async::spawn(_persist());
    emit changed();
}

QCoro::Task<> DownloadService::resume(Transfer::Ptr t)
{
    const bool stopped = t->state == TransferState::failed || t->state == TransferState::paused
        || t->state == TransferState::cancelled;
    if (!stopped || t->token)
        co_return;
    t->error.reset();
    t->state = TransferState::queued;
    co_await _persist();
    _pump();
}

QCoro::Task<> DownloadService::cancel(Transfer::Ptr t)
{
    if (t->state == TransferState::done)
        co_return;
    if (t->finishing) {
        // Its file is being put in place: the attempt decides, and done is final.
        if (t->tagging)
            t->tagging->cancel(QStringLiteral("cancelled"));
        while (t->token)
            co_await cancellableDelay(std::chrono::milliseconds(50), nullptr);
        if (t->state == TransferState::done)
            co_return;
    }
    pause(t);
    t->state = TransferState::cancelled;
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
    while (t->token)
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
    t->inputReady = false;
    t->part.reset();
    t->path.reset();
    t->remoteId.reset();
    co_await _persist();
    emit changed();
}
