#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

// Told when the language has changed: a C++ text made when it is read (a heading counting
// songs) tells its page to read it again.
class LanguageChanges : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// The language the interface speaks. Its own texts are Romanian; every other language is one
// compiled translation, translations/sonivra_<code>.ts, found here by its file alone.
namespace Language {

// "ro" first, then each language a translation is compiled for.
QStringList available();
// A language's name in that language, for the choice on the settings page ("Română", "English").
QString nativeName(const QString &code);
// What a setting means on this system: "auto" is Romanian for a Romanian desktop, else the
// desktop's language when there is a translation for it, else English; a code is itself when
// available, else as "auto".
QString resolve(const QString &setting, const QLocale &system = QLocale::system());
// The texts of `code` from now on (the open pages follow once their engines retranslate).
// False when it already was the language.
bool use(const QString &code);
QString current();
LanguageChanges &changes();

} // namespace Language
