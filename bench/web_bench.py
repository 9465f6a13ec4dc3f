#!/usr/bin/python3
"""The page's speed in headless chromium (Debian's chromium, chromedriver, python3-selenium):
how long the hosted page takes from navigation to kestrane.ready (each load in a fresh
browser, so nothing is cached), a four-line install with dithering through kestrane.run
(the first in a page, then warm) against the native kestrane-cli on the same files, and a
form update with Auto palette on one line (a box ticked, until the page offers the new
download and preview), and More colours: an edit with --shadow --row-palettes through
kestrane.run (warm) against the native one, and the form's More colours ticked. Medians; run after scripts/web-check.sh has built both sides:

    bench/web_bench.py [--web build/web] [--native build/default] [--runs 7]
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'web'))
import web_check  # noqa: E402

READY_SCRIPT = """
const done = arguments[0];
window.kestrane.ready.then(() => done(performance.now()));
"""

TIMED_RUN = """
const [argv, encoded, done] = arguments;
const files = {};
for (const [name, text] of Object.entries(encoded)) files[name] = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const start = performance.now();
window.kestrane.run(argv, files).then((r) => done([r.status, performance.now() - start]));
"""

# One change of the form, timed from the click to the page's new download and preview.
TIMED_UPDATE = """
const [id, done] = arguments;
const made = Number(document.body.dataset.made || 0);
const start = performance.now();
const observer = new MutationObserver(() => {
  if (Number(document.body.dataset.made || 0) > made && document.body.dataset.busy !== 'yes') {
    observer.disconnect();
    done([performance.now() - start, !!document.getElementById('download')]);
  }
});
observer.observe(document.body, {attributes: true});
document.getElementById(id).click();
"""


# The longest wait between two frames the page draws while it makes a four-line
# Floyd-Steinberg picture after a click: how long the page would not answer meanwhile.
FRAME_GAP = """
const done = arguments[0];
const made = Number(document.body.dataset.made || 0);
let last = performance.now(), longest = 0, working = true;
const frame = (now) => {
  longest = Math.max(longest, now - last);
  last = now;
  if (working) requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
const observer = new MutationObserver(() => {
  if (Number(document.body.dataset.made || 0) > made && document.body.dataset.busy !== 'yes') {
    observer.disconnect();
    working = false;
    done(Math.max(longest, performance.now() - last));
  }
});
observer.observe(document.body, {attributes: true});
document.getElementById('greyscale').click();
"""


def frame_gap(driver):
    from selenium.webdriver.support.ui import Select
    form = web_check.Form(driver, tempfile.gettempdir())
    form.after(lambda: Select(form.find("lines")).select_by_visible_text("4"))
    form.after(lambda: Select(form.find('dither')).select_by_value('floyd-steinberg'))
    return driver.execute_async_script(FRAME_GAP)


def timed_ticks(driver, folder, files, box, count, untick=False):
    """The form with the given ROM image and picture (name and bytes each, in that order) and
    Auto palette, then count ticks of the box, each timed from the click to the new download
    (with untick, the box is unticked again after each)."""
    form = web_check.Form(driver, folder)
    form.wait.until(lambda d: d.execute_script('return document.body.dataset.ready') == 'yes')
    paths = []
    for name, data in files:
        paths.append(os.path.join(folder, name))
        with open(paths[-1], 'wb') as f:
            f.write(data)
    form.after(lambda: form.find('rom').send_keys(paths[0]))
    form.after(lambda: form.find('picture').send_keys(paths[1]))
    form.after(lambda: form.click('auto-palette'))
    times = []
    for _ in range(count):
        ms, offered = driver.execute_async_script(TIMED_UPDATE, box)
        assert offered
        times.append(ms)
        if untick:
            form.after(lambda: form.click(box))
    return times


def form_updates(driver, folder, rom, title, count):
    """The form with a ROM image, a picture and Auto palette on one line, then count
    updates, each a tick of Greyscale."""
    return timed_ticks(driver, folder, (('game.bin', rom), ('title.png', title)), 'greyscale', count)


def more_colours_updates(driver, folder, rom, hues, count):
    """The form with a ROM image whose intro is of 2.0, a colourful picture and Auto palette
    on four lines, then count ticks of More colours (each after it was unticked), timed from
    the click to the new download."""
    return timed_ticks(driver, folder, (('newer.bin', rom), ('hues.png', hues)), 'more-colours', count,
                       untick=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--web', default='build/web')
    parser.add_argument('--native', default='build/default')
    parser.add_argument('--pictures', default='tests/fixtures/pictures')
    parser.add_argument('--runs', type=int, default=7)
    args = parser.parse_args()
    import base64
    cli = os.path.abspath(os.path.join(args.native, 'bin', 'kestrane-cli'))
    with open(os.path.join(args.native, 'tests', 'fixtures', 'rom', 'files', 'test-rom.bin'), 'rb') as f:
        rom = f.read()
    with open(os.path.join(args.pictures, 'title.png'), 'rb') as f:
        title = f.read()
    argv = ['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.png', '--auto-palette', '--lines', '4',
            '--dither', 'floyd-steinberg']
    files = {'game.bin': rom, 'title.png': title}
    encoded = {name: base64.b64encode(data).decode() for name, data in files.items()}
    # More colours, on an intro of 2.0 (the payload marked so) and a colourful picture.
    with open(os.path.join(args.native, 'bin', 'int.dll'), 'rb') as f:
        newer = web_check.run_native(cli, ['install', 'game.bin', '-o', 'newer.bin', '--payload', 'int2.dll'],
                                     {'game.bin': rom, 'int2.dll': web_check.newer_payload(f.read())})
    more_files = {'newer.bin': newer['files']['newer.bin'], 'hues.png': web_check.hues_png()}
    more_encoded = {name: base64.b64encode(data).decode() for name, data in more_files.items()}
    more_argv = {dither: ['edit', 'newer.bin', '-o', 'out.bin', '--picture', 'hues.png', '--auto-palette', '--shadow',
                          '--row-palettes', '--dither', dither] for dither in ('none', 'floyd-steinberg')}
    more_warm = {dither: [] for dither in more_argv}
    more_updates = []

    server = web_check.serve(os.path.join(args.web, 'site'))
    url = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
    ready, cold, warm, updates, gaps = [], [], [], [], []
    try:
        for _ in range(args.runs):
            driver = web_check.start_browser()
            try:
                driver.get(url)
                ready.append(driver.execute_async_script(READY_SCRIPT))
                status, ms = driver.execute_async_script(TIMED_RUN, argv, encoded)
                assert status == 0
                cold.append(ms)
                for _ in range(3):
                    status, ms = driver.execute_async_script(TIMED_RUN, argv, encoded)
                    warm.append(ms)
                for dither, more in more_argv.items():
                    for _ in range(2):
                        status, ms = driver.execute_async_script(TIMED_RUN, more, more_encoded)
                        assert status == 0
                    more_warm[dither].append(ms)
                with tempfile.TemporaryDirectory() as folder:
                    updates += form_updates(driver, folder, rom, title, 3)
                    gaps.append(frame_gap(driver))
                driver.get(url)
                with tempfile.TemporaryDirectory() as folder:
                    more_updates += more_colours_updates(driver, folder, more_files['newer.bin'], more_files['hues.png'], 2)
            finally:
                driver.quit()
    finally:
        server.shutdown()

    native = []
    with tempfile.TemporaryDirectory() as folder:
        for name, data in files.items():
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)
        for _ in range(args.runs):
            start = time.perf_counter()
            subprocess.run([cli] + argv, cwd=folder, check=True, capture_output=True)
            native.append((time.perf_counter() - start) * 1000)
    more_native = {dither: [] for dither in more_argv}
    with tempfile.TemporaryDirectory() as folder:
        for name, data in more_files.items():
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)
        for dither, more in more_argv.items():
            for _ in range(args.runs):
                start = time.perf_counter()
                subprocess.run([cli] + more, cwd=folder, check=True, capture_output=True)
                more_native[dither].append((time.perf_counter() - start) * 1000)

    print('load average %.2f' % os.getloadavg()[0])
    print('page ready from navigation, fresh browser: %.0f ms' % statistics.median(ready))
    print('four-line install, first in the page:     %.0f ms' % statistics.median(cold))
    print('four-line install, warm:                  %.0f ms' % statistics.median(warm))
    print('four-line install, native kestrane-cli:   %.0f ms' % statistics.median(native))
    print('warm install against native:              %.2f times' % (statistics.median(warm) / statistics.median(native)))
    print('one-line form update, click to download:  %.0f ms' % statistics.median(updates))
    print('longest frame gap, four-line update:      %.0f ms' % statistics.median(gaps))
    for dither in more_argv:
        page, alone = statistics.median(more_warm[dither]), statistics.median(more_native[dither])
        print('more colours (%s), warm / native:  %.0f ms / %.0f ms, %.2f times' % (dither, page, alone, page / alone))
    print('More colours ticked, click to download:   %.0f ms' % statistics.median(more_updates))


if __name__ == '__main__':
    main()
