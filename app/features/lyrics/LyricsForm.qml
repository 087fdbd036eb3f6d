import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Sonivra.Core
import Sonivra.Controls
import Sonivra.Lyrics

// The lyrics page's form: the source, the theme, the language, the style and the opening lines.
ColumnLayout {
    id: form
    required property LyricsScreenState s
    readonly property bool principal: s.sourceIndex === 0
    spacing: 16

    component Caption: Label {
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.Bold
        color: AppTheme.text
    }
    component SwitchTile: Switch {
        Layout.fillWidth: true
        font.pixelSize: 14
        Accessible.name: text
    }

    SectionLabel { label: qsTr("Sursă") }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: form.s.sourceLabels
            ChoiceChip {
                required property int index
                required property string modelData
                objectName: "source_" + index
                label: qsTranslate("LyricsService", modelData)
                selected: form.s.sourceIndex === index
                enabled: !form.s.generating && !form.s.coverBusy && !form.s.translating && !form.s.song.busy
                handler: () => form.s.chooseSource(index)
            }
        }
    }

    GlassCard {
        Layout.fillWidth: true
        spacing: 10
        Caption { text: form.principal ? qsTr("Tema / promptul") : qsTr("Descrie tema") }
        AppTextArea {
            id: themeField
            objectName: "themeField"
            Layout.fillWidth: true
            placeholderText: qsTr("ex: o seară de vară lângă mare, dor de cineva plecat...")
            Accessible.name: form.principal ? qsTr("Tema / promptul") : qsTr("Descrie tema")
            text: form.s.theme
            onTextChanged: form.s.theme = text
            background.implicitHeight: 76
        }
        Caption { text: qsTr("Limba") }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: form.s.languages
                ChoiceChip {
                    required property string modelData
                    objectName: "language_" + modelData
                    label: modelData
                    selected: form.s.language === modelData
                    handler: () => form.s.language = modelData
                }
            }
        }
        RowLayout {
            visible: form.principal
            Layout.fillWidth: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Caption { text: qsTr("Atmosferă") }
                AppComboBox {
                    objectName: "moodBox"
                    Layout.fillWidth: true
                    model: form.s.moods.map(choice => qsTranslate("LyricsScreenState", choice))
                    currentIndex: form.s.moods.indexOf(form.s.mood)
                    onActivated: index => form.s.mood = form.s.moods[index]
                    Accessible.name: qsTr("Atmosferă")
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Caption { text: qsTr("Gen") }
                AppComboBox {
                    objectName: "genreBox"
                    Layout.fillWidth: true
                    model: form.s.genres.map(choice => qsTranslate("LyricsScreenState", choice))
                    currentIndex: form.s.genres.indexOf(form.s.genre)
                    onActivated: index => form.s.genre = form.s.genres[index]
                    Accessible.name: qsTr("Gen")
                }
            }
        }
        ColumnLayout {
            visible: form.principal
            Layout.fillWidth: true
            spacing: 4
            Caption { objectName: "stanzasCaption"; text: qsTr("Strofe: %1").arg(form.s.stanzas) }
            AppSlider {
                objectName: "stanzasSlider"
                Layout.fillWidth: true
                from: 1; to: 8; stepSize: 1
                snapMode: Slider.SnapAlways
                value: form.s.stanzas
                onMoved: form.s.stanzas = Math.round(value)
                Accessible.name: qsTr("Strofe: %1").arg(form.s.stanzas)
            }
            SwitchTile {
                objectName: "chorusSwitch"
                text: qsTr("Include refren")
                checked: form.s.chorus
                onToggled: form.s.chorus = checked
            }
            SwitchTile {
                objectName: "repeatSwitch"
                visible: form.s.chorus
                text: qsTr("Refren care se repetă (melodios)")
                checked: form.s.repeatChorus
                onToggled: form.s.repeatChorus = checked
            }
            SwitchTile {
                objectName: "rhymeSwitch"
                text: qsTr("Rime și ritm constant")
                checked: form.s.rhyme
                onToggled: form.s.rhyme = checked
            }
        }
    }

    GlassCard {
        objectName: "seedCard"
        visible: form.principal
        Layout.fillWidth: true
        spacing: 8
        Caption { text: qsTr("Începutul tău (opțional)") }
        Label {
            Layout.fillWidth: true
            text: qsTr("Scrie câteva versuri proprii, iar AI continuă de acolo.")
            color: AppTheme.muted
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        AppTextArea {
            objectName: "seedField"
            Layout.fillWidth: true
            placeholderText: qsTr("ex: Mă uit pe geam și plouă iar...")
            Accessible.name: qsTr("Începutul tău (opțional)")
            text: form.s.seedText
            onTextChanged: form.s.seedText = text
            background.implicitHeight: 96
        }
        SegmentedSelector {
            objectName: "seedMode"
            Layout.fillWidth: true
            options: [{ label: qsTr("Ignoră"), value: 0 }, { label: qsTr("Păstrează"), value: 1 }, { label: qsTr("Inspiră-te"), value: 2 }]
            value: form.s.seedMode
            onChosen: value => form.s.seedMode = value
        }
    }
}
