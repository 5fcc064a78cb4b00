#!/usr/bin/env python3
"""The gallery: screenshots of every screen of the built game and of a
flight, at both interface resolutions, for a person to look over.

    tools/gallery.py [--build DIR] [--out DIR] [--res 1024|640|both]

Plays the built game (DIR/zorevoze on DIR/data, default build/) in a window
as a new player would, with xdotool keys and clicks, and captures the window
with ImageMagick at every screen: the intro movie, the pilot screen and the
new pilot's tip, the main hall with a door open and the skill dial's
notice, the barracks,
the tech room, the options screen's tabs and the HUD and control
configuration, the campaign room, the story screen that opens the
campaign's first mission and that mission's command briefing, the exit
question; then a mission from
its briefing, ship and weapon selection into flight: the cockpit, the chase,
external and target views, the comms menu, pause, key help, the mission
log, the hotkeys, the in-flight quit question, the pilot's death with its
popup, the restart, the jump out and the debriefing's tabs. The flight is
our campaign's "The Depot" with a sun added ahead of the start, so that the
glare and lens flare show.

The pictures go to OUT/<res>/NN-name.png (default build/gallery), beside
the game's output of each run (menus.log, flight.log), with a contact sheet OUT/contact-<res>.png and OUT/index.html showing them all.
Without a DISPLAY a virtual one (Xvfb) is started and stopped. A step whose
screen does not come is captured as it is and named in the summary; the
script ends with status 1 when the game stopped early.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

WINDOW_W, WINDOW_H = 1024, 768
CAPTION = "Zorevoze"
USER_FOLDER = "Library/MRV Zorevoze"
FLIGHT_MISSION = "zzgallery.cv2"


def run(args, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, **kw)


class Display:
    """The DISPLAY given, or a virtual one of our own."""

    def __init__(self):
        self.proc = None
        if os.environ.get("DISPLAY"):
            self.name = os.environ["DISPLAY"]
            return
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % (WINDOW_W, WINDOW_H), "-nolisten",
             "tcp", "-noreset"], pass_fds=(w,), stderr=subprocess.DEVNULL)
        os.close(w)
        number = os.read(r, 16).decode().strip()
        os.close(r)
        self.name = ":" + number

    def close(self):
        if self.proc:
            self.proc.kill()
            self.proc.wait()


def data_root(build, low_res, work):
    """A data root linking the build's data set; the 640x480 interface leaves
    out the high-resolution marker. Adds the gallery's flight mission."""
    root = os.path.join(work, "root-640" if low_res else "root-1024")
    src = os.path.join(build, "data")
    for folder, _, files in os.walk(src):
        rel = os.path.relpath(folder, src)
        os.makedirs(os.path.join(root, "data", rel), exist_ok=True)
        for f in files:
            if low_res and f == "2_ChoosePilot-m.pcx":
                continue
            os.symlink(os.path.join(folder, f), os.path.join(root, "data", rel, f))
    with open(os.path.join(src, "missions", "nw-depot.cv2")) as f:
        mission = f.read()
    sun = "$Sun: sun_white\n+Angles: 0.06 0.0 0.12\n+Scale: 1.0\n"
    mission = mission.replace("$Bitmap List:\n", sun + "$Bitmap List:\n", 1)
    with open(os.path.join(root, "data", "missions", FLIGHT_MISSION), "w") as f:
        f.write(mission)
    return root


