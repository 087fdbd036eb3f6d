# "cpack -G DEB" in a build folder makes sonivra_<version>_<arch>.deb from the install rules.
# The libraries the programs link come from dpkg-shlibdeps; what they load at run time (QML
# modules, Qt's window and image plugins, GStreamer's decoders, speech, FFmpeg) is listed here.
set(CPACK_PACKAGE_NAME sonivra)
set(CPACK_PACKAGE_VENDOR Sonivra)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Audio and video from the web in one folder")
set(CPACK_PACKAGE_DESCRIPTION "Downloads audio and video from YouTube, TikTok and other sites into one
local folder, with a player, a trim and pitch editor, karaoke with synced
lyrics and an AI lyrics creator. Its interface is in Romanian.")
set(CPACK_PACKAGE_CONTACT "Sonivra <contact@sonivra.app>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_STRIP_FILES TRUE) # the package carries no debug information (see host/CMakeLists.txt)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# app.so and the plugins are ours: dpkg-shlibdeps must not look for a package that has them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${CMAKE_BINARY_DIR}/data")
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qml6-module-qtquick, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, \
qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtmultimedia, \
qt6-qpa-plugins, libqt6svg6, qt6-image-formats-plugins, fonts-noto-color-emoji, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-bad, gstreamer1.0-libav, ffmpeg, \
qt6-speech-speechd-plugin, speech-dispatcher, speech-dispatcher-espeak-ng, libcurl4 (>= 7.80), gpgv")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "yt-dlp, xdg-utils")
include(CPack)
