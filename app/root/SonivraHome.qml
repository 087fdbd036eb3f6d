import QtQuick
import Sonivra.Home
import Sonivra.Library
import Sonivra.Lyrics
import Sonivra.Tiktok
import Sonivra.Universal
import Sonivra.Youtube

// The home shell with the application's five pages in it, in the order of its destinations.
HomeShell {
    pages: [
        Component { LyricsScreen { glows: false } },
        Component { YoutubeScreen { glows: false } },
        Component { TiktokScreen { glows: false } },
        Component { UniversalScreen { glows: false } },
        Component { LibraryScreen { glows: false } }
    ]
}