class Game:
    """The game in a window, its input and its captures."""

    def __init__(self, build, root, home, display, args, log):
        os.makedirs(os.path.join(home, USER_FOLDER), exist_ok=True)
        with open(os.path.join(home, USER_FOLDER, "cv2_core.ini"), "w") as f:
            f.write("[Default]\nVideocardCv2core=OGL -(%dx%d)x16 bit\n" % (WINDOW_W, WINDOW_H))
        env = dict(os.environ, HOME=home, CV2_DATA_ROOT=root, DISPLAY=display, ALSOFT_DRIVERS="null")
        self.log = open(log, "w")
        self.proc = subprocess.Popen([os.path.join(build, "zorevoze"), "-window", "-nograb"] + args, env=env,
                                     cwd=home, stdout=self.log, stderr=subprocess.STDOUT)
        self.env = env
        self.window = None
        end = time.time() + 60
        while time.time() < end and self.running():
            out = run(["xdotool", "search", "--name", CAPTION], env=env).stdout.split()
            if out:
                self.window = out[0].decode()
                break
            time.sleep(0.2)

    def running(self):
        return self.proc.poll() is None

    def tool(self, *args):
        run(["xdotool"] + list(args), env=self.env)

    def key(self, name, wait=0.6):
        self.tool("windowfocus", self.window, "key", "--delay", "60", name)
        time.sleep(wait)

    def hold(self, name, seconds):
        self.tool("windowfocus", self.window, "keydown", name)
        time.sleep(seconds)
        self.tool("keyup", name)

    def type(self, text):
        self.tool("windowfocus", self.window, "type", "--delay", "80", text)
        time.sleep(0.5)

    def move(self, x, y):
        self.tool("mousemove", "--window", self.window, str(int(x)), str(int(y)))
        time.sleep(0.4)

    def click(self, x, y, wait=1.5):
        """A press held over some frames at a window position, then the
        pointer leaves for a corner that covers nothing."""
        self.move(x, y)
        self.tool("mousedown", "1")
        time.sleep(0.3)
        self.tool("mouseup", "1")
        time.sleep(0.3)
        self.move(WINDOW_W - 4, WINDOW_H // 2)
        time.sleep(wait)

    def capture(self):
        """The window's pixels, RGB, rows top down; empty when it failed."""
        r = run(["import", "-window", self.window, "-depth", "8", "rgb:-"], env=self.env)
        return r.stdout if len(r.stdout) == WINDOW_W * WINDOW_H * 3 else b""

    def settled(self, limit=4.0):
        """Captures until two in a row agree (or the time runs out)."""
        last = self.capture()
        end = time.time() + limit
        while time.time() < end:
            time.sleep(0.5)
            now = self.capture()
            if now and now == last:
                break
            last = now
        return last

    def stop(self):
        if self.running():
            self.proc.kill()
        self.proc.wait()
        self.log.close()


def interface_title_bar(pixels):
    """The blue title bar along the top of an interface screen (the
    briefing's map has green of its own)."""
    blue = samples = 0
    for y in range(4, 16, 4):
        row = y * WINDOW_W * 3
        for x in range(0, WINDOW_W, 16):
            i = row + x * 3
            samples += 1
            if pixels[i + 2] > pixels[i] + 25:
                blue += 1
    return blue * 2 > samples


def green_hud(pixels):
    """Pixels of the HUD's green in the middle band, under no interface
    screen's title bar: the flight is up."""
    if interface_title_bar(pixels):
        return False
    count = 0
    for y in range(250, 740, 6):
        row = y * WINDOW_W * 3
        for x in range(260, 760, 3):
            i = row + x * 3
            r, g, b = pixels[i], pixels[i + 1], pixels[i + 2]
            if g > 90 and r < 80 and b < 80:
                count += 1
    return count > 60


class Gallery:
    def __init__(self, out, res):
        self.out = os.path.join(out, str(res))
        shutil.rmtree(self.out, ignore_errors=True)
        os.makedirs(self.out)
        self.count = 0
        self.missing = []
        self.game = None

    def shot(self, name, settle=4.0, pixels=None):
        self.count += 1
        if pixels is None:
            pixels = self.game.settled(settle) if self.game.running() else b""
        path = os.path.join(self.out, "%02d-%s.png" % (self.count, name))
        if not pixels:
            self.missing.append(name)
            return
        subprocess.run(["convert", "-size", "%dx%d" % (WINDOW_W, WINDOW_H), "-depth", "8", "rgb:-", path],
                       input=pixels, check=True)

    def wait_for(self, pred, seconds, step=None):
        """Captures until pred accepts one; step() runs between tries."""
        end = time.time() + seconds
        while time.time() < end and self.game.running():
            pixels = self.game.capture()
            if pixels and pred(pixels):
                return pixels
            if step:
                step()
            else:
                time.sleep(0.5)
        return None


def menus(g, game):
    """The pilot screen, the main hall and the screens behind its doors."""
    g.game = game
    time.sleep(3)
    g.shot("intro-movie", settle=0)
    game.key("Escape", 3)  # the movie ends
    g.shot("pilot-screen")
    game.type("Gallery")
    game.key("Return", 3)
    g.shot("new-pilot-tip")
    game.key("Return", 2)
    game.move(WINDOW_W - 4, WINDOW_H // 2)
    g.shot("main-hall", settle=2)
    # The pointer on a door opens it and names it; moved on to the skill
    # dial, the door closes and the dial is named.
    s = 1.6  # the hall is laid out in 640x480 pixels, scaled
    game.move(255 * s, 235 * s)
    time.sleep(1.5)
    g.shot("hall-ready-room-door", settle=1)
    game.move(585 * s, 60 * s)
    time.sleep(1.5)
    g.shot("hall-skill-dial", settle=1)
    game.click(585 * s, 60 * s, 1)
    g.shot("hall-skill-changed", settle=1)
    game.move(WINDOW_W - 4, WINDOW_H // 2)
    game.key("F1", 1.5)
    g.shot("hall-help")
    game.key("Escape", 1)

    game.key("b", 3)
    g.shot("barracks")
    game.key("Escape", 3)
    game.key("t", 3)
    g.shot("tech-room")
    game.key("Tab", 2)
    g.shot("tech-room-weapons")
    game.key("Tab", 2)
    g.shot("tech-room-intelligence")
    game.key("Escape", 3)
    game.key("o", 3)
    g.shot("options")
    game.key("Tab", 2)
    g.shot("options-detail")
    game.key("Tab", 2)
    game.click(545 * s, 465 * s, 3)  # "HUD Config"
    g.shot("hud-config")
    game.key("Escape", 3)
    game.click(450 * s, 465 * s, 3)  # "Control Config"
    g.shot("control-config")
    game.key("Escape", 3)
    game.key("Escape", 3)
    game.key("c", 3)
    g.shot("campaign-room")
    game.key("Escape", 3)
    # The ready-room door opens the campaign's first mission with its story;
    # Continue (at the top left) plays the intro, which Escape ends, and
    # leads to Command's orders; Escape there goes back to the hall.
    game.click(255 * s, 235 * s, 4)
    g.shot("story", settle=1)
    game.click(20, 6, 3)
    game.key("Escape", 3)
    g.shot("command-briefing")
    game.key("Escape", 3)
    game.move(WINDOW_W - 4, WINDOW_H // 2)
    game.key("x", 2)
    g.shot("exit-question")
    game.key("Escape", 2)


def flight(g, game):
    """A mission from its briefing to its debriefing."""
    g.game = game
    time.sleep(3)
    game.key("Return", 3)  # the pilot made by the first run
    game.key("Return", 2)  # its tip
    game.move(WINDOW_W - 4, WINDOW_H - 4)
    time.sleep(3)
    g.shot("briefing")
    game.key("s", 3)
    g.shot("ship-selection")
    game.key("w", 3)
    g.shot("weapon-loadout")
    game.key("b", 3)
    pixels = g.wait_for(green_hud, 60, step=lambda: game.key("ctrl+Return", 2))
    if not pixels:
        g.missing.append("flight")
        return
    time.sleep(3)
    g.shot("cockpit", settle=0)
    game.key("t", 1)
    g.shot("cockpit-target", settle=0)
    game.key("KP_Multiply", 1)
    g.shot("chase-view", settle=0)
    game.key("KP_Multiply", 0.5)
    game.key("KP_Delete", 1)
    g.shot("external-view", settle=0)
    game.key("KP_Delete", 0.5)
    game.key("KP_Divide", 1)
    g.shot("target-view", settle=0)
    game.key("KP_Divide", 0.5)
    game.key("c", 1)
    g.shot("comms-menu", settle=0)
    game.key("Escape", 1)
    game.key("Pause", 1.5)
    g.shot("paused")
    game.key("Pause", 1)
    game.key("F1", 2)
    g.shot("key-help")
    game.key("Escape", 2)
    game.key("F4", 2)
    g.shot("mission-log")
    game.key("Escape", 2)
    game.key("F3", 2)
    g.shot("hotkeys")
    game.key("Escape", 2)
    game.key("Escape", 2)
    g.shot("quit-question")
    game.key("Escape", 2)
    # Turn towards the fight for a while.
    game.hold("a", 1.0)
    time.sleep(6)
    g.shot("in-the-fight", settle=0)
    # The developer keys knock the ship down until it blows up.
    for _ in range(40):
        game.key("grave+alt+k", 0.15)
    time.sleep(0.5)
    g.shot("death-view", settle=0)
    time.sleep(3)
    g.shot("death-popup", settle=0)
    game.key("Return", 2)  # Quick Start Mission
    if not g.wait_for(green_hud, 60, step=lambda: game.key("ctrl+Return", 2)):
        g.missing.append("restart")
        return
    time.sleep(2)
    g.shot("restarted", settle=0)
    game.key("alt+j", 1)
    time.sleep(10)
    g.shot("debriefing")
    game.key("Tab", 2)
    g.shot("debriefing-statistics")
    game.key("Escape", 2)
    g.shot("debriefing-leave-question")


def contact_sheet(out, res, folder):
    pictures = sorted(f for f in os.listdir(folder) if f.endswith(".png"))
    if not pictures:
        return
    subprocess.run(["montage"] + [os.path.join(folder, p) for p in pictures] +
                   ["-tile", "6x", "-geometry", "320x240+4+4", "-pointsize", "12", "-title", "%s interface" % res,
                    "-set", "label", "%t", os.path.join(out, "contact-%s.png" % res)],
                   stderr=subprocess.DEVNULL)


def write_index(out, done):
    lines = ["<!DOCTYPE html><html><head><meta charset='utf-8'><title>Gallery</title>",
             "<style>body{background:#111;color:#ddd;font-family:sans-serif}"
             "figure{display:inline-block;margin:6px}img{width:320px}</style></head><body>"]
    for res in done:
        lines.append("<h2>%s interface</h2>" % res)
        for p in sorted(os.listdir(os.path.join(out, str(res)))):
            lines.append("<figure><a href='%s/%s'><img src='%s/%s'></a><figcaption>%s</figcaption></figure>" %
                         (res, p, res, p, p[:-4]))
    lines.append("</body></html>")
    with open(os.path.join(out, "index.html"), "w") as f:
        f.write("\n".join(lines))


def main():
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", default=os.path.join(top, "build"))
    ap.add_argument("--out", default=None)
    ap.add_argument("--res", default="both", choices=["1024", "640", "both"])
    opts = ap.parse_args()
    build = os.path.abspath(opts.build)
    out = os.path.abspath(opts.out or os.path.join(build, "gallery"))
    if not os.path.exists(os.path.join(build, "zorevoze")):
        sys.exit("no game in %s: build it first" % build)
    for tool in ("xdotool", "import", "convert", "montage"):
        if not shutil.which(tool):
            sys.exit("%s is missing (tools/install-deps.sh installs it)" % tool)
    os.makedirs(out, exist_ok=True)
    display = Display()
    work = tempfile.mkdtemp(prefix="gallery-")
    status = 0
    done = []
    try:
        for res in ([1024, 640] if opts.res == "both" else [int(opts.res)]):
            root = data_root(build, res == 640, work)
            home = os.path.join(work, "home-%d" % res)
            g = Gallery(out, res)
            for part, args in ((menus, []), (flight, ["-nomovies", "-ktitpwlczdq", "-start_mission", FLIGHT_MISSION])):
                log = os.path.join(g.out, part.__name__ + ".log")
                game = Game(build, root, home, display.name, args, log)
                if not game.window:
                    g.missing.append(part.__name__)
                    status = 1
                    game.stop()
                    continue
                part(g, game)
                if not game.running():
                    status = 1
                    g.missing.append("the game ended early (%s)" % log)
                game.stop()
            contact_sheet(out, res, g.out)
            done.append(res)
            print("%s: %d pictures in %s%s" % (res, g.count - len(g.missing), g.out,
                                                "; not reached: " + ", ".join(g.missing) if g.missing else ""))
        write_index(out, done)
        print("contact sheets and index: %s" % os.path.join(out, "index.html"))
    finally:
        display.close()
        shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
