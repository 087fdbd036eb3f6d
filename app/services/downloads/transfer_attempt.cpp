// What a pipeline may do to the transfer it runs: the manager's only door for it.
#include "services/downloads/download_service.h"
#include "services/downloads/transfer_pipeline.h"
#include "services/media/local_media_processor.h"

// The checkpoint comes before the write, so an attempt stopped there keeps the state it had. The
// change is announced at once, not held back to the end of a frame as progress may be.
void TransferAttempt::enter(TransferState state) const
{
    checkpoint();
    m_t.write().state = state;
    emit m_service.changed();
}

void TransferAttempt::progress(double value) const { m_service._update(m_t, value); }

void TransferAttempt::rate(const TransferRate &value) const
{
    emit m_service.rated(m_t->id, value);
}

void TransferAttempt::setInputReady(bool ready) const
{
    m_t.write().inputReady = ready;
}

// Changes the record in memory only; it reaches the store with the next persist, which callers
// await when the tag must survive a restart.
void TransferAttempt::setEtag(std::optional<QString> etag) const
{
    m_t.write().etag = std::move(etag);
}

void TransferAttempt::setRemoteId(std::optional<QString> id) const
{
    m_t.write().remoteId = std::move(id);
}

QCoro::Task<> TransferAttempt::persist() const { return m_service._persist(); }

const ServiceAddresses &TransferAttempt::addresses() const
{
    return m_service.addresses();
}

QCoro::Task<QString> TransferAttempt::source(std::optional<QString> sourceUrl) const
{
    return m_service.m_fetch.source(*this, std::move(sourceUrl));
}

QCoro::Task<> TransferAttempt::fetch(QString address, double progressScale, int resumes) const
{
    return m_service.m_fetch.download(*this, std::move(address), progressScale, resumes);
}

// Needs the transfer's part path to be set, as the output is named after it. `from` is the share
// of the bar already filled: with 0.5, a conversion halfway through reports 0.5 + 0.5 * 0.5 =
// 0.75.
QCoro::Task<QString> TransferAttempt::convertToMp3(QString input, double from, bool keepCover) const
{
    enter(TransferState::converting);
    progress(from);
    const QString output = *m_t->part + QStringLiteral(".mp3");
    // Named, not braced inside co_await: g++ 12 destroys such a temporary twice.
    const TransferAttempt attempt = *this;
    LocalMediaProcessor::Options options{.bitrate = m_t->bitrate, .cancelToken = m_signal,
                                         .onProgress = [attempt, from](double v) { attempt.progress(from + v * (1.0 - from)); },
                                         .keepCover = keepCover};
    co_await m_service.m_processor.convert(std::move(input), output, std::move(options));
    co_return output;
}
