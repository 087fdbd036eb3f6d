// The lyrics page's fixed choices and the texts it makes of a result: no state, nothing to wait for.
#include "features/lyrics/lyrics_screen_state.h"

// These strings are values as well as labels: setLanguage() accepts exactly these, and
// speechLocale() looks them up, so a changed spelling must be changed there too.
QStringList LyricsScreenState::languages()
{
    return {"Română", "English", "Español", "Italiano", "Français", "Deutsch"};
}

// In Romanian, as the prompts carry them; the page shows them in its language (those marked differ).
QStringList LyricsScreenState::moods()
{
    // QT_TR_NOOP only marks a text for translation and returns it unchanged, so setMood() compares
    // with the Romanian form. "Auto" must stay as it is, because coverPrompt() tests for it.
    return {"Auto",      QT_TR_NOOP("Vesel"),    QT_TR_NOOP("Trist"),        "Romantic",
            QT_TR_NOOP("Energic"), "Nostalgic", QT_TR_NOOP("Întunecat"), QT_TR_NOOP("Motivațional")};
}

QStringList LyricsScreenState::genres()
{
    return {"Auto", "Manele", QT_TR_NOOP("Manele de dragoste"), QT_TR_NOOP("Manele de pahar"),
            QT_TR_NOOP("Manele orientale"), "Trap manele", "Pop", "Rap / Hip-Hop", "Trap", "Rock",
            QT_TR_NOOP("Folk / Etno"), "R&B", "Electronic"};
}

// Keeps the order of sources(), as the position of a label is the index given to chooseSource().
QStringList LyricsScreenState::sourceLabels()
{
    QStringList labels;
    for (const LyricsSource &source : LyricsService::sources())
        labels << source.label;
    return labels;
}

QStringList LyricsScreenState::translationTargets()
{
    return {"English", "Español", "Italiano", "Français", "Deutsch", "Română"};
}

QString LyricsScreenState::speechLocale(const QString &language)
{
    static const QHash<QString, QString> locales{{"English", "en-US"}, {"Español", "es-ES"}, {"Italiano", "it-IT"},
                                                 {"Français", "fr-FR"}, {"Deutsch", "de-DE"}};
    // "Română" is not in the table and gets its locale from the fallback, as does any unknown
    // name.
    return locales.value(language, QStringLiteral("ro-RO"));
}

// Takes up to four lyric lines, skipping blanks and lines that start with '[', such as section
// headings. With title "Dor", no theme, genre "Pop", mood "Auto" and lyrics "[Refren]", "A", "B",
// the result is: Cover artwork for the song titled "Dor", genre Pop, inspired by the lyrics: A B.
QString LyricsScreenState::coverPrompt(const QString &title, const QString &theme, const QString &genre, const QString &mood,
                                       const QString &lyrics)
{
    QStringList sung;
    for (const QString &line : lyrics.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(u'['))
            sung << trimmed;
        if (sung.size() == 4)
            break;
    }
    QStringList parts{QStringLiteral("Cover artwork for the song titled \"") + title + u'"'};
    if (!theme.trimmed().isEmpty())
        parts << QStringLiteral("about ") + theme.trimmed();
    if (genre != QLatin1String("Auto"))
        parts << QStringLiteral("genre ") + genre;
    if (mood != QLatin1String("Auto"))
        parts << QStringLiteral("mood ") + mood;
    if (!sung.isEmpty())
        parts << QStringLiteral("inspired by the lyrics: ") + sung.join(u' ');
    return parts.join(QStringLiteral(", "));
}

QString LyricsScreenState::exportText(const QString &title, const QString &lyrics, const std::optional<QString> &translation)
{
    QString text = title + QStringLiteral("\n\n") + lyrics;
    // The heading depends on whether a translation is set, not on its length, so an empty one
    // still gets it.
    if (translation)
        text += QStringLiteral("\n\n--- Traducere ---\n") + *translation;
    return text;
}

// The form.
