<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ro">
<context>
    <name>ApiClient</name>
    <message>
        <source>Conexiunea necesită HTTPS.</source>
        <translation>The connection requires HTTPS.</translation>
    </message>
    <message>
        <source>Nu pot salva identificatorul instalării.</source>
        <translation>Cannot save this installation&apos;s identifier.</translation>
    </message>
    <message>
        <source>Serverul a respins cererea (HTTP %1).</source>
        <translation>The server refused the request (HTTP %1).</translation>
    </message>
    <message>
        <source>Prea multe cereri. Reîncearcă peste un minut.</source>
        <translation>Too many requests. Try again in a minute.</translation>
    </message>
    <message>
        <source>Conexiunea a eșuat sau serverul nu a răspuns la timp.</source>
        <translation>The connection failed or the server did not answer in time.</translation>
    </message>
</context>
<context>
    <name>AppPlayer</name>
    <message>
        <source>Nu pot reda acest fișier. Verifică sursa sau descarcă-l din nou.</source>
        <translation>Cannot play this file. Check the source or download it again.</translation>
    </message>
    <message>
        <source>Conexiunea necesită HTTPS.</source>
        <translation>The connection requires HTTPS.</translation>
    </message>
</context>
<context>
    <name>DownloadFolder</name>
    <message>
        <source>Prea multe fișiere cu același nume.</source>
        <translation>Too many files with the same name.</translation>
    </message>
    <message>
        <source>Partajarea nu este disponibilă pe acest sistem.</source>
        <translation>Sharing is not available on this system.</translation>
    </message>
    <message>
        <source>Nu găsesc fișierul: </source>
        <translation>Cannot find the file: </translation>
    </message>
    <message>
        <source>Fișierul este deja în folderul Sonivra: </source>
        <translation>The file is already in the Sonivra folder: </translation>
    </message>
    <message>
        <source>Nu pot citi fișierul: </source>
        <translation>Cannot read the file: </translation>
    </message>
    <message>
        <source>Nu este un fișier audio sau video: </source>
        <translation>Not an audio or video file: </translation>
    </message>
    <message>
        <source>Nu pot copia fișierul în folderul Sonivra: </source>
        <translation>Cannot copy the file into the Sonivra folder: </translation>
    </message>
    <message>
        <source>Fișierul primit nu este un format media valid.</source>
        <translation>The file received is not a valid media format.</translation>
    </message>
</context>
<context>
    <name>DownloadService</name>
    <message>
        <source>Conexiunea necesită HTTPS.</source>
        <translation>The connection requires HTTPS.</translation>
    </message>
    <message>
        <source>Linkul trebuie să fie o adresă web (https).</source>
        <translation>The link must be a web address (https).</translation>
    </message>
    <message>
        <source>Linkul de descărcare trebuie să folosească HTTPS.</source>
        <translation>The download link must use HTTPS.</translation>
    </message>
    <message>
        <source>Descărcarea a eșuat. Poți reîncerca.</source>
        <translation>The download failed. You can retry it.</translation>
    </message>
</context>
<context>
    <name>EditService</name>
    <message>
        <source>Fișierul depășește 200 MB.</source>
        <translation>The file is larger than 200 MB.</translation>
    </message>
</context>
<context>
    <name>EditorScreen</name>
    <message>
        <source>Înapoi</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>Editor</translation>
    </message>
    <message>
        <source>Previzualizarea procesează selecția cu același pitch și tempo ca fișierul exportat.</source>
        <translation>The preview processes the selection with the same pitch and tempo as the exported file.</translation>
    </message>
    <message>
        <source>Taie (trim)</source>
        <translation>Trim</translation>
    </message>
    <message>
        <source>Start: %1</source>
        <translation>Start: %1</translation>
    </message>
    <message>
        <source>Durată: %1</source>
        <translation>Length: %1</translation>
    </message>
    <message>
        <source>Sfârșit: %1</source>
        <translation>End: %1</translation>
    </message>
    <message>
        <source>Selecția: %1 – %2</source>
        <translation>Selection: %1 – %2</translation>
    </message>
    <message>
        <source>Forma de undă a fișierului</source>
        <translation>The file&apos;s waveform</translation>
    </message>
    <message>
        <source>Se citește durata…</source>
        <translation>Reading the length…</translation>
    </message>
    <message>
        <source>Pitch-ul se procesează pe dispozitiv, păstrând tempo-ul. Previzualizarea și exportul folosesc aceleași setări.</source>
        <translation>The pitch is processed on the device, keeping the tempo. The preview and the export use the same settings.</translation>
    </message>
    <message>
        <source>Procesez pe dispozitiv…</source>
        <translation>Processing on the device…</translation>
    </message>
    <message>
        <source>Anulează</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Salvează editat</source>
        <translation>Save the edit</translation>
    </message>
</context>
<context>
    <name>EditorScreenState</name>
    <message>
        <source>Pitch (ton): %1 semitonuri</source>
        <translation>Pitch: %1 semitones</translation>
    </message>
    <message>
        <source>Nu pot citi fișierul: %1</source>
        <translation>I cannot read the file: %1</translation>
    </message>
    <message>
        <source>Procesare anulată.</source>
        <translation>Processing cancelled.</translation>
    </message>
    <message>
        <source>Previzualizarea a eșuat: %1</source>
        <translation>The preview failed: %1</translation>
    </message>
    <message>
        <source>Salvat: %1</source>
        <translation>Saved: %1</translation>
    </message>
    <message>
        <source>Eroare: %1</source>
        <translation>Error: %1</translation>
    </message>
    <message>
        <source>Anulat de utilizator.</source>
        <translation>Cancelled by the user.</translation>
    </message>
</context>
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
    <name>HomeShellState</name>
    <message>
        <source>Aici merg doar linkuri https:// și fișiere audio sau video.</source>
        <translation>Only https:// links and audio or video files can go here.</translation>
    </message>
    <message>
        <source>Nu pot copia fișierul în folderul Sonivra: %1</source>
        <translation>I cannot copy the file into the Sonivra folder: %1</translation>
    </message>
    <message>
        <source>Copiat în folderul Sonivra: %1</source>
        <translation>Copied into the Sonivra folder: %1</translation>
    </message>
    <message numerus="yes">
        <source>%n fișiere copiate în folderul Sonivra</source>
        <translation>
            <numerusform>%n file copied into the Sonivra folder</numerusform>
            <numerusform>%n files copied into the Sonivra folder</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 (și încă %2)</source>
        <translation>%1 (and %2 more)</translation>
    </message>
