#include "services/ytdlp/yt_dlp_installer.h"

#include "core/api_exception.h"
#include "core/assets.h"
#include "core/files.h"
#include "core/platform/executable.h"
#include "core/network/api_client.h"
#include "core/network/http_transport.h"
#include "core/service_addresses.h"
#include "services/ytdlp/yt_dlp_program.h"

#include <QCoro/QCoroFuture>
#include <QCoroProcess>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent>
#include <atomic>

namespace YtDlpInstaller {

namespace {

constexpr qint64 maxListBytes = 64 * 1024; // the checksum list and its signature
constexpr qint64 maxProgramBytes = 256 * 1024 * 1024; // a release is some 35 MB

[[noreturn]] void fail(const QString &reason) { throw ApiException(QCoreApplication::translate("YtDlpInstaller", "Instalarea yt-dlp a eșuat: ") + reason); }

// A failed request in the user's words: the transfer's own cancel passes through.
QString reasonOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpError &e) {
        if (e.kind == HttpError::Kind::badStatus && e.response)
            return QCoreApplication::translate("YtDlpInstaller", "serverul versiunilor a răspuns cu HTTP %1.").arg(e.response->status);
        if (e.kind == HttpError::Kind::tooLarge)
            return QCoreApplication::translate("YtDlpInstaller", "serverul versiunilor a trimis mai mult decât se aștepta.");
        return QCoreApplication::translate("YtDlpInstaller", "descărcarea nu s-a terminat. Verifică conexiunea la internet.");
    } catch (const FileError &e) {
        return QCoreApplication::translate("YtDlpInstaller", "nu pot scrie în folderul programului: ") + e.message();
    } catch (...) {
        return errorText(error);
    }
}

// The key as gpgv reads it: OpenPGP packets, not the armoured text they are published in.
QByteArray dearmoured(const QByteArray &key)
{
    // A key already in binary form is passed on unchanged.
    if (!key.startsWith("-----BEGIN PGP PUBLIC KEY BLOCK-----"))
        return key;
    QByteArray base64;
    bool body = false;
    for (const QByteArray &raw : key.split('\n')) {
        const QByteArray line = raw.trimmed();
        // The BEGIN line and headers such as "Version:" are skipped here too, because body turns
        // true only at an empty line, which itself adds nothing.
        if (!body) {
            body = line.isEmpty(); // armour headers end at the first empty line
            continue;
        }
        // Tested at the start of the line, so "=" padding at the end of a base64 line does not
        // stop the loop.
        if (line.startsWith('=') || line.startsWith("-----"))
            break; // the checksum line, or the end
        base64 += line;
    }
    return QByteArray::fromBase64(base64);
}

// The digest the checksum list gives `name`, in lower case; empty when it gives none.
QByteArray listedDigest(const QByteArray &list, const QString &name)
{
    for (const QByteArray &raw : list.split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype space = line.indexOf(' ');
        // A SHA-256 digest is 64 hex digits, so in "<64 digits>  yt-dlp_linux" the first space is
        // at index 64. Lines of another shape, empty ones included, are passed over.
        if (space != 64)
            continue;
        QByteArray file = line.mid(space).trimmed();
        if (file.startsWith('*'))
            file.remove(0, 1); // binary mode
        // The whole name must match: "yt-dlp" must not pick up the digest of "yt-dlp_linux".
        if (file == name.toUtf8())
            return line.left(64).toLower();
    }
    return {};
}

struct Fetcher {
    HttpTransport &http;
    CancelSignal::Ptr cancel;

    QCoro::Task<HttpResponse> small(QString url)
    {
        HttpRequest request;
        request.url = std::move(url);
        request.cancel = cancel;
        request.maxBodyBytes = maxListBytes;
        co_return co_await http.send(std::move(request));
    }

