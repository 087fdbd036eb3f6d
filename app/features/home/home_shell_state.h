#pragma once

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The home shell: which of the five pages shows, links shared in, and links and files dropped on
// the window.
class IncomingShare;
class QJSEngine;
class QQmlEngine;

class HomeShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    // Whether the shell is the page on top; shared links switch pages only then.
    Q_PROPERTY(bool shown MEMBER m_shown NOTIFY shownChanged)
    // The user's text scale; the bottom bar labels only the selected page above 1.4.
    Q_PROPERTY(qreal textScaleFactor MEMBER m_textScale NOTIFY textScaleFactorChanged)
public:
    enum Page { Lyrics = 0, Youtube, Tiktok, Universal, Library };
    Q_ENUM(Page)

    // `share`: where links shared from other programs arrive.
    explicit HomeShellState(IncomingShare &share, QObject *parent = nullptr);
    // One per engine, made by the composition root.
    static HomeShellState *create(QQmlEngine *engine, QJSEngine *);
    ~HomeShellState() override;

    int selectedIndex() const { return m_selected; }

    Q_INVOKABLE void select(int index);
    // Something dropped on the window: local audio and video files are copied into the download
    // folder and the library shows them; otherwise the first web link goes to the page that
    // handles it.
    Q_INVOKABLE void dropped(const QList<QUrl> &urls, const QString &text);
    QCoro::Task<> importFiles(QStringList paths);
    // The page for a web link: YouTube, TikTok, or Universal for any other site.
    static Page pageForLink(const QString &link);
    // Whether the shell takes a drag with these contents.
    Q_INVOKABLE static bool accepts(const QList<QUrl> &urls, const QString &text);

signals:
    void selectedIndexChanged();
    void shownChanged();
    void textScaleFactorChanged();
    // The library was chosen (by the user, or after files were copied in): it reads the folder again.
    void libraryChosen();
    // The page is selected; its link field gets `link`.
    void linkDropped(int page, const QString &link);
    void snack(const QString &text);

private:
    void _shared();

    IncomingShare &m_share;
    void setSelected(int index);

    int m_selected = Lyrics;
    bool m_shown = true;
    qreal m_textScale = 1.0;
    QMetaObject::Connection m_sharedConnection;
    QMetaObject::Connection m_lifecycleConnection;
};
