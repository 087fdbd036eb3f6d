/*
 * Walks a live QML item tree and reports each string property that still reads as Romanian, as
 * "Class.property: text". The translation file is parsed once into exact source texts and patterns
 * for those with placeholders. romanianLeft then gathers objects from the visual tree and from
 * QObject ownership, reads their strings through the meta-object system, and tests each against
 * the texts, the patterns and a short list of letters and words.
 */
#include "support/romanian_left.h"

#include <QFile>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>

namespace {

struct Sources {
    QSet<QString> texts;
    QList<QRegularExpression> shapes; // those with values put in ("%1 semitonuri"), whole
};

// The source texts the English file says otherwise: any of them shown is Romanian left over.
const Sources &sources()
{
    static const Sources read = [] {
        Sources found;
        QFile file(QStringLiteral(SONIVRA_SOURCE_DIR "/translations/sonivra_en.ts"));
        // The empty result is kept for the whole process; romanianLeft's size check turns it into
        // a reported entry, so a missing file cannot pass as nothing left.
        if (!file.open(QIODevice::ReadOnly))
            return found;
        QXmlStreamReader xml(&file);
        QString source;
        while (!xml.atEnd()) {
            // False here also means a closing tag was reached, so the loop goes on until atEnd,
            // which is true after a parse error too.
            if (!xml.readNextStartElement())
                continue;
            // Relies on each source coming before its translation. Plural translations nest child
            // elements, so their text is read with those included.
            if (xml.name() == QLatin1String("source"))
                source = xml.readElementText();
            else if (xml.name() == QLatin1String("translation")
                     && xml.readElementText(QXmlStreamReader::IncludeChildElements) != source)
                found.texts.insert(source);
        }
        static const QRegularExpression value(QStringLiteral("%(\\d+|n)"));
        for (const QString &text : std::as_const(found.texts)) {
            if (!text.contains(value))
                continue;
            QStringList pieces;
            // "%1 semitonuri" splits into "" and " semitonuri"; joined with ".*" and anchored, it
            // matches "3 semitonuri" but not "3 semitonuri mai sus".
            for (const QString &piece : text.split(value))
                pieces << QRegularExpression::escape(piece);
            found.shapes << QRegularExpression(QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".*"))),
                                               QRegularExpression::DotMatchesEverythingOption);
        }
        return found;
    }();
    return read;
}

void textsOf(const QObject *object, QList<std::pair<QString, QString>> &into)
{
    const QMetaObject *meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.typeId() != QMetaType::QString || qstrcmp(property.name(), "objectName") == 0
            || qstrcmp(property.name(), "modelData") == 0) // a delegate's value; what it shows is its text
            continue;
        const QString text = property.read(object).toString();
        if (!text.isEmpty())
            into.append({QString::fromLatin1(meta->className()) + u'.' + QLatin1String(property.name()), text});
    }
}

} // namespace

QStringList romanianLeft(QQuickItem *root)
{
    const Sources &romanian = sources();
    if (romanian.texts.size() < 300)
        return {QStringLiteral("the English file was not read")};
    QList<QObject *> objects{root};
    const auto visual = [&objects](QQuickItem *item, const auto &self) -> void {
        for (QQuickItem *child : item->childItems()) {
            objects << child;
            self(child, self);
        }
    };
    visual(root, visual);
    // Many items are found by both walks; `seen` keeps each object from being read twice.
    objects << root->findChildren<QObject *>(); // popups and what they hold, not in the visual tree
    QSet<QObject *> seen;
    QList<std::pair<QString, QString>> texts;
    for (QObject *object : std::as_const(objects)) {
        if (!seen.contains(object)) {
            seen.insert(object);
            textsOf(object, texts);
        }
    }
    // Romanian letters, or a few of its words that have none.
    static const QRegularExpression letters(
        QStringLiteral("[ăâîșțşţĂÂÎȘȚ]|\\b(nu|sau|pentru|din|și|Eroare|Versuri|melodii|fișier)\\b"));
    static const QString same = QStringLiteral("Română"); // a language named in its own language
    QStringList left;
    for (const auto &[where, text] : std::as_const(texts)) {
        if (text == same)
            continue;
        const bool shaped = std::any_of(romanian.shapes.cbegin(), romanian.shapes.cend(),
                                        [&text](const QRegularExpression &shape) { return shape.match(text).hasMatch(); });
        if (romanian.texts.contains(text) || shaped || letters.match(text).hasMatch())
            left << where + QStringLiteral(": ") + text;
    }
    // Delegates of one class showing the same text give identical lines; the first of each stays,
    // in order.
    left.removeDuplicates();
    return left;
}
