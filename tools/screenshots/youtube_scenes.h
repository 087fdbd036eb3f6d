#pragma once

#include <QDir>
#include <QQuickItem>
#include <functional>

// Puts the YouTube page of a shown shell through its three modes with made-up videos (no network)
// and calls `shot` with a name for each scene.
void shootYoutubeScenes(QQuickItem *shellRoot, const QDir &scratch, const std::function<void(const QString &)> &shot);
