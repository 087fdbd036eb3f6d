#pragma once

#include "core/ordered_json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Reading media addresses and a title out of a JSON reply whose layout is not fixed.

// An address found in a reply, with the lower-case words that say where it was found.
struct UrlCandidate {
    QString url;
    QString context;

    // The address in lower case, a space, the context: every term is looked for in this.
    QString matchText() const { return url.toLower() + u' ' + context; }
};

// Every "http://" or "https://" text in the reply, depth first, each with the keys and labels
// ("type:video", "quality:hd", …) of the objects around it.
QList<UrlCandidate> collectUrls(const OrderedJson::Value &value);

// The best address for one purpose: none of `avoid`, at least one of `required` (when any are
// given), then 5 points for each of `preferred`; equal scores keep the order found. An avoid
// term is not seen inside a preferred term that contains it, so "watermark" leaves a
// "nowatermark" address alone.
std::optional<QString> pickUrl(const QList<UrlCandidate> &candidates, const QStringList &avoid,
                               const QStringList &required, const QStringList &preferred);

// The first non-blank "title", "desc", "description", "name" or "fulltitle", trimmed; an
// object's own members win over anything inside it.
std::optional<QString> findTitle(const OrderedJson::Value &value);
