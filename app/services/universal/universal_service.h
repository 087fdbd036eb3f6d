#pragma once

#include "core/network/http_transport.h"
#include "core/service_addresses.h"

class FFmpegRunner;

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>

// What the backend found behind a link from any other site.
struct UniversalInfo {
    QString url; // the link analysed, unchanged
    std::optional<QString> title;
    std::optional<QString> thumbnail;
    std::optional<QString> uploader;
};

// The application's side of the backend's any-site media service: analysing a link, the address
// the download manager fetches its video or audio from, and uploading a song reference.
class UniversalService {
    Q_DECLARE_TR_FUNCTIONS(UniversalService)

public:
    // Uses `http` for every request; none: a transport of its own from ApiClient::media.
    // `addresses` outlives the service.
    // `ffmpeg` converts a reference that is not MP3.
    UniversalService(const ServiceAddresses &addresses, FFmpegRunner *ffmpeg, std::unique_ptr<HttpTransport> http = {});
    ~UniversalService();

    // Fails with the reply's "error" text, or "Nu am putut analiza linkul.", when the backend
    // gives no title.
    QCoro::Task<UniversalInfo> info(QString link);
    // appApiBase + "/grab" with "url" and "type" ("audio" or "video") as encoded query text.
    QString grabUrl(const QString &link, const QString &type) const;
    // Uploads a local audio file (MP3 as it is, anything else converted to MP3 at 192 kbps first)
    // and gives the backend's address of it: appApiBase + "/files/<48 hex>.<ext>".
    QCoro::Task<QString> uploadReferenceFile(QString file, QString ext = QStringLiteral("mp3"));

    using Query = QList<QPair<QString, QString>>;
    // The query parameters as sent: a copy, nothing added.
    static Query queryAsSent(const Query &query) { return query; }

    static constexpr qint64 maxReferenceBytes = 209'715'200; // 200 MiB

private:
    QCoro::Task<QString> uploadMp3(QString file, QString ext);

    const ServiceAddresses &m_addresses;
    FFmpegRunner *m_ffmpeg;
    std::unique_ptr<HttpTransport> m_http;
};