</context>
<context>
    <name>KaraokeScreen</name>
    <message>
        <source>Închide</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Alege alte versuri</source>
        <translation>Choose other lyrics</translation>
    </message>
    <message>
        <source>Sincronizează</source>
        <translation>Sync</translation>
    </message>
    <message>
        <source>Potrivește versurile cu muzica, vers cu vers</source>
        <translation>Match the lyrics to the music, line by line</translation>
    </message>
    <message>
        <source>Versuri</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>−0,1 s</source>
        <translation>−0.1 s</translation>
    </message>
    <message>
        <source>Versurile mai târziu cu 0,1 secunde</source>
        <translation>Lyrics 0.1 seconds later</translation>
    </message>
    <message>
        <source>Decalaj %1</source>
        <translation>Offset %1</translation>
    </message>
    <message>
        <source>Decalajul versurilor: %1</source>
        <translation>Lyrics offset: %1</translation>
    </message>
    <message>
        <source>+0,1 s</source>
        <translation>+0.1 s</translation>
    </message>
    <message>
        <source>Versurile mai devreme cu 0,1 secunde</source>
        <translation>Lyrics 0.1 seconds earlier</translation>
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
    <message>
        <source>Pauză</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Redă</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Sincronizează versurile</source>
        <translation>Sync the lyrics</translation>
    </message>
    <message>
        <source>Câte un vers pe rând. Melodia pornește de la început; apeși Spațiu când începe fiecare vers.</source>
        <translation>One line at a time. The song starts from the beginning; press Space when each line begins.</translation>
    </message>
    <message>
        <source>Lipește sau scrie versurile aici</source>
        <translation>Paste or type the lyrics here</translation>
    </message>
    <message>
        <source>Versurile de sincronizat</source>
        <translation>The lyrics to sync</translation>
    </message>
    <message>
        <source>Începe</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Titlu și artist</source>
        <translation>Title and artist</translation>
    </message>
    <message>
        <source>Caută</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Nu am găsit rezultate.</source>
        <translation>No results found.</translation>
    </message>
</context>
<context>
    <name>KaraokeScreenState</name>
    <message>
        <source>Nu există versuri sincronizate. Încearcă alt titlu sau artist.</source>
        <translation>There are no synced lyrics. Try another title or artist.</translation>
    </message>
    <message>
        <source>Nu am putut încărca versurile.</source>
        <translation>I could not load the lyrics.</translation>
    </message>
    <message>
        <source>Nu am putut salva decalajul: %1</source>
        <translation>I could not save the offset: %1</translation>
    </message>
    <message>
        <source>Nu am putut salva versurile cu melodia: %1</source>
        <translation>I could not save the lyrics with the song: %1</translation>
    </message>
    <message>
        <source>Scrie sau lipește versurile, câte un vers pe rând.</source>
        <translation>Type or paste the lyrics, one line per row.</translation>
    </message>
    <message>
        <source>Versurile sunt sincronizate și salvate cu melodia.</source>
        <translation>The lyrics are synced and saved with the song.</translation>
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
    <name>KaraokeTiming</name>
    <message>
        <source>Apasă Spațiu (sau butonul) când începe fiecare vers. Backspace: un vers înapoi.</source>
        <translation>Press Space (or the button) when each line begins. Backspace: one line back.</translation>
    </message>
    <message>
        <source>Acum: %1</source>
        <translation>Now: %1</translation>
    </message>
    <message>
        <source>Acum</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>Versul %1 din %2</source>
        <translation>Line %1 of %2</translation>
    </message>
    <message>
        <source>Renunță</source>
        <translation>Discard</translation>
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
    <name>LibraryScreenState</name>
    <message>
        <source>Nu pot citi biblioteca. Verifică accesul la folder.</source>
        <translation>I cannot read the library. Check the access to the folder.</translation>
    </message>
    <message>
        <source>Încarc referința audio…</source>
        <translation>Uploading the audio reference…</translation>
    </message>
    <message>
        <source>Referința a fost adăugată la Versuri. Creează versurile, apoi melodia.</source>
        <translation>The reference was added to Lyrics. Create the lyrics, then the song.</translation>
    </message>
    <message>
        <source>Convertesc în MP3 320 kbps pe dispozitiv…</source>
        <translation>Converting to MP3 320 kbps on the device…</translation>
    </message>
    <message>
        <source>MP3 salvat în bibliotecă.</source>
        <translation>MP3 saved in the library.</translation>
    </message>
    <message>
        <source>Caut versurile…</source>
        <translation>Looking for the lyrics…</translation>
    </message>
    <message>
        <source>Versurile au fost salvate cu melodia.</source>
        <translation>The lyrics were saved with the song.</translation>
    </message>
    <message>
        <source>Nu am găsit versuri pentru această melodie.</source>
        <translation>I found no lyrics for this song.</translation>
    </message>
    <message>
        <source>Operația a eșuat: %1</source>
        <translation>The operation failed: %1</translation>
    </message>
    <message>
        <source>Convertește în MP3 · 320 kbps</source>
        <translation>Convert to MP3 · 320 kbps</translation>
    </message>
    <message>
        <source>Caută versuri</source>
        <translation>Find lyrics</translation>
    </message>
    <message>
        <source>Inspiră o melodie</source>
        <translation>Inspire a song</translation>
    </message>
    <message>
        <source>Taie / Pitch</source>
        <translation>Trim / Pitch</translation>
    </message>
    <message>
        <source>Distribuie</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>Șterge</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>LinkCard</name>
    <message>
        <source>Salvează %1</source>
        <translation>Save %1</translation>
    </message>
    <message>
        <source>Descărcarea a eșuat: %1</source>
        <translation>The download failed: %1</translation>
    </message>
    <message>
        <source>Salvat în folderul Sonivra ✓</source>
        <translation>Saved in the Sonivra folder ✓</translation>
    </message>
    <message>
        <source>Redarea a eșuat: %1</source>
        <translation>Playback failed: %1</translation>
    </message>
</context>
<context>
    <name>LocalMediaProcessor</name>
    <message>
        <source>Procesarea locală a eșuat. Verifică fișierul și reîncearcă.</source>
        <translation>Processing on this computer failed. Check the file and try again.</translation>
    </message>
    <message>
        <source>Fișierul nu conține audio cu o durată validă.</source>
        <translation>The file holds no audio with a valid duration.</translation>
    </message>
    <message>
        <source>Fișierul audio nu mai există sau este gol.</source>
        <translation>The audio file no longer exists or is empty.</translation>
    </message>
    <message>
        <source>Intervalul selectat este gol.</source>
        <translation>The selected range is empty.</translation>
    </message>
    <message>
        <source>Parametri audio invalizi.</source>
        <translation>Invalid audio settings.</translation>
    </message>
