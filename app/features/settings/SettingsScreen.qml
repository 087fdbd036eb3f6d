import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Settings

// Where files go, the YouTube defaults, the switches, the yt-dlp in use, the diagnostics, and what
// the application is.
AmbientBackground {
    id: page
    readonly property SettingsScreenState screenState: SettingsScreenState
    readonly property SettingsScreenState settings: screenState

    Connections {
        target: page.settings
        function onSnack(text) { Snack.show(text) }
    }
    Component.onCompleted: settings.load()
    Component.onDestruction: settings.leave()

    PageFlickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 48

        ColumnLayout {
            id: column
            width: Math.min(parent.width - 48, 760)
            x: (parent.width - width) / 2
            y: 16
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                spacing: 8
                IconButton {
                    objectName: "backButton"
                    glyph: "arrow_back"
                    tip: qsTr("Înapoi")
                    glyphColor: AppTheme.text
                    onClicked: Navigator.back()
                }
                Label { text: qsTr("Setări"); font.pixelSize: 20; font.weight: Font.Bold; color: AppTheme.text }
            }

            SectionLabel { label: qsTr("Descărcări") }
            GlassCard {
                Layout.fillWidth: true
                Layout.bottomMargin: 24
                RowLayout {
                    spacing: 10
                    Icon { glyph: "folder"; color: AppTheme.secondary }
                    Label { text: qsTr("Folderul Sonivra"); font.weight: Font.Bold; font.pixelSize: 15; color: AppTheme.text }
                }
                Label {
                    objectName: "folderPath"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: settings.folderPath !== "" ? settings.folderPath : qsTr("Se încarcă…")
                    color: AppTheme.text
                    font.pixelSize: 14
                    wrapMode: Text.WrapAnywhere
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Toate melodiile și clipurile se salvează automat aici.")
                    color: AppTheme.muted
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    spacing: 10
                    GradientButton {
                        objectName: "openFolderButton"
                        Layout.fillWidth: true
                        label: qsTr("Deschide folderul")
                        glyph: "folder_open"
                        gradient: AppTheme.folderGradient
                        handler: () => settings.openFolder()
                    }
                    IconButton {
                        objectName: "copyPathButton"
                        enabled: settings.folderPath !== ""
                        glyph: "copy"
                        tip: qsTr("Copiază calea")
                        glyphColor: AppTheme.text
                        onClicked: settings.copyPath()
                    }
                }
            }

            SectionLabel { label: qsTr("YouTube — implicit") }
            GlassCard {
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                spacing: 10
                Label { text: qsTr("Format implicit"); color: AppTheme.text; font.pixelSize: 14; font.weight: Font.DemiBold }
                SegmentedSelector {
                    objectName: "formatSelector"
                    Layout.preferredWidth: 240
                    options: [{ label: "M4A", value: "m4a" }, { label: "MP3", value: "mp3" }]
                    value: settings.ytFormat
                    onChosen: value => settings.chooseFormat(value)
                }
                Label {
                    Layout.topMargin: 8
                    text: qsTr("Calitate MP3 implicită")
                    color: AppTheme.text
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 8
                    Repeater {
                        model: settings.qualities
                        delegate: ChoiceChip {
                            required property string modelData
                            objectName: "quality" + modelData
                            label: modelData
                            selected: modelData === settings.ytQuality
                            handler: () => settings.chooseQuality(modelData)
                        }
                    }
                }
            }

            SectionLabel { label: qsTr("Fișiere audio"); Layout.topMargin: 12 }
            GlassCard {
                Layout.fillWidth: true
                Layout.bottomMargin: 24
                SwitchRow {
                    objectName: "audioTags"
                    Layout.fillWidth: true
                    label: qsTr("Etichete și copertă în fișierele audio")
                    description: qsTr("Titlul, artistul și coperta sursei, scrise în MP3 și M4A fără reconversie, ca orice player să le arate.")
                    checked: settings.audioTags
                    onToggled: on => settings.chooseAudioTags(on)
                }
                SwitchRow {
                    objectName: "lyricsWithSongs"
                    Layout.fillWidth: true
                    label: qsTr("Salvează versurile cu melodia")
                    description: qsTr("Versurile găsite pentru o melodie salvată se scriu lângă ea (.lrc) și în etichetele ei, ca karaoke-ul și alte playere să le aibă și fără internet.")
                    checked: settings.lyricsWithSongs
                    onToggled: on => settings.chooseLyricsWithSongs(on)
                }
            }

            SectionLabel { label: qsTr("Notificări") }
            GlassCard {
                Layout.fillWidth: true
                Layout.bottomMargin: 24
                SwitchRow {
                    objectName: "notifyTransfers"
                    Layout.fillWidth: true
                    label: qsTr("Anunță când se termină o descărcare")
                    description: qsTr("O notificare pe desktop când fereastra nu e în față; mai multe descărcări încheiate deodată se adună într-una.")
                    checked: settings.notifyTransfers
                    onToggled: on => settings.chooseNotifyTransfers(on)
                }
            }

            SectionLabel { label: "yt-dlp" }
            GlassCard {
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                spacing: 8
                RowLayout {
                    spacing: 10
                    Icon { glyph: "download"; color: AppTheme.secondary }
                    Label {
                        objectName: "ytDlpVersion"
                        textFormat: Text.PlainText
                        text: !settings.ytDlpKnown ? qsTr("Se verifică…")
                              : settings.ytDlpVersion === "" ? qsTr("Versiunea negăsit")
                              : qsTr("Versiunea %1").arg(settings.ytDlpVersion)
                        font.weight: Font.Bold
                        font.pixelSize: 15
                        color: AppTheme.text
                    }
                }
                Label {
                    objectName: "ytDlpPath"
                    Layout.fillWidth: true
                    visible: settings.ytDlpPath !== ""
                    textFormat: Text.PlainText
                    text: settings.ytDlpPath
                    color: AppTheme.muted
                    font.pixelSize: 13
                    wrapMode: Text.WrapAnywhere
                }
                Label {
                    objectName: "ytDlpSource"
                    Layout.fillWidth: true
                    visible: settings.ytDlpCanUpdate
                    textFormat: Text.PlainText
                    text: settings.ytDlpOurs
                          ? qsTr("Instalat de Sonivra. Se actualizează la fel: verificat cu semnătura echipei yt-dlp.")
                          : qsTr("Pus de tine. Se actualizează cu „yt-dlp -U”, care verifică doar suma de control.")
                    color: AppTheme.muted
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
                Label {
                    Layout.fillWidth: true
                    visible: settings.ytDlpKnown && settings.ytDlpVersion === ""
                    text: qsTr("Fără yt-dlp, YouTube merge doar prin serverul Sonivra. Instalează yt-dlp sau pune-l lângă program.")
                    color: AppTheme.muted
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
                Label {
                    objectName: "ytDlpInstallHint"
                    Layout.fillWidth: true
                    visible: settings.ytDlpCanInstall && settings.ytDlpVersion !== ""
                    text: qsTr("Acesta e yt-dlp-ul sistemului, adesea vechi pentru site-uri. Versiunea actuală se instalează doar pentru tine, verificată cu semnătura echipei yt-dlp.")
                    color: AppTheme.muted
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
                GradientButton {
                    objectName: "installYtDlpButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: settings.ytDlpCanInstall && !settings.ytDlpInstalling
                    label: qsTr("Instalează yt-dlp actual")
                    glyph: "download"
                    handler: () => settings.installYtDlp()
                }
                SaveProgress {
                    objectName: "ytDlpInstallProgress"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: settings.ytDlpInstalling
                    progress: settings.ytDlpInstallProgress
                    text: (settings.ytDlpOurs ? qsTr("Se actualizează yt-dlp… %1%") : qsTr("Se instalează yt-dlp… %1%"))
                          .arg(Math.round(settings.ytDlpInstallProgress * 100))
                }
                GradientButton {
                    objectName: "updateYtDlpButton"
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    visible: settings.ytDlpCanUpdate && !settings.ytDlpInstalling
                    label: settings.ytDlpUpdating ? qsTr("Se actualizează…") : qsTr("Actualizează yt-dlp")
                    glyph: "refresh"
                    busy: settings.ytDlpUpdating
                    handler: settings.ytDlpUpdating ? null : () => settings.updateYtDlp()
                }
                Label {
                    objectName: "ytDlpOutput"
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: settings.ytDlpOutput
                    color: AppTheme.text
                    font.family: "monospace"
                    font.pixelSize: 12
                    wrapMode: Text.WrapAnywhere
                    textFormat: Text.PlainText
                }
                ErrorBanner {
                    objectName: "ytDlpError"
                    Layout.fillWidth: true
                    visible: settings.ytDlpError !== ""
                    message: settings.ytDlpError
                }
            }
            GlassCard {
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                SwitchRow {
                    objectName: "ytDlpAutoUpdate"
                    Layout.fillWidth: true
                    label: qsTr("Actualizează yt-dlp automat")
                    description: qsTr("Instalează și ține la zi yt-dlp-ul verificat cu semnătura echipei yt-dlp, cel mult o dată pe zi, niciodată în timpul unei descărcări prin yt-dlp.")
                    checked: settings.ytDlpAutoUpdate
                    onToggled: on => settings.chooseYtDlpAutoUpdate(on)
                }
                Label {
                    objectName: "ytDlpLastCheck"
                    Layout.fillWidth: true
                    visible: text !== ""
                    textFormat: Text.PlainText
                    text: settings.ytDlpLastCheck
                    color: AppTheme.muted
                    font.pixelSize: 13
                    wrapMode: Text.WordWrap
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        text: qsTr("Folosește cookie-urile din browser")
                        font.weight: Font.Bold
                        font.pixelSize: 14
                        color: AppTheme.text
                    }
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("yt-dlp citește cookie-urile browserului ales, pe acest calculator, doar pentru site-urile de pe care descarci: ești conectat ca în browser. Ajută când YouTube cere autentificare sau confirmarea vârstei.")
                        color: AppTheme.muted
                        font.pixelSize: 13
                        wrapMode: Text.WordWrap
                    }
                    AppComboBox {
                        objectName: "cookiesBox"
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        model: settings.cookieChoices
                        currentIndex: settings.cookieChoice
                        onActivated: index => settings.chooseCookies(index)
                        Accessible.name: qsTr("Folosește cookie-urile din browser")
                    }
                }
                SwitchRow {
                    objectName: "ytDlpFallback"
                    Layout.fillWidth: true
                    label: qsTr("Folosește yt-dlp local când serverul nu poate")
                    description: qsTr("Pe pagina Universal, un link pe care serverul Sonivra nu îl poate analiza sau salva trece prin yt-dlp de pe acest calculator.")
                    checked: settings.ytDlpFallback
                    onToggled: on => settings.chooseYtDlpFallback(on)
                }
            }

            Button {
                objectName: "copyDiagnosticsButton"
                FocusRing { gap: -4; radius: 10 }
                Layout.bottomMargin: 20
                flat: true
                font.capitalization: Font.MixedCase
                text: qsTr("Copiază diagnosticul tehnic")
                icon.source: AppTheme.icon("bug")
                icon.color: AppTheme.primary
                onClicked: settings.copyDiagnostics()
            }

            SectionLabel { label: qsTr("Limbă") }
            GlassCard {
                Layout.fillWidth: true
                Layout.bottomMargin: 12
                spacing: 10
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Limba în care îți vorbește Sonivra. Automat: limba sistemului.")
                    wrapMode: Text.Wrap
                    color: AppTheme.muted
                    font.pixelSize: 13
                }
                SegmentedSelector {
                    objectName: "languageSelector"
                    Layout.preferredWidth: 360
                    Accessible.name: qsTr("Limbă")
                    options: settings.languageChoices
                    value: settings.language
                    onChosen: value => settings.chooseLanguage(value)
                }
            }

            SectionLabel { label: qsTr("Despre") }
            GlassCard {
                Layout.fillWidth: true
                RowLayout {
                    spacing: 14
                    Image {
                        source: Assets.url("icon/icon.png")
                        sourceSize: Qt.size(88, 88)
                        Layout.preferredWidth: 44
                        Layout.preferredHeight: 44
                        layer.enabled: false
                    }
                    ColumnLayout {
                        spacing: 2
                        Label { text: "Sonivra"; font.weight: Font.Bold; font.pixelSize: 16; color: AppTheme.text }
                        Label { text: qsTr("Creator de versuri • YouTube • TikTok"); color: AppTheme.muted; font.pixelSize: 13 }
                        Label { text: qsTr("Versiunea %1").arg(settings.appVersion); textFormat: Text.PlainText; color: AppTheme.muted; font.pixelSize: 12 }
                    }
                }
            }
        }
    }
}
