#pragma once

#include <QQuickItem>
#include <QStringList>

// What of the Romanian interface an open page still shows, as "where: text": every text its items
// and the objects they own hold (texts, placeholders, accessible names and descriptions,
// tooltips, the states' messages), compared with the English file's sources. A text counts as
// Romanian when it is a source the file says otherwise (its values put in or not), or has
// Romanian letters or words (a language's own name, "Română", may stay).
QStringList romanianLeft(QQuickItem *root);