</context>
<context>
    <name>LyricsForm</name>
    <message>
        <source>Sursă</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>Tema / promptul</source>
        <translation>Theme / prompt</translation>
    </message>
    <message>
        <source>Descrie tema</source>
        <translation>Describe the theme</translation>
    </message>
    <message>
        <source>ex: o seară de vară lângă mare, dor de cineva plecat...</source>
        <translation>e.g. a summer evening by the sea, missing someone who left...</translation>
    </message>
    <message>
        <source>Limba</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Atmosferă</source>
        <translation>Mood</translation>
    </message>
    <message>
        <source>Gen</source>
        <translation>Genre</translation>
    </message>
    <message>
        <source>Strofe: %1</source>
        <translation>Stanzas: %1</translation>
    </message>
    <message>
        <source>Include refren</source>
        <translation>Include a chorus</translation>
    </message>
    <message>
        <source>Refren care se repetă (melodios)</source>
        <translation>A repeating chorus (melodic)</translation>
    </message>
    <message>
        <source>Rime și ritm constant</source>
        <translation>Rhymes and a steady rhythm</translation>
    </message>
    <message>
        <source>Începutul tău (opțional)</source>
        <translation>Your opening (optional)</translation>
    </message>
    <message>
        <source>Scrie câteva versuri proprii, iar AI continuă de acolo.</source>
        <translation>Write a few lines of your own, and the AI carries on from there.</translation>
    </message>
    <message>
        <source>ex: Mă uit pe geam și plouă iar...</source>
        <translation>e.g. I look out the window and it&apos;s raining again...</translation>
    </message>
    <message>
        <source>Ignoră</source>
        <translation>Ignore</translation>
    </message>
    <message>
        <source>Păstrează</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>Inspiră-te</source>
        <translation>Get inspired</translation>
    </message>
</context>
<context>
    <name>LyricsLibrary</name>
    <message>
        <source>Salvarea proiectului a eșuat.</source>
        <translation>Saving the project failed.</translation>
    </message>
    <message>
        <source>Unele înregistrări sunt deteriorate. Originalul a fost păstrat pentru recuperare.</source>
        <translation>Some records are damaged. The original was kept for recovery.</translation>
    </message>
</context>
<context>
    <name>LyricsResult</name>
    <message>
        <source>Copiază</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Coperta</source>
        <translation>Cover</translation>
    </message>
    <message>
        <source>Traducere</source>
        <translation>Translation</translation>
    </message>
    <message>
        <source>Oprește</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Ascultă</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>Regenerează</source>
        <translation>Regenerate</translation>
    </message>
    <message>
        <source>Editează</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Salvează</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Export .txt</source>
        <translation>Export .txt</translation>
    </message>
    <message>
        <source>Tradu</source>
        <translation>Translate</translation>
    </message>
</context>
<context>
    <name>LyricsScreen</name>
    <message>
        <source>Creator de versuri</source>
        <translation>Lyrics creator</translation>
    </message>
    <message>
        <source>De la prompt la versuri naturale, pe gustul tău</source>
        <translation>From a prompt to natural lyrics, to your taste</translation>
    </message>
    <message>
        <source>Versurile mele</source>
        <translation>My lyrics</translation>
    </message>
    <message>
        <source>Inspirație: %1</source>
        <translation>Inspiration: %1</translation>
    </message>
    <message>
        <source>Creează versurile, apoi apasă „Creează melodia”. Referința este valabilă o oră.</source>
        <translation>Create the lyrics, then press “Create the song”. The reference is valid for one hour.</translation>
    </message>
    <message>
        <source>Elimină referința</source>
        <translation>Remove the reference</translation>
    </message>
    <message>
        <source>Reia melodia în curs</source>
        <translation>Resume the song in progress</translation>
    </message>
    <message>
        <source>Renunță la urmărire</source>
        <translation>Stop following it</translation>
    </message>
    <message>
        <source>Generează versuri</source>
        <translation>Generate lyrics</translation>
    </message>
    <message>
        <source>Editează versurile</source>
        <translation>Edit the lyrics</translation>
    </message>
    <message>
        <source>Titlu</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Versuri</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>Anulează</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Salvează</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Tradu în…</source>
        <translation>Translate into…</translation>
    </message>
</context>
<context>
    <name>LyricsScreenState</name>
    <message>
        <source>Scrie o temă sau un prompt pentru versuri.</source>
        <translation>Write a theme or a prompt for the lyrics.</translation>
    </message>
    <message>
        <source>Eroare neașteptată: </source>
        <translation>Unexpected error: </translation>
    </message>
    <message>
        <source>Versuri copiate în clipboard.</source>
        <translation>Lyrics copied to the clipboard.</translation>
    </message>
    <message>
        <source>Nu există un motor de voce pe acest sistem.</source>
        <translation>There is no speech engine on this system.</translation>
    </message>
    <message>
        <source>Vocea nu e disponibilă pe acest dispozitiv.</source>
        <translation>The voice is not available on this device.</translation>
    </message>
    <message>
        <source>Proiect salvat: versuri, traducere, copertă și melodii.</source>
        <translation>Project saved: lyrics, translation, cover and songs.</translation>
    </message>
    <message>
        <source>Salvarea a eșuat: %1</source>
        <translation>Saving failed: %1</translation>
    </message>
    <message>
        <source>Exportat: %1</source>
        <translation>Exported: %1</translation>
    </message>
    <message>
        <source>Export eșuat: %1</source>
        <translation>Export failed: %1</translation>
    </message>
    <message>
        <source>Copertă generată și salvată în Sonivra ✓</source>
        <translation>Cover generated and saved in Sonivra ✓</translation>
    </message>
    <message>
        <source>Coperta a eșuat: </source>
        <translation>The cover failed: </translation>
    </message>
    <message>
        <source>Traducerea a eșuat: </source>
        <translation>The translation failed: </translation>
    </message>
    <message>
        <source>Vesel</source>
        <translation>Happy</translation>
    </message>
    <message>
        <source>Trist</source>
        <translation>Sad</translation>
    </message>
    <message>
        <source>Energic</source>
        <translation>Energetic</translation>
    </message>
    <message>
        <source>Întunecat</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Motivațional</source>
        <translation>Motivational</translation>
    </message>
    <message>
        <source>Manele de dragoste</source>
        <translation>Love manele</translation>
    </message>
    <message>
        <source>Manele de pahar</source>
        <translation>Party manele</translation>
    </message>
    <message>
        <source>Manele orientale</source>
        <translation>Oriental manele</translation>
    </message>
    <message>
        <source>Folk / Etno</source>
        <translation>Folk / Ethno</translation>
    </message>
