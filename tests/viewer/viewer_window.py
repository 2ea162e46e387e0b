#!/usr/bin/env python3
"""Drives KQ8VIEW in a real window with xdotool and compares what it shows with what DRAWPAGE draws
through kq8host at the client's size. Runs on an X display of its own (see tests/CMakeLists.txt).

usage: viewer_window.py KQ8VIEW KQ8HOST DRAWINGS_DIR WORK_DIR OTHER_VERSION_LIBRARY
"""
import os
import pathlib
import subprocess
import sys
import time

CAPTION = "KQ8/KQV File Viewer"


def run(*command):
    return subprocess.run(command, check=True, capture_output=True).stdout


def read_ppm(data):
    """(width, height, rows of RGB bytes) of a binary P6 picture without comments."""
    fields = data.split(maxsplit=4)
    assert fields[0] == b"P6", fields[0]
    width, height = int(fields[1]), int(fields[2])
    pixels = fields[4]
    return width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def capture(window):
    xwd = run("xwd", "-silent", "-id", window)
    return read_ppm(subprocess.run(["xwdtopnm"], input=xwd, check=True,
                                   capture_output=True).stdout)


def wait_for(condition, what, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.2)
    sys.exit(f"timed out waiting for {what}")


def find_window(name):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name],
                           capture_output=True, text=True).stdout.split()
    return found[0] if found else None


def caption(window):
    """WM_NAME: Qt names a window of empty title after the program in its other name property."""
    text = run("xprop", "-id", window, "WM_NAME").decode()
    value = text.partition("=")[2].strip()
    return value[1:-1] if value.startswith('"') else value


def drawpage(host, work, drawing, width, height):
    out = work / "drawpage.ppm"
    run(host, "draw", str(drawing), str(out), "--size", f"{width}x{height}")
    return read_ppm(out.read_bytes())[2]


# The menu bar's height at each scale: the style decides it once, so after the first match it is
# tried first (at twice the scale, twice the height), which spares a drawing of every candidate
# height on each comparison.
menu_heights = {}


def shows_page(host, work, window, drawing, scale=1):
    """True when the bottom rows of the window are DRAWPAGE's picture of the client's size; the
    menu bar takes the rows above."""
    width, height, rows = capture(window)
    known = menu_heights.get(scale)
    hints = [h * scale for h in menu_heights.values()]
    hints = [h for h in dict.fromkeys(hints) if h]
    candidates = [known] if known else hints + [m for m in range(10, 120) if m not in hints]
    for menu in candidates:
        expected = drawpage(host, work, drawing, width, height - menu)
        if rows[menu:] == expected:
            menu_heights[scale] = menu
            return True
    return False


def eventually(condition, seconds=20):
    """Whether the condition comes true within the time: a loaded machine paints late."""
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            return False
        time.sleep(0.3)
    return True


def is_blank(window):
    _, _, rows = capture(window)
    return all(set(row) == {0xFF} for row in rows[60:])


def open_file(window, path):
    subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
    run("xdotool", "key", "ctrl+o")
    dialog = wait_for(lambda: find_window("^Open$"), "the open dialog")
    subprocess.run(["xdotool", "windowfocus", "--sync", dialog], check=True)
    run("xdotool", "type", "--delay", "5", str(path))
    run("xdotool", "key", "Return")
    wait_for(lambda: not find_window("^Open$"), "the open dialog to close")
    time.sleep(1)


def refusals(viewer, other_version):
    """A library of another version: the error box, then the end without a frame."""
    environment = dict(os.environ, LD_PRELOAD=str(other_version))
    process = subprocess.Popen([viewer], env=environment)
    try:
        error = wait_for(lambda: find_window("^Error$"), "the version error")
        faults = [] if not find_window(CAPTION) else ["the frame is shown despite the version"]
        subprocess.run(["xdotool", "windowfocus", "--sync", error], check=True)
        run("xdotool", "key", "Return")
        if process.wait(timeout=20) != 1:
            faults.append("the refused program did not answer failure")
        return faults
    finally:
        if process.poll() is None:
            process.kill()


