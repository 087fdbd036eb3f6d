#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

// Links the system shares into the application (at launch, or sent by another program while it
// runs), the last one published as `url`. Without a host that answers on the channel it stays
// silent and `url` stays empty.
class IncomingShare : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString url READ url NOTIFY urlChanged)
public:
    static IncomingShare &I();

    // The last link shared in; empty while there is none.
    QString url() const { return m_url.value_or(QString()); }

    // Listens for links the host sends, then asks for one shared at launch.
    QCoro::Task<> initialize();
    // Asks the host for a link shared while the application was in the background.
    QCoro::Task<> receive();

    // The first secure web link in `text`, in its normalised form; none without one.
    static std::optional<QString> extract(const QString &text);

signals:
    void urlChanged();

private:
    void setUrl(std::optional<QString> url);

    std::optional<QString> m_url;
};