</context>
<context>
    <name>LyricsService</name>
    <message>
        <source>Nu am putut genera versurile. Reîncearcă.</source>
        <translation>Could not write the lyrics. Try again.</translation>
    </message>
    <message>
        <source>Serverul nu a returnat versuri. Reîncearcă.</source>
        <translation>The server returned no lyrics. Try again.</translation>
    </message>
    <message>
        <source>Traducerea a eșuat. Reîncearcă.</source>
        <translation>The translation failed. Try again.</translation>
    </message>
    <message>
        <source>Nu am putut genera coperta. Reîncearcă.</source>
        <translation>Could not make the cover. Try again.</translation>
    </message>
    <message>
        <source>Sursa nu a răspuns (e un serviciu extern instabil). Încearcă din nou sau folosește sursa „%1&quot;. </source>
        <translation>The source did not answer (it is an unreliable outside service). Try again or use the “%1” source. </translation>
    </message>
    <message>
        <source>Principal</source>
        <translation>Main</translation>
    </message>
    <message>
        <source>Versuri RO</source>
        <translation>Romanian lyrics</translation>
    </message>
    <message>
        <source>Poet AI</source>
        <translation>AI poet</translation>
    </message>
    <message>
        <source>Compozitor AI</source>
        <translation>AI composer</translation>
    </message>
    <message>
        <source>Versuri</source>
        <translation>Lyrics</translation>
    </message>
</context>
<context>
    <name>LyricsSyncService</name>
    <message>
        <source>Răspuns invalid de la serviciul de versuri.</source>
        <translation>Invalid answer from the lyrics service.</translation>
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
    <name>MusicService</name>
    <message>
        <source>Ai o melodie în curs. Reia urmărirea înainte de o nouă generare.</source>
        <translation>A song is already on its way. Resume following it before making a new one.</translation>
    </message>
    <message>
        <source>Urmărire oprită. Poți reveni mai târziu.</source>
        <translation>Stopped following. You can come back later.</translation>
    </message>
    <message>
        <source>Urmărire oprită</source>
        <translation>Stopped following</translation>
    </message>
    <message>
        <source>Nu am putut crea o sesiune de generare.</source>
        <translation>Could not start a generation session.</translation>
    </message>
    <message>
        <source>Pregătesc sesiunea…</source>
        <translation>Preparing the session…</translation>
    </message>
    <message>
        <source>Trimit melodia spre generare…</source>
        <translation>Sending the song to be made…</translation>
    </message>
    <message>
        <source>Generarea melodiei a eșuat. Reîncearcă.</source>
        <translation>Making the song failed. Try again.</translation>
    </message>
    <message>
        <source>Alege un fișier din Bibliotecă sau un link audio HTTPS.</source>
        <translation>Choose a file from the Library or an HTTPS audio link.</translation>
    </message>
    <message>
        <source>Încarc referința audio…</source>
        <translation>Uploading the audio reference…</translation>
    </message>
    <message>
        <source>Cover indisponibil acum.</source>
        <translation>Covers are not available right now.</translation>
    </message>
    <message>
        <source>Cover-ul nu a pornit. Încearcă din nou.</source>
        <translation>The cover did not start. Try again.</translation>
    </message>
    <message>
        <source>Nu există o melodie în curs.</source>
        <translation>There is no song on its way.</translation>
    </message>
    <message>
        <source>Se compune melodia… Poți opri urmărirea și reveni mai târziu.</source>
        <translation>Composing the song… You can stop following and come back later.</translation>
    </message>
    <message>
        <source>Se compune melodia… Nu am putut păstra lucrarea pentru mai târziu: lasă aplicația deschisă până e gata.</source>
        <translation>Composing the song… The job could not be kept for later: leave the app open until it is done.</translation>
    </message>
    <message>
        <source>Melodia încă se generează. Reia urmărirea din ecranul Versuri.</source>
        <translation>The song is still being made. Resume following it from the Lyrics page.</translation>
    </message>
    <message>
        <source>Melodie inspirată</source>
        <translation>Inspired song</translation>
    </message>
    <message>
        <source>Melodie</source>
        <translation>Song</translation>
    </message>
</context>
<context>
    <name>Network</name>
    <message>
        <source>Conexiunea necesită HTTPS.</source>
        <translation>The connection requires HTTPS.</translation>
    </message>
    <message>
        <source>Prea multe cereri. Reîncearcă peste un minut.</source>
        <translation>Too many requests. Try again in a minute.</translation>
    </message>
    <message>
        <source>Serverul a respins cererea (HTTP %1).</source>
        <translation>The server refused the request (HTTP %1).</translation>
    </message>
    <message>
        <source>Răspunsul serverului este prea mare.</source>
        <translation>The server&apos;s answer is too large.</translation>
    </message>
    <message>
        <source>Conexiunea a eșuat sau serverul nu a răspuns la timp.</source>
        <translation>The connection failed or the server did not answer in time.</translation>
    </message>
    <message>
        <source>Biblioteca libcurl a acestui calculator e prea veche pentru o conexiune sigură. Actualizează pachetul libcurl4.</source>
        <translation>This computer&apos;s libcurl library is too old for a secure connection. Update the libcurl4 package.</translation>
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
    <name>PlaylistCard</name>
    <message>
        <source>Oprește după fișierul curent</source>
        <translation>Stop after the current file</translation>
    </message>
    <message>
        <source>Sunt încărcate maximum 100 de melodii din playlist.</source>
        <translation>At most 100 songs of the playlist are loaded.</translation>
    </message>
</context>
<context>
    <name>PlaylistRun</name>
    <message>
        <source>… și încă %1</source>
        <translation>… and %1 more</translation>
    </message>
    <message>
        <source>Descarc %1 / %2…</source>
        <translation>Downloading %1 / %2…</translation>
    </message>
    <message>
        <source>Lista oprită: %1/%2 descărcate.</source>
        <translation>Playlist stopped: %1/%2 downloaded.</translation>
    </message>
    <message>
        <source>%1/%2 descărcate (%3 eșuate)</source>
        <translation>%1/%2 downloaded (%3 failed)</translation>
    </message>
    <message>
        <source>Lista descărcată în Sonivra ✓</source>
        <translation>Playlist downloaded into Sonivra ✓</translation>
    </message>
    <message numerus="yes">
        <source>%1 • %n melodii</source>
        <translation>
            <numerusform>%1 • %n song</numerusform>
            <numerusform>%1 • %n songs</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>PreviewButton</name>
    <message>
        <source>Oprește</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Ascultă</source>
        <translation>Listen</translation>
    </message>
