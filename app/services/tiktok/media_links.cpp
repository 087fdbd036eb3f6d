/*
 * Gathers addresses from a JSON tree and chooses among them by words found in or near them.
 * collectUrls walks the tree in document order and pairs each address with the path of keys and
 * labels leading to it; pickUrl then filters and scores those pairs against term lists supplied by
 * the caller. Terms are compared with lower-cased text, so they must be given in lower case.
 * findTitle makes its own walk over the same kind of tree. No state is kept between calls.
 */
#include "services/tiktok/media_links.h"

#include <algorithm>

namespace {

bool isAddress(const QString &text)
{
    return text.startsWith(QLatin1String("http://")) || text.startsWith(QLatin1String("https://"));
}

void collect(const OrderedJson::Value &value, const QString &context, QList<UrlCandidate> &found)
{
    if (value.isText()) {
        if (isAddress(value.text))
            found.append({value.text, context.toLower()});
    } else if (value.isList()) {
        for (const auto &item : value.items)
            collect(item, context, found);
    } else if (value.isObject()) {
        static const QStringList labelKeys{QStringLiteral("label"), QStringLiteral("type"), QStringLiteral("quality"),
                                           QStringLiteral("format"), QStringLiteral("mime"), QStringLiteral("ext")};
        QStringList labels;
        for (const auto &[key, member] : value.members) {
            if (labelKeys.contains(key) && member.isText() && !member.text.startsWith(QLatin1String("http")))
                labels << key + u':' + member.text;
        }
        const QString joined = labels.join(u' ');
        for (const auto &[key, member] : value.members)
            collect(member, context + u' ' + key + u' ' + joined, found);
    }
}

// `text` without the places where a preferred term that contains `term` stands.
QString withoutPreferredAround(QString text, const QString &term, const QStringList &preferred)
{
    // A separate occurrence of the term survives: for "watermark", the text "nowatermark
    // watermark" still holds one after the replacement. The space keeps the pieces on either side
    // from joining into a new word.
    for (const QString &wider : preferred) {
        if (wider != term && wider.contains(term))
            text.replace(wider, QStringLiteral(" "));
    }
    return text;
}

} // namespace

QList<UrlCandidate> collectUrls(const OrderedJson::Value &value)
{
    QList<UrlCandidate> found;
    collect(value, QString(), found);
    return found;
}

std::optional<QString> pickUrl(const QList<UrlCandidate> &candidates, const QStringList &avoid,
                               const QStringList &required, const QStringList &preferred)
{
    struct Scored {
        QString url;
        int score;
    };
    QList<Scored> kept;
    for (const UrlCandidate &candidate : candidates) {
        const QString text = candidate.matchText();
        const bool avoided = std::any_of(avoid.begin(), avoid.end(), [&](const QString &term) {
            return withoutPreferredAround(text, term, preferred).contains(term);
        });
        if (avoided)
            continue;
        if (!required.isEmpty()
            && std::none_of(required.begin(), required.end(), [&](const QString &term) { return text.contains(term); }))
            continue;
        // A term counts once however often it occurs, but overlapping terms each count: "hdplay"
        // earns 15 points when "hdplay", "hd" and "play" are all preferred.
        const auto score = std::count_if(preferred.begin(), preferred.end(), [&](const QString &term) { return text.contains(term); });
        kept.append({candidate.url, int(score) * 5});
    }
    if (kept.isEmpty())
        return std::nullopt;
    std::stable_sort(kept.begin(), kept.end(), [](const Scored &a, const Scored &b) { return a.score > b.score; });
    return kept.first().url;
}

std::optional<QString> findTitle(const OrderedJson::Value &value)
{
    if (value.isObject()) {
        // The order of this list decides, not the order in the reply: {"desc": "A", "title": "B"}
        // gives "B".
        for (const char *key : {"title", "desc", "description", "name", "fulltitle"}) {
            const OrderedJson::Value *member = value.member(QString::fromLatin1(key));
            if (member && member->isText() && !member->text.trimmed().isEmpty())
                return member->text.trimmed();
        }
        for (const auto &[key, member] : value.members) {
            if (auto title = findTitle(member))
                return title;
        }
    } else if (value.isList()) {
        for (const auto &item : value.items) {
            if (auto title = findTitle(item))
                return title;
        }
    }
    return std::nullopt;
}