def pipe_on_command_line(viewer, work):
    """A pipe that nobody writes to, named on the command line: the window comes, empty."""
    pipe = work / "pipe.kq8"
    if pipe.exists():
        pipe.unlink()
    os.mkfifo(pipe)
    process = subprocess.Popen([viewer, str(pipe)])
    try:
        window = wait_for(lambda: find_window(CAPTION), "the window of a viewer given a pipe")
        return [] if eventually(lambda: is_blank(window)) else ["a pipe left a picture"]
    finally:
        process.kill()
        process.wait()
        pipe.unlink()


def device_pixels(viewer, host, work, drawing):
    """At two device pixels a point the page is drawn at the device's own pixels."""
    process = subprocess.Popen([viewer, str(drawing)], env=dict(os.environ, QT_SCALE_FACTOR="2"))
    try:
        window = wait_for(lambda: find_window(CAPTION), "the scaled viewer's window")
        wait_for(lambda: not is_blank(window), "the scaled viewer's picture")
        drawn = eventually(lambda: shows_page(host, work, window, drawing, scale=2))
        return [] if drawn else ["not drawn at device pixels"]
    finally:
        process.kill()
        process.wait()


def main():
    viewer, host = sys.argv[1], sys.argv[2]
    drawings, work = pathlib.Path(sys.argv[3]), pathlib.Path(sys.argv[4])
    work.mkdir(parents=True, exist_ok=True)
    poster, second = drawings / "poster.kq8", drawings / "paints-arrowheads.kq8"
    faults = []

    def expect(condition, what):
        if not condition:
            faults.append(what)

    process = subprocess.Popen([viewer, str(poster)])
    try:
        window = wait_for(lambda: find_window(CAPTION), "the viewer's window")
        wait_for(lambda: not is_blank(window), "the viewer's picture")
        expect(eventually(lambda: shows_page(host, work, window, poster)),
               "the command line's drawing is not shown")
        expect(caption(window) == CAPTION, "the command line changed the caption")

        run("xdotool", "windowsize", window, "640", "400")
        expect(eventually(lambda: shows_page(host, work, window, poster)),
               "a resized window is not refitted")

        for key in ("Home", "End", "Next", "Down", "Right"):
            run("xdotool", "key", "--window", window, key)
        time.sleep(0.5)
        expect(shows_page(host, work, window, poster), "a navigation key changed the picture")

        open_file(window, second)
        # The caption is cleared while the drawing loads, and a loaded machine loads late.
        expect(eventually(lambda: caption(window) == second.name),
               f"the caption is {caption(window)!r}")
        expect(eventually(lambda: shows_page(host, work, window, second)),
               "the opened drawing is not shown")

        bad = work / "not-a-drawing.kq8"
        bad.write_bytes(b"RIFF\x04\x00\x00\x00KQ8 ")
        open_file(window, bad)
        expect(caption(window) == "", f"a failed open left the caption {caption(window)!r}")
        expect(eventually(lambda: is_blank(window)), "a failed open left a picture")

        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        run("xdotool", "key", "F1")
        about = wait_for(lambda: find_window("^About KQ8View$"), "the about box")
        subprocess.run(["xdotool", "windowfocus", "--sync", about], check=True)
        run("xdotool", "key", "Return")
        wait_for(lambda: not find_window("^About KQ8View$"), "the about box to close")

        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        run("xdotool", "key", "alt+f")
        time.sleep(0.5)
        run("xdotool", "key", "x")
        expect(process.wait(timeout=20) == 0, "Exit did not end the program cleanly")
    finally:
        if process.poll() is None:
            process.kill()
    faults += refusals(viewer, pathlib.Path(sys.argv[5]))
    faults += device_pixels(viewer, host, work, poster)
    faults += pipe_on_command_line(viewer, work)
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