</context>
<context>
    <name>ProjectScreen</name>
    <message>
        <source>Înapoi</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Salvează modificările</source>
        <translation>Save the changes</translation>
    </message>
    <message>
        <source>Editează versurile</source>
        <translation>Edit the lyrics</translation>
    </message>
    <message>
        <source>Copiază</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Coperta</source>
        <translation>Cover</translation>
    </message>
    <message>
        <source>Coperta nu mai este în folder.</source>
        <translation>The cover is no longer in the folder.</translation>
    </message>
    <message>
        <source>Traducere</source>
        <translation>Translation</translation>
    </message>
    <message>
        <source>Titlu</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>Versuri</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>varianta %1</source>
        <translation>version %1</translation>
    </message>
    <message>
        <source>Ascultă %1, %2</source>
        <translation>Listen to %1, %2</translation>
    </message>
    <message>
        <source>Ascultă %1</source>
        <translation>Listen to %1</translation>
    </message>
    <message>
        <source>Exportă proiectul (.json)</source>
        <translation>Export the project (.json)</translation>
    </message>
</context>
<context>
    <name>ProjectScreenState</name>
    <message>
        <source>Melodie</source>
        <translation>Song</translation>
    </message>
</context>
<context>
    <name>SaveRun</name>
    <message>
        <source>încă %1</source>
        <translation>%1 left</translation>
    </message>
</context>
<context>
    <name>SavedLyric</name>
    <message>
        <source>Versuri</source>
        <translation>Lyrics</translation>
    </message>
</context>
<context>
    <name>SavedLyricsScreen</name>
    <message>
        <source>Proiect șters.</source>
        <translation>Project deleted.</translation>
    </message>
    <message>
        <source>Anulează</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Înapoi</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Proiectele mele</source>
        <translation>My projects</translation>
    </message>
    <message>
        <source>Caută titlu sau versuri</source>
        <translation>Search titles or lyrics</translation>
    </message>
    <message>
        <source>Nu am găsit proiecte. Salvează versurile generate pentru a începe.</source>
        <translation>No projects found. Save generated lyrics to begin.</translation>
    </message>
    <message>
        <source>Șterge proiectul</source>
        <translation>Delete the project</translation>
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
    <message>
        <source>Versiunea negăsit</source>
        <translation>Version: not found</translation>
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
    <message>
        <source>yt-dlp actual e instalat ✓</source>
        <translation>The current yt-dlp is installed ✓</translation>
    </message>
    <message>
        <source>yt-dlp e deja la zi (%1)</source>
        <translation>yt-dlp is already up to date (%1)</translation>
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
    <name>SongSection</name>
    <message>
        <source>Oprește urmărirea</source>
        <translation>Stop following</translation>
    </message>
    <message>
        <source>Inspirație: link audio sau fișier din Bibliotecă</source>
        <translation>Inspiration: an audio link or a file from the Library</translation>
    </message>
    <message>
        <source>Inspirație</source>
        <translation>Inspiration</translation>
    </message>
    <message>
        <source>Creează melodia (cu voce)</source>
        <translation>Create the song (with vocals)</translation>
    </message>
    <message>
        <source>Melodii generate</source>
        <translation>Generated songs</translation>
    </message>
    <message>
        <source>Pauză</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Ascultă</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>%1 varianta %2</source>
        <translation>%1 version %2</translation>
    </message>
    <message>
        <source>Varianta %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <source>· salvată</source>
        <translation>· saved</translation>
    </message>
    <message>
        <source>Salvează</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Regenerează melodia</source>
        <translation>Regenerate the song</translation>
    </message>
</context>
<context>
    <name>SongSectionState</name>
    <message>
        <source>Pornesc…</source>
        <translation>Starting…</translation>
    </message>
    <message>
        <source>Referința a expirat. Alege din nou „Inspiră” din Bibliotecă.</source>
        <translation>The reference has expired. Choose “Inspire” in the Library again.</translation>
    </message>
    <message>
        <source>Generarea melodiei a eșuat: </source>
        <translation>Generating the song failed: </translation>
    </message>
    <message>
        <source>Descarc melodia…</source>
        <translation>Downloading the song…</translation>
    </message>
    <message>
        <source>Salvat în folderul Sonivra ✓</source>
        <translation>Saved in the Sonivra folder ✓</translation>
    </message>
    <message>
        <source>Salvarea a eșuat: %1</source>
        <translation>Saving failed: %1</translation>
    </message>
    <message>
        <source>Melodiile sunt gata, dar nu le-am putut păstra în proiect. Apasă „Reia melodia în curs” ca să le aduci din nou.</source>
        <translation>The songs are ready, but they could not be kept in the project. Press “Resume the song in progress” to bring them back.</translation>
    </message>
</context>
<context>
    <name>SqlitePreferences</name>
    <message>
        <source>Nu pot deschide preferințele aplicației.</source>
        <translation>Cannot open the app&apos;s preferences.</translation>
    </message>
    <message>
        <source>Nu pot citi preferințele aplicației.</source>
        <translation>Cannot read the app&apos;s preferences.</translation>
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
    <name>TiktokScreen</name>
    <message>
        <source>TikTok downloader</source>
        <translation>TikTok downloader</translation>
    </message>
    <message>
        <source>Video fără watermark, MP3 sau imagini</source>
        <translation>Video without watermark, MP3 or images</translation>
    </message>
    <message>
        <source>Link TikTok</source>
        <translation>TikTok link</translation>
    </message>
    <message>
        <source>Analizează</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Lipește un link TikTok ca să descarci
video fără watermark, MP3 sau imagini.</source>
        <translation>Paste a TikTok link to download
video without watermark, MP3 or images.</translation>
    </message>
</context>
<context>
    <name>TiktokScreenState</name>
    <message>
        <source>Descarc: %1  %2%</source>
        <translation>Downloading: %1  %2%</translation>
    </message>
    <message>
        <source>Lipește un link TikTok.</source>
        <translation>Paste a TikTok link.</translation>
    </message>
    <message>
        <source>Descărcarea a eșuat: %1</source>
        <translation>The download failed: %1</translation>
    </message>
    <message>
        <source>Salvat în folderul Sonivra ✓</source>
        <translation>Saved in the Sonivra folder ✓</translation>
    </message>
    <message>
        <source>Video (fără watermark)</source>
        <translation>Video (no watermark)</translation>
    </message>
    <message>
        <source>Inspiră o melodie (copiază link)</source>
        <translation>Inspire a song (copy link)</translation>
    </message>
    <message>
        <source>Eroare: </source>
        <translation>Error: </translation>
    </message>
    <message>
        <source>Link copiat — lipește-l la Versuri → câmpul „Inspirație&quot;.</source>
        <translation>Link copied — paste it in Lyrics → the “Inspiration” field.</translation>
    </message>
    <message>
        <source>Imagine %1</source>
        <translation>Image %1</translation>
    </message>
