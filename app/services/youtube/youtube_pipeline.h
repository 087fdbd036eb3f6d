#pragma once

#include "core/async.h"
#include "core/cancel_signal.h"
#include "services/downloads/transfer_pipeline.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <functional>

class DownloadService;

// How a YouTube video's audio reaches a part file.
using YoutubeFetch = std::function<QCoro::Task<>(QString video, QString partPath, CancelSignal::Ptr, ProgressCallback)>;

// A YouTube video's audio: the direct fetch, else the backend's conversion; verified to be AAC in
// MP4 once, then made MP3 when asked. Previews land in the temporary folder.
class YoutubePipeline : public TransferPipeline {
    Q_DECLARE_TR_FUNCTIONS(YoutubePipeline)

public:
    YoutubePipeline(YoutubeFetch fetch, bool preview);

    std::optional<QString> ownPath(const Transfer &t) const override;
    QCoro::Task<QString> produce(const TransferAttempt &attempt) override;

private:
    YoutubeFetch m_fetch;
    bool m_preview;
};

// A download manager whose YouTube transfers fetch the video platform's audio directly; the
// composition root sets it on the application's.
void useYoutube(DownloadService &downloads);
// … or through `fetch` (tests use their own).
void useYoutubeFetch(DownloadService &downloads, YoutubeFetch fetch);
