#include "services/downloads/download_service.h"

#include "core/api_exception.h"
#include "core/network/api_client.h"

#include <QPointer>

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
    QPointer self(this);
    const bool read = co_await m_list.load();
    if (read && self)
        emit changed();
}

QCoro::Task<> DownloadService::_persist()
{
    return m_list.persist();
}
