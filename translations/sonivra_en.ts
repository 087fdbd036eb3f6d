<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ro">
<context>
    <name>SettingsScreen</name>
    <message>
        <source>Înapoi</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Setări</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Descărcări</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Folderul Sonivra</source>
        <translation>The Sonivra folder</translation>
    </message>
    <message>
        <source>Se încarcă…</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>Toate melodiile și clipurile se salvează automat aici.</source>
        <translation>Every song and clip is saved here automatically.</translation>
    </message>
    <message>
        <source>Deschide folderul</source>
        <translation>Open the folder</translation>
    </message>
    <message>
        <source>Copiază calea</source>
        <translation>Copy the path</translation>
    </message>
    <message>
        <source>YouTube — implicit</source>
        <translation>YouTube — defaults</translation>
    </message>
    <message>
        <source>Format implicit</source>
        <translation>Default format</translation>
    </message>
    <message>
        <source>Calitate MP3 implicită</source>
        <translation>Default MP3 quality</translation>
    </message>
    <message>
        <source>Fișiere audio</source>
        <translation>Audio files</translation>
    </message>
    <message>
        <source>Etichete și copertă în fișierele audio</source>
        <translation>Tags and cover in audio files</translation>
    </message>
    <message>
        <source>Titlul, artistul și coperta sursei, scrise în MP3 și M4A fără reconversie, ca orice player să le arate.</source>
        <translation>The source&apos;s title, artist and cover, written into MP3 and M4A files without re-encoding, so any player shows them.</translation>
    </message>
    <message>
        <source>Salvează versurile cu melodia</source>
        <translation>Save the lyrics with the song</translation>
    </message>
    <message>
        <source>Versurile găsite pentru o melodie salvată se scriu lângă ea (.lrc) și în etichetele ei, ca karaoke-ul și alte playere să le aibă și fără internet.</source>
        <translation>Lyrics found for a saved song are written next to it (.lrc) and into its tags, so karaoke and other players have them even offline.</translation>
    </message>
    <message>
        <source>Notificări</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Anunță când se termină o descărcare</source>
        <translation>Tell me when a download finishes</translation>
    </message>
    <message>
        <source>O notificare pe desktop când fereastra nu e în față; mai multe descărcări încheiate deodată se adună într-una.</source>
        <translation>A desktop notification when the window is not in front; several downloads finishing at once are gathered into one.</translation>
    </message>
    <message>
        <source>Versiunea %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>Se verifică…</source>
        <translation>Checking…</translation>
    </message>
    <message>
        <source>Instalat de Sonivra. Se actualizează la fel: verificat cu semnătura echipei yt-dlp.</source>
        <translation>Installed by Sonivra, and updated the same way: checked against the yt-dlp team&apos;s signature.</translation>
    </message>
    <message>
        <source>Pus de tine. Se actualizează cu „yt-dlp -U”, care verifică doar suma de control.</source>
        <translation>Installed by you. It updates with “yt-dlp -U”, which only checks the checksum.</translation>
    </message>
    <message>
        <source>Fără yt-dlp, YouTube merge doar prin serverul Sonivra. Instalează yt-dlp sau pune-l lângă program.</source>
        <translation>Without yt-dlp, YouTube works only through the Sonivra server. Install yt-dlp or place it next to the program.</translation>
    </message>
    <message>
        <source>Acesta e yt-dlp-ul sistemului, adesea vechi pentru site-uri. Versiunea actuală se instalează doar pentru tine, verificată cu semnătura echipei yt-dlp.</source>
        <translation>This is the system&apos;s yt-dlp, often too old for the sites. The current version is installed for you alone, checked against the yt-dlp team&apos;s signature.</translation>
    </message>
    <message>
        <source>Instalează yt-dlp actual</source>
        <translation>Install the current yt-dlp</translation>
    </message>
    <message>
        <source>Se actualizează yt-dlp… %1%</source>
        <translation>Updating yt-dlp… %1%</translation>
    </message>
    <message>
        <source>Se instalează yt-dlp… %1%</source>
        <translation>Installing yt-dlp… %1%</translation>
    </message>
    <message>
        <source>Se actualizează…</source>
        <translation>Updating…</translation>
    </message>
    <message>
        <source>Actualizează yt-dlp</source>
        <translation>Update yt-dlp</translation>
    </message>
    <message>
        <source>Actualizează yt-dlp automat</source>
        <translation>Update yt-dlp automatically</translation>
    </message>
    <message>
        <source>Instalează și ține la zi yt-dlp-ul verificat cu semnătura echipei yt-dlp, cel mult o dată pe zi, niciodată în timpul unei descărcări prin yt-dlp.</source>
        <translation>Installs the yt-dlp checked against the yt-dlp team&apos;s signature and keeps it current, at most once a day, never during a download through yt-dlp.</translation>
    </message>
    <message>
        <source>Folosește cookie-urile din browser</source>
        <translation>Use the browser&apos;s cookies</translation>
    </message>
    <message>
        <source>yt-dlp citește cookie-urile browserului ales, pe acest calculator, doar pentru site-urile de pe care descarci: ești conectat ca în browser. Ajută când YouTube cere autentificare sau confirmarea vârstei.</source>
        <translation>yt-dlp reads the chosen browser&apos;s cookies, on this computer, only for the sites you download from: you are signed in as in the browser. It helps when YouTube asks you to sign in or to confirm your age.</translation>
    </message>
    <message>
        <source>Folosește yt-dlp local când serverul nu poate</source>
        <translation>Use the local yt-dlp when the server cannot</translation>
    </message>
    <message>
        <source>Pe pagina Universal, un link pe care serverul Sonivra nu îl poate analiza sau salva trece prin yt-dlp de pe acest calculator.</source>
        <translation>On the Universal page, a link the Sonivra server cannot analyse or save goes through the yt-dlp on this computer.</translation>
    </message>
    <message>
        <source>Copiază diagnosticul tehnic</source>
        <translation>Copy the technical diagnostics</translation>
    </message>
    <message>
        <source>Limbă</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Limba în care îți vorbește Sonivra. Automat: limba sistemului.</source>
        <translation>The language Sonivra speaks to you. Automatic: the system&apos;s language.</translation>
    </message>
    <message>
        <source>Despre</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Creator de versuri • YouTube • TikTok</source>
        <translation>Lyrics creator • YouTube • TikTok</translation>
    </message>
</context>
<context>
    <name>SettingsScreenState</name>
    <message>
        <source>Ultima verificare: %1 · %2</source>
        <translation>Last check: %1 · %2</translation>
    </message>
    <message>
        <source>Folder: %1</source>
        <translation>Folder: %1</translation>
    </message>
    <message>
        <source>Cale copiată.</source>
        <translation>Path copied.</translation>
    </message>
    <message>
        <source>Automat</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Niciunul</source>
        <translation>None</translation>
    </message>
    <message>
        <source>Instalarea yt-dlp a eșuat: </source>
        <translation>Installing yt-dlp failed: </translation>
    </message>
    <message>
        <source>Actualizarea yt-dlp a eșuat: </source>
        <translation>Updating yt-dlp failed: </translation>
    </message>
</context>
</TS>