</context>
<context>
    <name>TiktokService</name>
    <message>
        <source>Introdu un link TikTok HTTPS valid.</source>
        <translation>Enter a valid HTTPS TikTok link.</translation>
    </message>
    <message>
        <source>Nu am putut analiza linkul TikTok acum. Mai încearcă. </source>
        <translation>Could not read the TikTok link right now. Try again. </translation>
    </message>
    <message>
        <source>Conexiunea necesită HTTPS.</source>
        <translation>The connection requires HTTPS.</translation>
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
    <name>TransferFetch</name>
    <message>
        <source>Sursa s-a schimbat. Anulează și descarcă din nou.</source>
        <translation>The source has changed. Cancel and download again.</translation>
    </message>
    <message>
        <source>Fișierul depășește limita de 1 GB.</source>
        <translation>The file is over the 1 GB limit.</translation>
    </message>
    <message>
        <source>Sursa a returnat o eroare în locul fișierului media.</source>
        <translation>The source returned an error instead of the media file.</translation>
    </message>
    <message>
        <source>Conversie eșuată.</source>
        <translation>Conversion failed.</translation>
    </message>
    <message>
        <source>Conversia durează prea mult. Poți relua din Descărcări.</source>
        <translation>The conversion is taking too long. You can resume it from Downloads.</translation>
    </message>
    <message>
        <source>Fișier incomplet. Reia descărcarea.</source>
        <translation>Incomplete file. Resume the download.</translation>
    </message>
</context>
<context>
    <name>TransferList</name>
    <message>
        <source>Lista descărcărilor nu a putut fi citită, așa că nu o modific. Repornește aplicația.</source>
        <translation>The list of downloads could not be read, so it is left unchanged. Restart the app.</translation>
    </message>
    <message>
        <source>Nu pot salva lista descărcărilor.</source>
        <translation>Cannot save the list of downloads.</translation>
    </message>
</context>
<context>
    <name>TransferNotices</name>
    <message>
        <source>Deschide folderul</source>
        <translation>Open the folder</translation>
    </message>
    <message numerus="yes">
        <source>%n descărcări s-au încheiat</source>
        <translation>
            <numerusform>%n download ended</numerusform>
            <numerusform>%n downloads ended</numerusform>
        </translation>
    </message>
    <message>
        <source>Salvat în folderul Sonivra</source>
        <translation>Saved in the Sonivra folder</translation>
    </message>
    <message numerus="yes">
        <source>%n salvate în folderul Sonivra</source>
        <translation>
            <numerusform>%n saved in the Sonivra folder</numerusform>
            <numerusform>%n saved in the Sonivra folder</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n eșuate</source>
        <translation>
            <numerusform>%n failed</numerusform>
            <numerusform>%n failed</numerusform>
        </translation>
    </message>
    <message>
        <source>și încă %1</source>
        <translation>and %1 more</translation>
    </message>
</context>
<context>
    <name>TransfersModel</name>
    <message>
        <source>În așteptare</source>
        <translation>Waiting</translation>
    </message>
    <message>
        <source>Pregătesc</source>
        <translation>Preparing</translation>
    </message>
    <message>
        <source>Descarc</source>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>Convertesc pe dispozitiv</source>
        <translation>Converting on the device</translation>
    </message>
    <message>
        <source>În pauză</source>
        <translation>Paused</translation>
    </message>
    <message>
        <source>Eșuat</source>
        <translation>Failed</translation>
    </message>
    <message>
        <source>Anulat</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>Salvat</source>
        <translation>Saved</translation>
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
    <name>UniversalScreen</name>
    <message>
        <source>Instagram, Facebook, X, SoundCloud și altele</source>
        <translation>Instagram, Facebook, X, SoundCloud and more</translation>
    </message>
    <message>
        <source>Lipește orice link video/audio…</source>
        <translation>Paste any video/audio link…</translation>
    </message>
    <message>
        <source>Link video sau audio</source>
        <translation>Video or audio link</translation>
    </message>
    <message>
        <source>Analizează</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Funcționează cu zeci de site-uri.
Lipește un link și analizează.</source>
        <translation>Works with dozens of sites.
Paste a link and analyse it.</translation>
    </message>
</context>
<context>
    <name>UniversalScreenState</name>
    <message>
        <source>Site-ul are acest video doar în alt format decât H.264 cu AAC: unele playere nu îl vor reda.</source>
        <translation>The site has this video only in a format other than H.264 with AAC: some players will not play it.</translation>
    </message>
    <message>
        <source>Descarc %1… %2%</source>
        <translation>Downloading %1… %2%</translation>
    </message>
    <message>
        <source>Lipește un link.</source>
        <translation>Paste a link.</translation>
    </message>
    <message>
        <source>Acest tip nu e disponibil pentru clipul ăsta.</source>
        <translation>This type is not available for this clip.</translation>
    </message>
    <message>
        <source>Descărcarea a eșuat: %1</source>
        <translation>The download failed: %1</translation>
    </message>
    <message>
        <source>Salvat în folderul Sonivra ✓</source>
        <translation>Saved in the Sonivra folder ✓</translation>
    </message>
    <message>
        <source>Prin serverul Sonivra</source>
        <translation>Through the Sonivra server</translation>
    </message>
    <message>
        <source>Direct de la TikTok</source>
        <translation>Straight from TikTok</translation>
    </message>
    <message>
        <source>Prin yt-dlp local: serverul nu a putut</source>
        <translation>Through yt-dlp on this computer: the server could not</translation>
    </message>
    <message>
        <source>Eroare: </source>
        <translation>Error: </translation>
    </message>
</context>
<context>
    <name>UniversalService</name>
    <message>
        <source>Nu am putut analiza linkul.</source>
        <translation>Could not read the link.</translation>
    </message>
    <message>
        <source>Referința trebuie să fie un fișier audio de maximum 200 MB.</source>
        <translation>The reference must be an audio file of at most 200 MB.</translation>
    </message>
    <message>
        <source>Referința depășește 200 MB.</source>
        <translation>The reference is larger than 200 MB.</translation>
    </message>
    <message>
        <source>Încărcarea referinței a eșuat.</source>
        <translation>Uploading the reference failed.</translation>
    </message>
    <message>
        <source>Serverul a returnat o referință invalidă.</source>
        <translation>The server returned an invalid reference.</translation>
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
<context>
    <name>YoutubeFetchWorker</name>
    <message>
        <source>Sursa YouTube nu oferă un flux audio accesibil acum.</source>
        <translation>The YouTube source offers no audio stream that can be reached right now.</translation>
    </message>
    <message>
        <source>Sursa YouTube nu a răspuns la timp.</source>
        <translation>The YouTube source did not answer in time.</translation>
    </message>
    <message>
        <source>Descărcarea a depășit timpul maxim.</source>
        <translation>The download took longer than allowed.</translation>
    </message>
