/*
 * Relays the stored settings to the page and runs its slower work as coroutines: finding the
 * download folder, and looking at, installing or updating yt-dlp. The setting getters read
 * AppSettings at call time, so settingsChanged is what makes bindings read again, while the choose
 * methods start a write and return. What is known of yt-dlp sits in members announced through
 * ytDlpChanged; an install or update ends in inspectYtDlp(), which refreshes them. load() makes
 * the signal that leave() cancels. A coroutine that touches members after waiting checks a
 * QPointer first, as the object may have been destroyed.
 */
#include "features/settings/settings_screen_state.h"

#include "core/language.h"

#include "version.h"

#include "core/app_settings.h"
#include "core/async.h"
#include "core/diagnostics.h"
#include "core/api_exception.h"
#include "services/downloads/download_service.h"
#include "services/ytdlp/yt_dlp_installer.h"
#include "services/ytdlp/yt_dlp_program.h"
#include "services/ytdlp/yt_dlp_updater.h"

#include <QClipboard>
#include <QDateTime>
#include <QLocale>
#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QtConcurrent>

SettingsScreenState::SettingsScreenState(AppSettings &settings, YtDlpInstaller::Release release, YtDlpUpdater *updater,
                                         QObject *parent)
    : QObject(parent), m_ytDlpRelease(std::move(release)), m_settings(settings), m_updater(updater)
{
    connect(&m_settings, &AppSettings::changed, this, &SettingsScreenState::settingsChanged);
    // Texts such as ytDlpLastCheck and cookieChoices are translated when read, so a new language
    // needs both signals before the page shows them in it.
    connect(&Language::changes(), &LanguageChanges::changed, this, [this] {
        emit settingsChanged();
        emit ytDlpChanged();
    });
    // The updater is optional; without one ytDlpLastCheck() stays empty.
    if (m_updater) {
        connect(m_updater, &YtDlpUpdater::checked, this, [this] {
            emit ytDlpChanged();
            Async::spawn(inspectYtDlp()); // the one in use may be another now
        });
        // Started after the connection above, so a checked signal sent while loading is heard.
        Async::spawn(m_updater->load());
    }
}

bool SettingsScreenState::ytDlpAutoUpdate() const { return m_settings.ytDlpAutoUpdate(); }

// Nothing here waits for the write; the page hears of the new value through the relayed
// settingsChanged.
void SettingsScreenState::chooseYtDlpAutoUpdate(bool on) { Async::spawn(m_settings.setYtDlpAutoUpdate(on)); }

bool SettingsScreenState::lyricsWithSongs() const { return m_settings.lyricsWithSongs(); }

void SettingsScreenState::chooseLyricsWithSongs(bool on) { Async::spawn(m_settings.setLyricsWithSongs(on)); }

QString SettingsScreenState::ytDlpLastCheck() const
{
    const std::optional<YtDlpUpdater::Check> last = m_updater ? m_updater->lastCheck() : std::nullopt;
    if (!last)
        return {};
    // The locale is the app's chosen language, not the system's, so the month's name matches the
    // sentence around it. The stored time is in milliseconds since the epoch and is shown in local
    // time.
    const QString when = QLocale(Language::current()).toString(QDateTime::fromMSecsSinceEpoch(last->at), QStringLiteral("d MMMM yyyy, HH:mm"));
    // Both values go in with one arg() call, so a "%1" inside the outcome text is not taken for a
    // placeholder.
    return tr("Ultima verificare: %1 · %2").arg(when, last->outcome);
}

SettingsScreenState::~SettingsScreenState() { leave(); }

QString SettingsScreenState::ytFormat() const { return m_settings.ytFormat(); }

QString SettingsScreenState::ytQuality() const { return m_settings.ytQuality(); }

QStringList SettingsScreenState::qualities() const { return AppSettings::qualities; }

bool SettingsScreenState::notifyTransfers() const { return m_settings.notifyTransfers(); }

bool SettingsScreenState::audioTags() const { return m_settings.audioTags(); }

void SettingsScreenState::load()
{
    // Cancels the earlier look before its signal is replaced; afterwards leave() could no longer
    // reach it.
    leave();
    m_looking = CancelSignal::make();
    Async::spawn(loadFolder());
    Async::spawn(inspectYtDlp());
}

// A look at yt-dlp is for the page on screen: it must not leave the program running behind it.
void SettingsScreenState::leave()
{
    // Null until the first load(), and the destructor may come before that.
    if (m_looking)
        m_looking->cancel(QStringLiteral("page closed"));
}

