#include "core/language.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTranslator>
#include <memory>

namespace {
const QString own = QStringLiteral("ro");
const QString fallback = QStringLiteral("en");
const QString folder = QStringLiteral(":/i18n");

QString &currentCode()
{
    static QString code = own;
    return code;
}

std::unique_ptr<QTranslator> &installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}
} // namespace

QStringList Language::available()
{
    QStringList codes{own};
    for (const QString &file : QDir(folder).entryList({QStringLiteral("sonivra_*.qm")}, QDir::Files, QDir::Name)) {
        const QString code = file.mid(8, file.size() - 8 - 3);
        if (!codes.contains(code))
            codes << code;
    }
    return codes;
}

QString Language::nativeName(const QString &code)
{
    // Qt names the language of its default territory ("American English"); these two are known.
    if (code == QLatin1String("en"))
        return QStringLiteral("English");
    if (code == own)
        return QStringLiteral("Română");
    const QString name = QLocale(code).nativeLanguageName();
    return name.isEmpty() ? code : name.left(1).toUpper() + name.mid(1);
}

QString Language::resolve(const QString &setting, const QLocale &system)
{
    const QStringList codes = available();
    if (setting != QLatin1String("auto") && codes.contains(setting))
        return setting;
    const QString desktop = system.name().section(u'_', 0, 0);
    if (codes.contains(desktop))
        return desktop;
    return codes.contains(fallback) ? fallback : own;
}

namespace {
QString fileOf(const QString &code) { return folder + QStringLiteral("/sonivra_") + code + QStringLiteral(".qm"); }

// A language's file in place of the one installed; false when it has none.
bool install(const QString &code)
{
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(fileOf(code)))
        return false;
    QCoreApplication::installTranslator(translator.get());
    installed() = std::move(translator);
    return true;
}

// The Romanian texts are the sources; their file holds only what a source cannot say, the
// singular of a counted text ("1 melodie"). In place from the application's start.
void installOwn() { install(own); }
} // namespace
Q_COREAPP_STARTUP_FUNCTION(installOwn)

bool Language::use(const QString &code)
{
    // The same language again is nothing new, unless its file could not be read before (the
    // module's resources were not yet in place when the application started).
    if (code == currentCode() && (installed() || !QFile::exists(fileOf(code))))
        return false;
    if (install(code) || code == own) {
        currentCode() = code;
    } else {
        install(own);
        currentCode() = own;
    }
    emit changes().changed();
    return true;
}

QString Language::current()
{
    return currentCode();
}

LanguageChanges &Language::changes()
{
    static LanguageChanges *changes = new LanguageChanges; // lives as long as the process
    return *changes;
}
