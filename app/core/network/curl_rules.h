#pragma once

#define CURL_DISABLE_TYPECHECK // its checks make curl_easy_setopt a macro; the library is called through pointers here
#define CURL_DISABLE_DEPRECATION // CURLOPT_PROTOCOLS stays, for a curl before 7.85
#include <curl/curl.h>

#include <QByteArray>
#include <QString>
#include <optional>

using CurlSetopt = CURLcode (*)(CURL *, CURLoption, ...);

// What a streamed request is held to whatever curl would do by itself: HTTPS only, every hop
// decided by us, the proxy we chose ("": none), the tests' authorities when given, and the
// moment of connecting (from which the silence is counted). Each option is checked: a curl that
// refuses one does not go on without it. A curl older than 7.85 knows the protocols only by their
// bits. Gives the option that was refused, or none.
std::optional<QString> holdToRules(CURL *easy, CurlSetopt setopt, const QByteArray &proxy, const QByteArray &authorities,
                                   curl_prereq_callback connected, void *hop);