    QCoro::Task<> toFile(QString url, QString path, ProgressCallback onProgress)
    {
        // Shared with the chunk callback, so the file lives as long as the request may still write
        // to it.
        auto file = std::make_shared<QFile>(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw FileError(file->errorString());
        qint64 total = -1;
        // Counted on curl's thread, where the chunks arrive; read here for the progress.
        auto received = std::make_shared<std::atomic<qint64>>(0);
        HttpRequest request;
        request.url = std::move(url);
        request.cancel = cancel;
        request.onResponse = [&total](const HttpResponse &response) -> QCoro::Task<> {
            // A length that is missing or not a number gives 0: the size check passes and the
            // timer reports nothing, leaving only the final 1.0.
            total = response.header("Content-Length").toLongLong();
            if (total > maxProgramBytes)
                throw HttpError(HttpError::Kind::tooLarge, QStringLiteral("release too large"));
            co_return;
        };
        request.onChunk = [file, received](const QByteArray &chunk) {
            // Counted again while the body comes, because the announced length may be absent or
            // wrong. The chunk that crosses the limit is refused before it is written.
            if (*received += chunk.size(); *received > maxProgramBytes)
                throw HttpError(HttpError::Kind::tooLarge, QStringLiteral("release too large"));
            if (file->write(chunk) != chunk.size())
                throw FileError(file->errorString());
        };
        // The file is curl's thread's while the body comes: progress is told from the count.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            // With 7,000,000 of 35,000,000 bytes received this reports 0.2.
            if (onProgress && total > 0)
                onProgress(double(received->load()) / double(total));
        });
        timer.start(100);
        co_await http.send(std::move(request));
        timer.stop();
        // QFile buffers its writes, so a full disk may show only here; completion is reported
        // after this has succeeded.
        if (!file->flush())
            throw FileError(file->errorString());
        file->close();
        if (onProgress)
            onProgress(1.0);
    }
};

// Runs gpgv on the list and its signature with the release key as the only key it trusts.
QCoro::Task<bool> signatureHolds(QString folder, QByteArray key, CancelSignal::Ptr cancel)
{
    const QDir dir(folder);
    Files::writeDurably(dir.filePath(QStringLiteral("release-key.gpg")), dearmoured(key));
    // Beside the program where it comes with it (Windows), else the system's.
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(Executable::named(QStringLiteral("gpgv")));
    const QString gpgv = QFileInfo(beside).isExecutable() ? beside : QStandardPaths::findExecutable(QStringLiteral("gpgv"));
    if (gpgv.isEmpty())
        fail(QCoreApplication::translate("YtDlpInstaller", "lipsește programul gpgv, care verifică semnătura (pachetul gpgv)."));
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // A home of its own: the user's keys and settings have no say.
    process.start(gpgv, {QStringLiteral("--homedir"), dir.filePath(QStringLiteral("gnupg")), QStringLiteral("--keyring"),
                         dir.filePath(QStringLiteral("release-key.gpg")), dir.filePath(QStringLiteral("SHA2-256SUMS.sig")),
                         dir.filePath(QStringLiteral("SHA2-256SUMS"))});
    const auto finished = co_await qCoro(process).waitForFinished(std::chrono::seconds(30));
    if (cancel)
        cancel->checkpoint();
    co_return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

const QString listName = QStringLiteral("SHA2-256SUMS");

// The release the list came from: the last address on its way that still names the list (a
// "latest" address leads to the release's own, and that perhaps to a storage host's), less the
// name. Its other files are fetched from there, whatever "latest" means by then.
QString releaseFolder(const HttpResponse &answer, const QString &asked)
{
    QList<QUrl> way = answer.redirectedFrom;
    way.append(answer.url);
    for (auto address = way.crbegin(); address != way.crend(); ++address) {
        QString path = address->path();
        if (address->scheme() != QLatin1String("https") || !path.endsWith(u'/' + listName))
            continue;
        path.chop(listName.size() + 1);
        QUrl folder = *address;
        folder.setPath(path);
        folder.setQuery(QString());
        folder.setFragment(QString());
        return folder.toString(QUrl::FullyEncoded);
    }
    return asked;
}

QString targetFolder() { return QFileInfo(YtDlpProgram::installedPath()).absolutePath(); }

const QString workPrefix = QStringLiteral(".install-");

QCoro::Task<Installed> installSteps(QString base, QByteArray key, ProgressCallback onProgress, CancelSignal::Ptr cancel,
                                    QString current)
{
    const QString target = YtDlpProgram::installedPath();
    const QDir targetDir(targetFolder());
    if (!targetDir.mkpath(QStringLiteral(".")))
        fail(QCoreApplication::translate("YtDlpInstaller", "nu pot crea folderul ") + targetDir.path());
    // Beside the target, so the checked program is renamed into place in one step; gone afterwards.
    QTemporaryDir work(targetDir.filePath(workPrefix + QStringLiteral("XXXXXX")));
    if (!work.isValid())
        fail(QCoreApplication::translate("YtDlpInstaller", "nu pot crea folderul ") + targetDir.path());
    const QString name = releaseName();
    const auto http = ApiClient::media();
    Fetcher fetch{*http, cancel};
    const HttpResponse listed = co_await fetch.small(base + u'/' + listName);
    const QByteArray list = listed.body;
    const QString folder = releaseFolder(listed, base);
    const Installed installed{QUrl(folder).fileName(), true};
    if (!current.isEmpty() && installed.release == current)
        co_return Installed{installed.release, false};
    const HttpResponse signature = co_await fetch.small(folder + u'/' + listName + QStringLiteral(".sig"));
    Files::writeDurably(work.filePath(listName), list);
    Files::writeDurably(work.filePath(listName + QStringLiteral(".sig")), signature.body);
    if (!co_await signatureHolds(work.path(), key, cancel))
        fail(QCoreApplication::translate("YtDlpInstaller", "semnătura listei de sume nu este a echipei yt-dlp."));
    const QByteArray expected = listedDigest(list, name);
    if (expected.isEmpty())
        fail(QCoreApplication::translate("YtDlpInstaller", "nu există o versiune pentru acest calculator (%1)").arg(name));

    const QString program = work.filePath(name);
    co_await fetch.toFile(folder + u'/' + name, program, onProgress);
    QFile downloaded(program);
    QCryptographicHash digest(QCryptographicHash::Sha256);
    if (!downloaded.open(QIODevice::ReadOnly) || !digest.addData(&downloaded))
        fail(QCoreApplication::translate("YtDlpInstaller", "nu pot citi programul descărcat."));
    downloaded.close();
    if (digest.result().toHex() != expected)
        fail(QCoreApplication::translate("YtDlpInstaller", "suma de control a programului descărcat nu se potrivește."));
    if (!QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::ExeOther))
        fail(QCoreApplication::translate("YtDlpInstaller", "nu pot face programul descărcat executabil."));
    // It answers before it takes the place of the one that works now.
    try {
        co_await YtDlpProgram::versionOf(program, cancel);
    } catch (...) {
        if (cancel)
            cancel->checkpoint();
        fail(QCoreApplication::translate("YtDlpInstaller", "programul descărcat nu pornește pe acest calculator."));
    }
    co_await Files::replaceInBackground(program, target);
    co_return installed;
}

} // namespace

