#pragma once

#include "services/media/local_media_processor.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QString>

// The editor's one operation: a range of a library file, pitch-shifted, written as a new file.
class EditService {
    Q_DECLARE_TR_FUNCTIONS(EditService)

public:
    static constexpr qint64 maxInputBytes = 209'715'200; // 200 MB

    explicit EditService(FFmpegRunner *runner) : m_processor(runner) {}

    // Fails with "Fișierul depășește 200 MB." before anything runs for a bigger input. A failure
    // leaves no empty placeholder at `output` (the part file is the processor's to remove).
    QCoro::Task<> editFile(QString input, QString output, LocalMediaProcessor::Options options);

private:
    LocalMediaProcessor m_processor;
};
