#include "services/downloads/download_service.h"

#include "core/api_exception.h"
#include "core/network/api_client.h"
#include "core/ordered_json.h"
#include "core/preferences.h"
#include "services/youtube/youtube_audio_fetcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {
const QString listKey = QStringLiteral("transfersV2");
const QString recoveryKey = QStringLiteral("transfersRecovery");
} // namespace

DownloadService &DownloadService::I()
{
    static DownloadService *instance = new DownloadService; // lives as long as the process
    return *instance;
}

DownloadService::DownloadService(QObject *parent)
    : QObject(parent), _fetchYoutube([](QString video, QString part, CancelSignal::Ptr cancel, ProgressCallback progress) {
          return downloadYoutubeAudio(std::move(video), std::move(part), std::move(cancel), std::move(progress));
      }),
      m_http(ApiClient::media())
{
}

DownloadService::~DownloadService() = default;

QCoro::Task<> DownloadService::load()
{
    if (m_loaded)
        co_return;
    m_loaded = true;
    QPointer self(this);
    PreferencesStore *store = co_await Preferences::obtain();
    const auto text = co_await store->getString(listKey);
    if (!self)
        co_return;
    if (text) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) {
            // Damaged data is never thrown away; the list starts empty and the next write replaces it.
            co_await store->setString(recoveryKey, *text);
            if (!self)
                co_return;
        } else {
            for (const QJsonValue element : doc.array()) {
                if (!element.isObject())
                    continue;
                if (auto transfer = Transfer::fromJson(element.toObject()))
                    m_transfers.append(std::move(transfer));
            }
        }
    }
    emit changed();
}

QCoro::Task<> DownloadService::_persist()
{
    QStringList encoded;
    encoded.reserve(m_transfers.size());
    for (const auto &transfer : m_transfers)
        encoded.append(transfer->toJson());
    QString snapshot = OrderedJson::array(encoded);
    return m_saveChain.enqueue([snapshot = std::move(snapshot)]() -> QCoro::Task<> {
        PreferencesStore *store = co_await Preferences::obtain();
        if (!co_await store->setString(listKey, snapshot))
            throw ApiException(QStringLiteral("Nu pot salva lista descărcărilor."));
    });
}
