#!/usr/bin/python3
"""The running program as assistive technology sees it, through AT-SPI.

Run inside a session bus and a display (see run.sh): starts vemra, finds its window and pages by
name and role, and presses buttons through AT-SPI's own actions.
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

FAILURES = []


def check(condition, what):
    print(("PASS   : " if condition else "FAIL!  : ") + what, flush=True)
    if not condition:
        FAILURES.append(what)


def wait_for(find, seconds=90.0):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        found = find()
        if found:
            return found
        time.sleep(0.2)
    return None


def descendants(root):
    stack = [root]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        yield node
        try:
            stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))
        except Exception:  # a node that went away while we walked
            pass


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find(root, role, name, visible=True):
    # The client keeps what it read before; pages that came since (the shell after the splash)
    # are only seen once that is dropped.
    try:
        root.clear_cache()
    except Exception:
        pass
    for node in descendants(root):
        try:
            if node.getRoleName() == role and node.name == name and (not visible or showing(node)):
                return node
        except Exception:
            pass
    return None


def press(node):
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    index = names.index("press") if "press" in names else 0
    action.doAction(index)


def main(program):
    pyatspi.Registry.getDesktop(0)  # brings the accessibility bus up before the program asks for it
    home = tempfile.mkdtemp(prefix="sonivra-atspi-")
    # Its own runtime folder: a Sonivra already running elsewhere must not take this start over.
    runtime = tempfile.mkdtemp(prefix="sonivra-atspi-run-")
    # SONIVRA_YT_DLP: a yt-dlp of its own (none), so the program keeps no yt-dlp current over the network.
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=runtime, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
               QT_QPA_PLATFORM="xcb", SONIVRA_YT_DLP=os.path.join(home, "no-yt-dlp"))
    # Enough files in the library that most rows are out of sight.
    library = os.path.join(home, "Downloads", "Sonivra")
    os.makedirs(library)
    for n in range(40):
        with open(os.path.join(library, "fișier %02d.txt" % n), "w") as f:
            f.write("x")
        os.utime(os.path.join(library, "fișier %02d.txt" % n), (1e9 + n, 1e9 + n))
    # The newest file, a song: played, it brings the player bar up under the list.
    subprocess.run(["ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i", "sine=d=60", "-c:a", "aac",
                    os.path.join(library, "piesă.m4a")], check=True)
    env.pop("XDG_DATA_HOME", None)
    env.pop("XDG_CONFIG_HOME", None)
    vemra = subprocess.Popen([program], env=env)
    try:
        def application():
            for app in pyatspi.Registry.getDesktop(0):
                if app is not None and app.name == "Sonivra" and app.get_process_id() == vemra.pid:
                    return app
            return None

        app = wait_for(application)
        check(app is not None, "the application is on the accessibility bus")
        if app is None:
            return
        window = wait_for(lambda: app.childCount > 0 and app.getChildAtIndex(0))
        check(window is not None and window.getRoleName() == "frame" and window.name == "vemra",
              "the application has its window, named")

        # The shell's destinations, after the splash.
        youtube = wait_for(lambda: find(window, "push button", "YouTube"))
        check(youtube is not None, "the shell's destinations are found by name")
        for label in ("Versuri", "TikTok", "Universal", "Bibliotecă", "Descărcări", "Setări"):
            check(find(window, "push button", label) is not None, "destination or top-bar button '%s'" % label)
        if youtube is None:
            return

        # Pressing a destination through AT-SPI switches the page.
        press(youtube)
        check(wait_for(lambda: youtube.getState().contains(pyatspi.STATE_CHECKED), 10) is not None,
              "pressing 'YouTube' through AT-SPI selects it")
        field = wait_for(lambda: find(window, "text", "Link YouTube sau ID"), 10)
        check(field is not None, "the link field is found by what it is")
        button = wait_for(lambda: find(window, "push button", "Obține audio"), 10)
        check(button is not None, "the page's main button is found by its label")
        if button is None:
            return
        press(button)
        banner = wait_for(lambda: find(window, "label", "Lipește un link sau ID YouTube."), 10)
        check(banner is not None, "pressing the main button through AT-SPI acts: the page says what is missing")

        # The lyrics page: its fields by their captions, its main button, its message.
        lyrics = find(window, "push button", "Versuri")
        press(lyrics)
        theme = wait_for(lambda: find(window, "text", "Tema / promptul"), 10)
        check(theme is not None, "the lyrics page's theme field is found by its caption")
        check(wait_for(lambda: find(window, "push button", "Versurile mele"), 10) is not None,
              "the lyrics page's icon button is named by its tooltip")
        # The chips say which one is chosen, and follow a choice made through AT-SPI.
        romana = wait_for(lambda: find(window, "check box", "Română"), 10)
        english = find(window, "check box", "English")
        check(romana is not None and english is not None, "the language chips are found by name")
        if romana is not None and english is not None:
            checked = lambda node: node.getState().contains(pyatspi.STATE_CHECKED)
            check(checked(romana) and not checked(english), "the chosen chip reports itself checked, the others not")
            press(english)
            check(wait_for(lambda: checked(english) and not checked(romana), 10) is not None,
                  "choosing another chip through AT-SPI moves the checked state to it")
        # Below the fold at this window size: in the tree, scrolled to when it takes the focus.
        generate = wait_for(lambda: find(window, "push button", "Generează versuri", visible=False), 10)
        check(generate is not None, "the lyrics page's main button is found by its label")
        if generate is not None:
            press(generate)
            said = wait_for(lambda: find(window, "label", "Scrie o temă sau un prompt pentru versuri.", visible=False), 10)
            check(said is not None, "generating with no theme says what is missing")

        # The library: a row out of sight (under the player bar) is not reported as showing.
        press(find(window, "push button", "Bibliotecă"))
        song = wait_for(lambda: find(window, "list item", "piesă.m4a"), 10)
        check(song is not None, "the library's song row is found by its name")
        if song is not None:
            press(song)
        player = wait_for(lambda: find(window, "filler", "Player") or find(window, "panel", "Player"), 10)
        def a_row():
            window.clear_cache()
            return next((node for node in descendants(window)
                         if node.getRoleName() == "list item" and node.name.startswith("fișier ")), None)
        first = wait_for(a_row, 10)
        check(first is not None, "the library's rows are list items named by their files")
        if first is not None:
            def extents(node):
                return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            bottom = extents(player).y if player is not None else extents(window).y + extents(window).height
            check(player is not None, "the player bar shows under the list")
            rows = [node for node in descendants(window)
                    if node.getRoleName() == "list item" and node.name.startswith("fișier ")]
            shown = [node for node in rows if showing(node)]
            hidden = [node.name for node in shown if extents(node).y >= bottom]
            check(0 < len(shown) < 40 and not hidden,
                  "only rows in sight report showing (%d of 40; under the player bar: %s)" % (len(shown), hidden))
    finally:
        vemra.terminate()
        try:
            vemra.wait(10)
        except subprocess.TimeoutExpired:
            vemra.kill()


if __name__ == "__main__":
    main(sys.argv[1])
    print("Totals: %d failed" % len(FAILURES), flush=True)
    sys.exit(1 if FAILURES else 0)
