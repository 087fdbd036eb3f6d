#include "services/downloads/download_service.h"

#include "core/api_exception.h"
#include "core/network/api_client.h"
#include "core/ordered_json.h"
#include "core/preferences.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

namespace {
const QString listKey = QStringLiteral("transfersV2");
const QString recoveryKey = QStringLiteral("transfersRecovery");
const QString unreadableList =
    QStringLiteral("Lista descărcărilor nu a putut fi citită, așa că nu o modific. Repornește aplicația.");
} // namespace

DownloadService &DownloadService::I()
{
    static DownloadService *instance = new DownloadService; // lives as long as the process
    return *instance;
}

namespace {

DownloadService::YoutubeFetch &installedYoutubeFetch()
{
    static DownloadService::YoutubeFetch fetch = [](QString, QString, CancelSignal::Ptr, ProgressCallback) -> QCoro::Task<> {
        throw ApiException(QStringLiteral("Sursa YouTube nu oferă un flux audio accesibil acum."));
        co_return;
    };
    return fetch;
}

} // namespace

void DownloadService::installYoutubeFetch(YoutubeFetch fetch)
{
    installedYoutubeFetch() = std::move(fetch);
}

DownloadService::DownloadService(QObject *parent)
    : QObject(parent), _fetchYoutube(installedYoutubeFetch()), m_http(ApiClient::media())
{
    m_progressFrame.setSingleShot(true);
    m_progressFrame.setInterval(std::chrono::milliseconds(16));
    connect(&m_progressFrame, &QTimer::timeout, this, [this] {
        if (std::exchange(m_progressPending, false))
            emit changed();
    });
}

DownloadService::~DownloadService() = default;

QCoro::Task<> DownloadService::load()
{
    // A list that could not be read is read again on the next call (every save asks).
    if (m_loaded && !m_unreadable)
        co_return;
    if (m_reading)
        co_return;
    m_loaded = true;
    m_reading = true;
    QPointer self(this);
    std::optional<QString> text;
    bool readable = true;
    PreferencesStore *store = nullptr;
    try {
        store = co_await Preferences::obtain();
        text = co_await store->getString(listKey);
    } catch (const std::exception &) {
        readable = false;
    }
    if (!self)
        co_return;
    if (readable && text) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isArray()) {
            // Damaged data is never thrown away; the list starts empty and the next write
            // replaces it, but only once the damaged text is safe under the recovery key.
            const bool kept = co_await store->setString(recoveryKey, *text);
            if (!self)
                co_return;
            readable = kept;
        } else {
            for (const QJsonValue element : doc.array()) {
                if (!element.isObject())
                    continue;
                if (auto transfer = Transfer::fromJson(element.toObject()))
                    m_transfers.append(std::move(transfer));
            }
        }
    }
    m_unreadable = !readable;
    m_reading = false;
    emit changed();
}

void DownloadService::checkListWritable() const
{
    if (m_unreadable)
        throw ApiException(unreadableList);
}

QCoro::Task<> DownloadService::_persist()
{
    QStringList encoded;
    encoded.reserve(m_transfers.size());
    for (const auto &transfer : m_transfers)
        encoded.append(transfer->toJson());
    QString snapshot = OrderedJson::array(encoded);
    const bool refused = m_unreadable;
    return m_saveChain.enqueue([snapshot = std::move(snapshot), refused]() -> QCoro::Task<> {
        // What is stored could not be read: writing now would replace it with a partial list.
        if (refused)
            throw ApiException(unreadableList);
        PreferencesStore *store = co_await Preferences::obtain();
        if (!co_await store->setString(listKey, snapshot))
            throw ApiException(QStringLiteral("Nu pot salva lista descărcărilor."));
    });
}