</context>
<context>
    <name>YoutubePipeline</name>
    <message>
        <source>Sursa nu a returnat audio AAC/M4A.</source>
        <translation>The source did not return AAC/M4A audio.</translation>
    </message>
</context>
<context>
    <name>YoutubeScreen</name>
    <message>
        <source>YouTube → Audio</source>
        <translation>YouTube → Audio</translation>
    </message>
    <message>
        <source>M4A direct sau MP3 — link ori ID</source>
        <translation>M4A directly or MP3 — link or ID</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Caută</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Listă</source>
        <translation>Playlist</translation>
    </message>
    <message>
        <source>Link playlist YouTube (…&amp;list=…)</source>
        <translation>YouTube playlist link (…&amp;list=…)</translation>
    </message>
    <message>
        <source>https://youtube.com/watch?v=...  sau  ID</source>
        <translation>https://youtube.com/watch?v=...  or  ID</translation>
    </message>
    <message>
        <source>Link playlist YouTube</source>
        <translation>YouTube playlist link</translation>
    </message>
    <message>
        <source>Link YouTube sau ID</source>
        <translation>YouTube link or ID</translation>
    </message>
    <message>
        <source>Caută o melodie după nume…</source>
        <translation>Search for a song by name…</translation>
    </message>
    <message>
        <source>Format</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>Calitate (kbps)</source>
        <translation>Quality (kbps)</translation>
    </message>
    <message>
        <source>M4A păstrează sunetul AAC al sursei, fără conversie.</source>
        <translation>M4A keeps the source&apos;s AAC sound, without conversion.</translation>
    </message>
    <message>
        <source>Lipește un link YouTube și alege formatul.
M4A se descarcă fără conversie.</source>
        <translation>Paste a YouTube link and choose the format.
M4A downloads without conversion.</translation>
    </message>
</context>
<context>
    <name>YoutubeScreenState</name>
    <message>
        <source>Caută</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Încarcă lista</source>
        <translation>Load the playlist</translation>
    </message>
    <message>
        <source>Obține MP3</source>
        <translation>Get MP3</translation>
    </message>
    <message>
        <source>Obține audio</source>
        <translation>Get audio</translation>
    </message>
    <message>
        <source>Descarcă toate (%1)</source>
        <translation>Download all (%1)</translation>
    </message>
    <message>
        <source>Folosește cookie-urile din Firefox și reîncearcă</source>
        <translation>Use Firefox&apos;s cookies and try again</translation>
    </message>
    <message>
        <source>Actualizează yt-dlp și reîncearcă</source>
        <translation>Update yt-dlp and try again</translation>
    </message>
    <message>
        <source>yt-dlp citește cookie-urile Firefox doar pentru site-urile de pe care descarci, pe acest calculator: ești conectat ca în browser. Alt browser se alege în Setări.</source>
        <translation>yt-dlp reads Firefox&apos;s cookies only for the sites you download from, on this computer: you are signed in as in the browser. Another browser can be chosen in Settings.</translation>
    </message>
    <message>
        <source>Se instalează cea mai nouă versiune yt-dlp, verificată cu semnătura echipei yt-dlp.</source>
        <translation>The newest yt-dlp is installed, checked against the yt-dlp team&apos;s signature.</translation>
    </message>
    <message>
        <source>Lipește un link sau ID YouTube.</source>
        <translation>Paste a YouTube link or ID.</translation>
    </message>
    <message>
        <source>Scrie ce melodie cauți.</source>
        <translation>Type the song you are looking for.</translation>
    </message>
    <message>
        <source>Lipește un link de playlist.</source>
        <translation>Paste a playlist link.</translation>
    </message>
    <message>
        <source>Eroare: </source>
        <translation>Error: </translation>
    </message>
</context>
<context>
    <name>YoutubeService</name>
    <message>
        <source>Introdu un link YouTube HTTPS valid.</source>
        <translation>Enter a valid HTTPS YouTube link.</translation>
    </message>
    <message>
        <source>Introdu un link sau ID YouTube valid.</source>
        <translation>Enter a valid YouTube link or ID.</translation>
    </message>
    <message>
        <source>Nu pot citi acest clip. Verifică linkul și reîncearcă.</source>
        <translation>Cannot read this video. Check the link and try again.</translation>
    </message>
    <message>
        <source>Căutarea a eșuat. Verifică conexiunea și reîncearcă.</source>
        <translation>The search failed. Check the connection and try again.</translation>
    </message>
    <message>
        <source>Introdu un link de listă YouTube HTTPS valid.</source>
        <translation>Enter a valid HTTPS YouTube playlist link.</translation>
    </message>
    <message>
        <source>Nu am putut încărca lista. Verifică linkul și reîncearcă.</source>
        <translation>Could not load the playlist. Check the link and try again.</translation>
    </message>
    <message>
        <source>Descărcare întreruptă. O poți relua din Descărcări.</source>
        <translation>Download interrupted. You can resume it from Downloads.</translation>
    </message>
