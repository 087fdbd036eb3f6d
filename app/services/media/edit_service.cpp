#include "services/media/edit_service.h"

#include "core/api_exception.h"

#include <QFile>
#include <QFileInfo>

QCoro::Task<> EditService::editFile(QString input, QString output, LocalMediaProcessor::Options options)
{
    if (QFileInfo(input).size() > maxInputBytes)
        throw ApiException(QStringLiteral("Fișierul depășește 200 MB."));
    std::exception_ptr failure;
    try {
        co_await m_processor.convert(input, output, std::move(options));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    // The empty file that reserved the name goes; anything with content is not ours to delete.
    const QFileInfo placeholder(output);
    if (placeholder.exists() && placeholder.isFile() && placeholder.size() == 0)
        QFile::remove(output);
    std::rethrow_exception(failure);
}
