#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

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

} // namespace Language