</context>
<context>
    <name>YtDlpFailure</name>
    <message>
        <source>YouTube cere autentificare: vrea să știe că nu ești un robot. Folosește cookie-urile din browser (Setări → yt-dlp) și reîncearcă.</source>
        <translation>YouTube asks you to sign in: it wants to know you are not a robot. Use the browser&apos;s cookies (Settings → yt-dlp) and try again.</translation>
    </message>
    <message>
        <source>Clipul are restricție de vârstă: YouTube îl arată doar unui cont conectat. Folosește cookie-urile din browser (Setări → yt-dlp) și reîncearcă.</source>
        <translation>The video is age-restricted: YouTube shows it only to a signed-in account. Use the browser&apos;s cookies (Settings → yt-dlp) and try again.</translation>
    </message>
    <message>
        <source>Clipul nu este disponibil în țara ta.</source>
        <translation>The video is not available in your country.</translation>
    </message>
    <message>
        <source>Clipul este privat: îl pot vedea doar cei cărora autorul le-a dat acces.</source>
        <translation>The video is private: only those the author gave access can see it.</translation>
    </message>
    <message>
        <source>Clipul nu mai există: a fost șters sau contul autorului a fost închis.</source>
        <translation>The video no longer exists: it was deleted or the author&apos;s account was closed.</translation>
    </message>
    <message>
        <source>Clipul este doar pentru membrii canalului. Dacă ești membru, folosește cookie-urile din browser (Setări → yt-dlp).</source>
        <translation>The video is for the channel&apos;s members only. If you are a member, use the browser&apos;s cookies (Settings → yt-dlp).</translation>
    </message>
    <message>
        <source>Transmisiunea nu a început încă. Reîncearcă după ce pornește.</source>
        <translation>The live stream has not started yet. Try again once it does.</translation>
    </message>
    <message>
        <source>Site-ul a refuzat descărcarea (HTTP 403). Actualizează yt-dlp din Setări și reîncearcă.</source>
        <translation>The site refused the download (HTTP 403). Update yt-dlp in Settings and try again.</translation>
    </message>
    <message>
        <source>Prea multe cereri către site (HTTP 429). Așteaptă câteva minute și reîncearcă.</source>
        <translation>Too many requests to the site (HTTP 429). Wait a few minutes and try again.</translation>
    </message>
    <message>
        <source>Site-ul nu răspunde sau nu există conexiune la internet. Verifică conexiunea și reîncearcă.</source>
        <translation>The site does not answer or there is no internet connection. Check the connection and try again.</translation>
    </message>
    <message>
        <source>Formatul cerut nu este disponibil pentru acest clip.</source>
        <translation>The requested format is not available for this video.</translation>
    </message>
    <message>
        <source>yt-dlp nu cunoaște acest site.</source>
        <translation>yt-dlp does not know this site.</translation>
    </message>
    <message>
        <source>yt-dlp nu mai înțelege pagina site-ului; o versiune nouă de yt-dlp o poate citi. Actualizează yt-dlp din Setări și reîncearcă.</source>
        <translation>yt-dlp no longer understands the site&apos;s page; a newer yt-dlp can read it. Update yt-dlp in Settings and try again.</translation>
    </message>
    <message>
        <source>Nu pot citi cookie-urile browserului ales: browserul lipsește sau își ține cookie-urile încuiate. Alege alt browser în Setări sau oprește opțiunea.</source>
        <translation>Cannot read the chosen browser&apos;s cookies: the browser is missing or keeps its cookies locked. Choose another browser in Settings or turn the option off.</translation>
    </message>
    <message>
        <source>yt-dlp nu a reușit</source>
        <translation>yt-dlp did not succeed</translation>
    </message>
</context>
<context>
    <name>YtDlpInstaller</name>
    <message>
        <source>Instalarea yt-dlp a eșuat: </source>
        <translation>Installing yt-dlp failed: </translation>
    </message>
    <message>
        <source>serverul versiunilor a răspuns cu HTTP %1.</source>
        <translation>the release server answered with HTTP %1.</translation>
    </message>
    <message>
        <source>serverul versiunilor a trimis mai mult decât se aștepta.</source>
        <translation>the release server sent more than expected.</translation>
    </message>
    <message>
        <source>descărcarea nu s-a terminat. Verifică conexiunea la internet.</source>
        <translation>the download did not finish. Check the internet connection.</translation>
    </message>
    <message>
        <source>nu pot scrie în folderul programului: </source>
        <translation>cannot write in the program&apos;s folder: </translation>
    </message>
    <message>
        <source>lipsește programul gpgv, care verifică semnătura (pachetul gpgv).</source>
        <translation>the gpgv program, which checks the signature, is missing (the gpgv package).</translation>
    </message>
    <message>
        <source>nu pot crea folderul </source>
        <translation>cannot create the folder </translation>
    </message>
    <message>
        <source>semnătura listei de sume nu este a echipei yt-dlp.</source>
        <translation>the checksum list&apos;s signature is not the yt-dlp team&apos;s.</translation>
    </message>
    <message>
        <source>nu pot citi programul descărcat.</source>
        <translation>cannot read the downloaded program.</translation>
    </message>
    <message>
        <source>suma de control a programului descărcat nu se potrivește.</source>
        <translation>the downloaded program&apos;s checksum does not match.</translation>
    </message>
    <message>
        <source>nu pot face programul descărcat executabil.</source>
        <translation>cannot make the downloaded program executable.</translation>
    </message>
    <message>
        <source>programul descărcat nu pornește pe acest calculator.</source>
        <translation>the downloaded program does not start on this computer.</translation>
    </message>
    <message>
        <source>adresa versiunilor nu folosește HTTPS.</source>
        <translation>the release address does not use HTTPS.</translation>
    </message>
    <message>
        <source>lipsește cheia publică a versiunilor yt-dlp din program.</source>
        <translation>the program lacks the yt-dlp releases&apos; public key.</translation>
    </message>
    <message>
        <source>nu există o versiune pentru acest calculator (%1)</source>
        <translation>there is no build for this computer (%1)</translation>
    </message>
</context>
<context>
    <name>YtDlpMedia</name>
    <message>
        <source>yt-dlp nu cunoaște acest link.</source>
        <translation>yt-dlp does not know this link.</translation>
    </message>
</context>
<context>
    <name>YtDlpPipeline</name>
    <message>
        <source>Nu găsesc yt-dlp. Instalează-l din Setări.</source>
        <translation>yt-dlp was not found. Install it from Settings.</translation>
    </message>
    <message>
        <source>yt-dlp nu a terminat la timp.</source>
        <translation>yt-dlp did not finish in time.</translation>
    </message>
    <message>
        <source>yt-dlp nu a mai dat niciun semn de câteva minute.</source>
        <translation>yt-dlp has shown no sign of life for several minutes.</translation>
    </message>
    <message>
        <source>yt-dlp a scris mult mai mult decât se aștepta.</source>
        <translation>yt-dlp wrote far more than expected.</translation>
    </message>
    <message>
        <source>yt-dlp nu a lăsat fișierul așteptat.</source>
        <translation>yt-dlp did not leave the expected file.</translation>
    </message>
</context>
<context>
    <name>YtDlpProgram</name>
    <message>
        <source>este instalat prin managerul de pachete sau pip; actualizează-l prin acela.</source>
        <translation>it is installed through the package manager or pip; update it there.</translation>
    </message>
    <message>
        <source>nu am voie să înlocuiesc programul în folderul lui.</source>
        <translation>there is no permission to replace the program in its folder.</translation>
    </message>
    <message>
        <source>nu pot ajunge la serverul de versiuni. Verifică conexiunea la internet.</source>
        <translation>cannot reach the release server. Check the internet connection.</translation>
    </message>
    <message>
        <source>nu a răspuns la timp.</source>
        <translation>it did not answer in time.</translation>
    </message>
    <message>
        <source>Actualizarea yt-dlp a eșuat: </source>
        <translation>Updating yt-dlp failed: </translation>
    </message>
</context>
<context>
    <name>YtDlpUpdater</name>
    <message>
        <source>Instalată versiunea %1</source>
        <translation>Installed version %1</translation>
    </message>
    <message>
        <source>La zi (%1)</source>
        <translation>Up to date (%1)</translation>
    </message>
</context>
</TS>
