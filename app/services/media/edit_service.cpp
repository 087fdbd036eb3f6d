#include "services/media/edit_service.h"

#include "core/api_exception.h"

#include <QFile>
#include <QFileInfo>

QCoro::Task<> EditService::editFile(QString input, QString output, LocalMediaProcessor::Options options)
{
    std::exception_ptr failure;
    try {
        if (QFileInfo(input).size() > maxInputBytes)
            throw ApiException(EditService::tr("Fișierul depășește 200 MB."));
        co_await m_processor.convert(input, output, std::move(options));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The empty file that reserved the name goes, whatever failed; anything with content is not
    // ours to delete.
    const QFileInfo placeholder(output);
    if (placeholder.exists() && placeholder.isFile() && placeholder.size() == 0)
        QFile::remove(output);
    std::rethrow_exception(failure);
}
