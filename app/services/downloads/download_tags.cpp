// Title, artist and cover written into a saved audio file before it is put in place.

#include "core/app_settings.h"
#include "core/diagnostics.h"
#include "core/files.h"
#include "services/downloads/download_service.h"

#include <QFile>
#include <QTimer>
#include <QUrl>

namespace {
constexpr qint64 maxPictureBytes = 10 * 1024 * 1024;
} // namespace

QCoro::Task<> DownloadService::_tag(TransferHandle t, QString file, QString ext)
{
    const bool audio = ext == QLatin1String("mp3") || ext == QLatin1String("m4a");
    if (!t->tags || !audio || t->kind == TransferKind::youtubePreview || (m_settings && !m_settings->audioTags()))
        co_return;
    const AudioTags tags = *t->tags;
    const QString picture = file + QStringLiteral(".cover");
    const QString tagged = file + QStringLiteral(".tagged");
    // The file is past its last checkpoint: its own limit, and a pause or cancel, end this step;
    // either way the file lands, untagged.
    const auto limit = CancelSignal::make();
    t.run().tagging = limit;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [limit] { limit->cancel(QStringLiteral("tagging took too long")); });
    timer.start(tagLimit);
    try {
        QString pictureFile;
        // Only a secure address is fetched; without one the file still gets its text tags.
        if (QUrl(tags.cover).scheme() == QLatin1String("https")) {
            QFile out(picture);
            if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
                throw FileError(out.errorString());
            HttpRequest request;
            request.url = tags.cover;
            request.cancel = limit;
            qint64 received = 0;
            request.onChunk = [&out, &received](const QByteArray &chunk) {
                received += chunk.size();
                if (received > maxPictureBytes)
                    throw ApiException(QStringLiteral("the cover is too large"));
                out.write(chunk);
            };
            co_await m_http->send(std::move(request));
            out.close();
            pictureFile = picture;
        }
        const AudioFormat format = ext == QLatin1String("mp3") ? AudioFormat::mp3 : AudioFormat::m4a;
        limit->checkpoint();
        co_await m_processor.writeTags(file, tagged, format, tags, pictureFile, limit);
        limit->checkpoint();
        co_await Files::replaceInBackground(tagged, file);
    } catch (...) {
        // The download is what matters: it lands untagged, and the reason goes to the log.
        Diagnostics::record(QStringLiteral("tags"), std::current_exception());
    }
    t.run().tagging.reset();
    QFile::remove(picture);
    QFile::remove(tagged);
}
