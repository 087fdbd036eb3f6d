#pragma once

#include "controls/save_run.h"
#include "core/row_list_model.h"
#include "services/tiktok/tiktok_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

class DownloadService;
class QJSEngine;
class QQmlEngine;

// The TikTok page: a post link analysed into its video (without the watermark when there is
// one), its audio as MP3 or a slideshow's images, each saved into the download folder.
class TiktokScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString linkText READ linkText WRITE setLinkText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
    Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString author READ author NOTIFY changed)
    Q_PROPERTY(QString cover READ cover NOTIFY changed)
    // The download rows in order, roles label, glyph, kind ("video", "audio", "inspire", "image")
    // and image (a slideshow image's number). They change only with the post: the rows (and the
    // keyboard's place on one) outlive a save.
    Q_PROPERTY(RowListModel *rows READ rows CONSTANT)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(bool showEmpty READ showEmpty NOTIFY changed)
public:
    TiktokScreenState(DownloadService &downloads, ApiClient &api, TiktokService::Limits limits = TiktokService::Limits(),
                      QObject *parent = nullptr);
    // One per engine, made by the composition root with that engine's instances.
    static TiktokScreenState *create(QQmlEngine *engine, QJSEngine *);
    ~TiktokScreenState() override;

    QString linkText() const { return m_linkText; }
    void setLinkText(const QString &text);
    bool busy() const { return m_busy; }
    QString error() const { return m_error.value_or(QString()); }
    bool hasResult() const { return m_result.has_value(); }
    std::optional<TiktokResult> result() const { return m_result; }
    QString title() const { return m_result ? m_result->title : QString(); }
    QString author() const { return m_result ? m_result->author.value_or(QString()) : QString(); }
    QString cover() const { return m_result ? m_result->cover.value_or(QString()) : QString(); }
    RowListModel *rows() { return &m_rows; }
    const RowListModel &rows() const { return m_rows; }
    bool downloading() const { return m_save.running(); }
    double progress() const { return m_save.progress(); }
    QString progressText() const;
    bool showEmpty() const { return !m_result && !m_error && !m_busy; }

    // The page's operations; each completes when its work has ended.
    QCoro::Task<> resolveLink();
    QCoro::Task<> saveFile(QString address, QString fileName, QString label);

    // For the page: not awaited.
    Q_INVOKABLE void resolve();
    // Runs the row at `index` of `rows`.
    Q_INVOKABLE void runRow(int index);
    Q_INVOKABLE void paste();
    // A link dropped on the window for this page: it fills the field as a paste does.
    Q_INVOKABLE void receiveLink(const QString &link);

signals:
    void changed();
    void progressChanged();
    void snack(const QString &text);
    void dropFocus();
    void pasted();

private:
    QString baseName() const;
    // The rows for the post shown now.
    QList<QVariantMap> rowsOfResult() const;

    DownloadService &m_downloads;
    TiktokService m_service;
    QString m_linkText;
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<TiktokResult> m_result;
    RowListModel m_rows{{"label", "glyph", "kind", "image"}};
    SaveRun m_save;
};