Release standard(const ServiceAddresses &addresses)
{
    return {addresses.ytDlpReleaseBase, QDir(Assets::folder()).filePath(QStringLiteral("keys/yt-dlp-release.asc"))};
}

QString releaseName()
{
#ifdef Q_OS_LINUX
    const QString cpu = QSysInfo::currentCpuArchitecture();
    if (cpu == QLatin1String("x86_64"))
        return QStringLiteral("yt-dlp_linux");
    if (cpu == QLatin1String("arm64"))
        return QStringLiteral("yt-dlp_linux_aarch64");
    if (cpu == QLatin1String("arm"))
        return QStringLiteral("yt-dlp_linux_armv7l");
#elif defined(Q_OS_WIN)
    if (QSysInfo::currentCpuArchitecture() == QLatin1String("x86_64"))
        return QStringLiteral("yt-dlp.exe");
#endif
    return QStringLiteral("yt-dlp"); // runs wherever Python 3 does
}

QCoro::Task<Installed> install(Release release, ProgressCallback onProgress, CancelSignal::Ptr cancel, QString current)
{
    QString base = release.base;
    while (base.endsWith(u'/'))
        base.chop(1);
    const QUrl baseUrl(base);
    if (baseUrl.scheme() != QLatin1String("https") || baseUrl.host().isEmpty())
        fail(QCoreApplication::translate("YtDlpInstaller", "adresa versiunilor nu folosește HTTPS."));
    QFile keyFile(release.keyFile);
    if (!keyFile.open(QIODevice::ReadOnly))
        fail(QCoreApplication::translate("YtDlpInstaller", "lipsește cheia publică a versiunilor yt-dlp din program."));
    const QByteArray key = keyFile.readAll();
    // A failed install leaves nothing, not even the folder it made for the program.
    const QString folder = targetFolder();
    const bool folderWasThere = QFileInfo(folder).isDir();
    auto tidy = qScopeGuard([&] {
        if (!folderWasThere)
            QDir().rmdir(folder); // only while empty
    });
    // Whatever goes wrong, the user reads it in his words; a cancel stays a cancel.
    try {
        Installed installed = co_await installSteps(base, key, onProgress, cancel, current);
        tidy.dismiss();
        co_return installed;
    } catch (const ApiException &) {
        throw;
    } catch (const Cancelled &) {
        throw;
    } catch (...) {
        if (cancel)
            cancel->checkpoint();
        fail(reasonOf(std::current_exception()));
    }
}

QCoro::Task<> removeLeftovers()
{
    QFuture<void> done = QtConcurrent::run([] {
        const QDir folder(targetFolder());
        for (const QString &name : folder.entryList({workPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            QDir(folder.filePath(name)).removeRecursively();
    });
    co_await done;
}

} // namespace YtDlpInstaller
