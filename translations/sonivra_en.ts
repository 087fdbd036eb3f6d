<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ro">
<context>
    <name>GlobalPlayer</name>
    <message>
        <source>Player</source>
        <translation>Player</translation>
    </message>
    <message>
        <source>Anterior</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Pauză</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Redă</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Următor</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Închide playerul</source>
        <translation>Close the player</translation>
    </message>
    <message>
        <source>Poziția în piesă</source>
        <translation>Position in the track</translation>
    </message>
    <message numerus="yes">
        <source>%n secunde</source>
        <translation>
            <numerusform>%n second</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>HomeShell</name>
    <message>
        <source>Versuri</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>Bibliotecă</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>Lasă aici linkul sau fișierul</source>
        <translation>Drop the link or the file here</translation>
    </message>
    <message>
        <source>Linkurile merg la pagina lor; fișierele audio și video se copiază în folderul Sonivra.</source>
        <translation>Links go to their page; audio and video files are copied into the Sonivra folder.</translation>
    </message>
    <message>
        <source>Descărcări</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Setări</source>
        <translation>Settings</translation>
    </message>
</context>
<context>
    <name>LibraryScreen</name>
    <message>
        <source>Ștergi fișierul?</source>
        <translation>Delete the file?</translation>
    </message>
    <message>
        <source>Anulează</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Șterge</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Biblioteca mea</source>
        <translation>My library</translation>
    </message>
    <message>
        <source>Proiecte și versuri</source>
        <translation>Projects and lyrics</translation>
    </message>
    <message>
        <source>Reîncarcă</source>
        <translation>Reload</translation>
    </message>
    <message>
        <source>Caută în bibliotecă</source>
        <translation>Search the library</translation>
    </message>
    <message>
        <source>Toate</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Imagini</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Altele</source>
        <translation>Other</translation>
    </message>
    <message>
        <source>Niciun fișier găsit.</source>
        <translation>No files found.</translation>
    </message>
    <message>
        <source>%1, cu versuri</source>
        <translation>%1, with lyrics</translation>
    </message>
    <message>
        <source>Opțiuni fișier</source>
        <translation>File options</translation>
    </message>
</context>
<context>
    <name>MediaPreview</name>
    <message>
        <source>Înapoi</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Acest format video nu poate fi redat pe dispozitiv.</source>
        <translation>This video format cannot be played on this device.</translation>
    </message>
    <message>
        <source>Imagine indisponibilă.</source>
        <translation>Image unavailable.</translation>
    </message>
</context>
<context>
    <name>PasteButton</name>
    <message>
        <source>Lipește</source>
        <translation>Paste</translation>
    </message>
</context>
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
<context>
    <name>SnackBar</name>
    <message>
        <source>Închide</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>TextFilePage</name>
    <message>
        <source>Înapoi</source>
        <translation>Back</translation>
    </message>
</context>
<context>
    <name>TransferCard</name>
    <message>
        <source>Progresul pentru %1</source>
        <translation>Progress of %1</translation>
    </message>
    <message>
        <source>Pauză</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Reia</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>Anulează</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Șterge din listă</source>
        <translation>Remove from the list</translation>
    </message>
</context>
<context>
    <name>TransfersScreen</name>
    <message>
        <source>Înapoi</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Descărcări</source>
        <translation>Downloads</translation>
    </message>
    <message>
        <source>Golește lista</source>
        <translation>Clear the list</translation>
    </message>
    <message>
        <source>Scoate din listă descărcările încheiate; fișierele rămân în folder</source>
        <translation>Removes the ended downloads from the list; the files stay in the folder</translation>
    </message>
    <message>
        <source>Nu ai descărcări în această sesiune.</source>
        <translation>You have no downloads in this session.</translation>
    </message>
    <message>
        <source>Ștergi din listă?</source>
        <translation>Remove from the list?</translation>
    </message>
    <message>
        <source>Golești lista?</source>
        <translation>Clear the list?</translation>
    </message>
    <message>
        <source>„%1” nu va mai apărea în Descărcări. Fișierul rămâne în folderul Sonivra.</source>
        <translation>“%1” will no longer appear in Downloads. The file stays in the Sonivra folder.</translation>
    </message>
    <message>
        <source>Descărcările încheiate, eșuate sau anulate nu vor mai apărea aici. Fișierele rămân în folderul Sonivra; cele în curs și cele în pauză rămân în listă.</source>
        <translation>Finished, failed or cancelled downloads will no longer appear here. The files stay in the Sonivra folder; running and paused downloads stay in the list.</translation>
    </message>
    <message>
        <source>Anulează</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Șterge din listă</source>
        <translation>Remove from the list</translation>
    </message>
</context>
<context>
    <name>VideoView</name>
    <message>
        <source>Nu pot afișa imaginea acestui video.</source>
        <translation>I cannot show this video&apos;s picture.</translation>
    </message>
    <message>
        <source>Poziția în video</source>
        <translation>Position in the video</translation>
    </message>
    <message>
        <source>Pauză</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Redă</source>
        <translation>Play</translation>
    </message>
</context>
</TS>