QCoro::Task<> SettingsScreenState::loadFolder()
{
    // The object may be destroyed while the worker thread runs. The job captures nothing, so that
    // thread does not touch the object.
    QPointer<SettingsScreenState> self(this);
    // Making the folder touches the disk; a slow or sleeping drive must not freeze the page.
    QFuture<QString> job = QtConcurrent::run([]() -> QString {
        try {
            return DownloadFolder::folderPath();
        } catch (const std::exception &) {
            return {}; // the page keeps saying "Se încarcă…"
        }
    });
    const QString path = co_await job;
    // An empty path stands for a failed lookup. In that case, or when the page is hidden, the
    // folder known before is kept and no signal is sent.
    if (!self || !self->m_shown || path.isEmpty())
        co_return;
    self->m_folderPath = path;
    emit self->folderPathChanged();
}

void SettingsScreenState::openFolder()
{
    // Empty until loadFolder() has succeeded once.
    if (m_folderPath.isEmpty())
        return;
    // No shell and no extra environment: the path is one argument, whatever it contains.
    QProcess process;
    process.setProgram(m_fileManager);
    process.setArguments({m_folderPath});
    // When the file manager cannot be started, the path is shown instead, so the user can still
    // find the folder.
    if (!process.startDetached())
        emit snack(tr("Folder: %1").arg(m_folderPath));
}

void SettingsScreenState::copyPath()
{
    if (m_folderPath.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(m_folderPath);
    emit snack(tr("Cale copiată."));
}

void SettingsScreenState::copyDiagnostics() { QGuiApplication::clipboard()->setText(Diagnostics::exportJson()); }

void SettingsScreenState::chooseFormat(const QString &value) { Async::spawn(setFormat(value)); }

void SettingsScreenState::chooseLanguage(const QString &value) { Async::spawn(m_settings.setLanguage(value)); }

QString SettingsScreenState::language() const { return m_settings.language(); }

QVariantList SettingsScreenState::languageChoices() const
{
    // "value" is the string chooseLanguage() takes; "label" is for display.
    QVariantList choices{QVariantMap{{QStringLiteral("label"), tr("Automat")}, {QStringLiteral("value"), QStringLiteral("auto")}}};
    for (const QString &code : Language::available())
        choices << QVariantMap{{QStringLiteral("label"), Language::nativeName(code)}, {QStringLiteral("value"), code}};
    return choices;
}

void SettingsScreenState::chooseQuality(const QString &value) { Async::spawn(setQuality(value)); }

// The value is taken by copy: the coroutine can outlive the chooseFormat() call whose reference it
// came from.
QCoro::Task<> SettingsScreenState::setFormat(QString value)
{
    QPointer<SettingsScreenState> self(this);
    co_await m_settings.setYtFormat(value);
    if (self)
        emit self->settingsChanged();
}

QCoro::Task<> SettingsScreenState::setQuality(QString value)
{
    QPointer<SettingsScreenState> self(this);
    co_await m_settings.setYtQuality(value);
    if (self)
        emit self->settingsChanged();
}

void SettingsScreenState::chooseNotifyTransfers(bool on) { Async::spawn(m_settings.setNotifyTransfers(on)); }

void SettingsScreenState::chooseAudioTags(bool on) { Async::spawn(m_settings.setAudioTags(on)); }

void SettingsScreenState::chooseYtDlpFallback(bool on) { Async::spawn(m_settings.setYtDlpFallback(on)); }

bool SettingsScreenState::ytDlpFallback() const { return m_settings.ytDlpFallback(); }

QStringList SettingsScreenState::cookieChoices() const
{
    return {tr("Niciunul"), QStringLiteral("Firefox"), QStringLiteral("Chrome"), QStringLiteral("Chromium"),
            QStringLiteral("Edge"), QStringLiteral("Brave")}; // in the order of AppSettings::cookieBrowsers
}

// A stored name missing from the list gives -1, which is raised to 0, the row "Niciunul".
int SettingsScreenState::cookieChoice() const { return std::max(0, int(AppSettings::cookieBrowsers.indexOf(m_settings.ytDlpCookies()))); }

void SettingsScreenState::chooseCookies(int choice)
{
    // The position is the link between the rows shown and the stored name, so an index outside the
    // list, such as -1 for no selection, is ignored.
    if (choice >= 0 && choice < AppSettings::cookieBrowsers.size())
        Async::spawn(m_settings.setYtDlpCookies(AppSettings::cookieBrowsers[choice]));
}

QCoro::Task<> SettingsScreenState::inspectYtDlp()
{
    QPointer<SettingsScreenState> self(this);
    // A copy of its own: load() may put another signal in m_looking while this look still waits on
    // the old one.
    const CancelSignal::Ptr looking = m_looking;
    YtDlpProgram::Info info;
    try {
        info = co_await YtDlpProgram::inspect(looking);
    } catch (const Cancelled &) {
        co_return; // the page went
    }
    if (!self)
        co_return;
    // The fields are set together before one signal, so the page does not show one program's path
    // beside another's version. m_ytDlpCanUpdate and m_ytDlpOurs also decide what runYtDlpUpdate()
    // does.
    self->m_ytDlpKnown = true;
    self->m_ytDlpPath = info.path;
    self->m_ytDlpVersion = info.version; // empty: none found
    self->m_ytDlpCanUpdate = info.canUpdate;
    self->m_ytDlpOurs = info.ours;
    self->m_ytDlpCanInstall = info.canInstall;
    emit self->ytDlpChanged();
}

void SettingsScreenState::installYtDlp() { Async::spawn(runYtDlpInstall()); }

QCoro::Task<> SettingsScreenState::runYtDlpInstall()
{
    // A second request during an install or update is dropped. The flag is set before the first
    // wait, so two quick clicks cannot both pass.
    if (m_ytDlpInstalling || m_ytDlpUpdating)
        co_return;
    QPointer<SettingsScreenState> self(this);
    m_ytDlpInstalling = true;
    m_ytDlpInstallProgress = 0.0;
    m_ytDlpOutput.clear();
    m_ytDlpError.clear();
    emit ytDlpChanged();
    // Called while the coroutine is suspended, hence its own check that the object still exists.
    const ProgressCallback progress = [self](double fraction) {
        if (!self)
            return;
        self->m_ytDlpInstallProgress = fraction;
        emit self->ytDlpChanged();
    };
    // Updating our own copy: the one in place stays when it already is the newest release.
    const QString current = m_ytDlpOurs ? m_ytDlpVersion : QString();
    QString error;
    std::optional<YtDlpInstaller::Installed> installed;
    try {
        // m_looking is not passed, so closing the page does not cancel the install through it.
        installed = co_await YtDlpInstaller::install(m_ytDlpRelease, progress, nullptr, current);
    } catch (...) {
        // Any exception becomes text here, so the code below still runs and clears the installing
        // flag; left set, it would block later installs.
        error = userMessage(std::current_exception(), tr("Instalarea yt-dlp a eșuat: "));
    }
    if (!self)
        co_return;
    self->m_ytDlpInstalling = false;
    self->m_ytDlpError = error;
    emit self->ytDlpChanged();
    // Empty after a failure, when m_ytDlpError speaks instead. Not replaced means the copy in
    // place was already that release.
    if (installed)
        emit self->snack(installed->replaced ? tr("yt-dlp actual e instalat ✓") : tr("yt-dlp e deja la zi (%1)").arg(installed->release));
    co_await self->inspectYtDlp(); // the one used now
}

void SettingsScreenState::updateYtDlp() { Async::spawn(runYtDlpUpdate()); }

QCoro::Task<> SettingsScreenState::runYtDlpUpdate()
{
    // m_ytDlpCanUpdate is false until an inspection has said otherwise.
    if (m_ytDlpUpdating || !m_ytDlpCanUpdate)
        co_return;
    // "-U" checks only a checksum it fetched itself: our own copy is updated as it was installed.
    if (m_ytDlpOurs) {
        // m_ytDlpUpdating must still be false here, or runYtDlpInstall() would return at once.
        co_await runYtDlpInstall();
        co_return;
    }
    QPointer<SettingsScreenState> self(this);
    m_ytDlpUpdating = true;
    m_ytDlpOutput.clear();
    m_ytDlpError.clear();
    emit ytDlpChanged();
    // The update finishes even when the page goes: a program replaced halfway would be worse.
    const auto heard = [self](const QString &line) {
        if (!self)
            return;
        // The break goes before a line unless it is the first: "a" then "b" gives two lines with
        // no blank one at either end.
        self->m_ytDlpOutput += (self->m_ytDlpOutput.isEmpty() ? QString() : QStringLiteral("\n")) + line;
        emit self->ytDlpChanged();
    };
    QString error;
    try {
        co_await YtDlpProgram::update(heard, nullptr);
    } catch (...) {
        error = userMessage(std::current_exception(), tr("Actualizarea yt-dlp a eșuat: "));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike; an error also ends the update, and the output heard
    // so far stays visible.
    self->m_ytDlpUpdating = false;
    self->m_ytDlpError = error;
    emit self->ytDlpChanged();
    co_await self->inspectYtDlp(); // the version it has now
}

// The macro must be a string literal. It is fixed at build time, which is why the property can be
// CONSTANT.
QString SettingsScreenState::appVersion() { return QStringLiteral(SONIVRA_VERSION); }
