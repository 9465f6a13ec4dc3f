#!/usr/bin/python3
"""The page's tests, in headless chromium through selenium and chromedriver (Debian packages).

1. A table of kestrane-cli commands run through window.kestrane.run and through the native
   kestrane-cli on the same inputs: the same status, the same stdout and stderr and the same
   bytes of every file written (PNG files: the same pixels). A picture decoder's own reason
   after "is a damaged ... picture:" is left out, and so is where the default payload lies.
2. The page's form as a user drives it (real clicks, keys, file inputs and a drop): the
   preview, the downloaded ROM image, patches and .kstpal against kestrane-cli's on the same
   choices, the language switched half-way, the ROM checks' warnings and refusals.
3. After the hosted page has loaded, all of that makes no request (chromium's performance
   log, and the server's own for the core's worker).
4. What users met, each on a fresh page (FAULTS): files chosen again, dropped or too large,
   quick choices, names that clash or look like options, outputs outside kestrane.run's
   folder, numbers out of range, the Russian page and browser, and the hosted page opened
   from disk.
5. The single-file page opened from file:// runs a command, requesting nothing.

Usage: web_check.py --web build/web --native build/default [--pictures tests/fixtures/pictures]
       [--screenshots FOLDER] [--faults-only]
"""
import argparse
import base64
import functools
import http.server
import json
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

CHROMIUM = '/usr/lib/chromium/chromium'
CHROMEDRIVER = '/usr/bin/chromedriver'


# ---- small picture files made here, where a fixture would have to be 320x224 -------------

def png_file(width, height, rgba_rows):
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    raw = b''.join(b'\0' + bytes(row) for row in rgba_rows)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def transparent_png():
    """320x224 RGBA: a colour gradient whose alpha is 0 on the left third, and in between
    partly transparent. The colour under alpha 0 still counts for the core, which a 2D
    canvas (premultiplied) would lose."""
    rows = []
    for y in range(224):
        row = []
        for x in range(320):
            alpha = 0 if x < 107 else (128 if x < 214 else 255)
            row += [(x * 4 + y) & 255, (y * 5) & 255, (x * 3 + y * 2) & 255, alpha]
        rows.append(row)
    return png_file(320, 224, rows)


def bmp_file():
    """320x224, 24 bits, bottom-up: bands and a diagonal."""
    stride = 320 * 3
    pixels = bytearray()
    for y in range(223, -1, -1):
        for x in range(320):
            pixels += bytes([(x + y) & 255, (y * 8) & 255, 255 if x == y else (x // 40) * 30])
    header = struct.pack('<2sIHHI', b'BM', 54 + len(pixels), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, 320, 224, 1, 24, 0, stride * 224, 2835, 2835, 0, 0)
    return header + info + bytes(pixels)


def drawn_png():
    """320x224 RGBA already fitting the console: the left half's tiles black and 15 colours,
    the right half's black and 15 others, every colour at the console's levels."""
    levels = (0, 52, 87, 116, 144, 172, 206, 255)
    rows = []
    for y in range(224):
        row = []
        for x in range(320):
            n = (y % 8 * 8 + x % 8) % 16
            k = (1 if x < 160 else 40) + n
            row += [0, 0, 0, 255] if n == 0 else [levels[k % 8], levels[k // 8 % 8], levels[k // 64], 255]
        rows.append(row)
    return png_file(320, 224, rows)


def hues_png():
    """320x224: hues that change from top to bottom and darken towards the right, which
    shadowed tiles and row palettes both serve (more than four fixed lines show)."""
    rows = []
    for y in range(224):
        row = []
        for x in range(320):
            hue = 6.0 * y / 224 + 0.8 * math.sin(x / 23.0)
            light = 1.0 - 0.75 * x / 320
            row += [int(round(255 * light * (0.5 + 0.5 * math.cos((hue + o) * math.pi / 3)))) for o in (0, 2, 4)] + [255]
        rows.append(row)
    return png_file(320, 224, rows)


def newer_payload(payload):
    """A stand-in for the intro of version 2.0, whose block holds a picture of more colours:
    the payload's bytes over the whole 38912-byte block, marked 2.0."""
    block = bytearray(payload) + bytes(max(0, 38912 - len(payload)))
    block[942:944] = b'\x02\x00'
    return bytes(block)


def png_pixels(data):
    """The RGB(A) pixels of a non-interlaced 8-bit RGB or RGBA PNG, as bytes; for a palette
    PNG its palette and then its indices, which must agree exactly."""
    at, idat, width, palette = 8, b'', 0, b''
    while at < len(data):
        length, kind = struct.unpack('>I4s', data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b'IHDR':
            width, height, depth, color = struct.unpack('>IIBB', body[:10])
            assert depth == 8 and color in (2, 3, 6) and body[12] == 0, 'a PNG this check does not read'
            channels = {2: 3, 3: 1, 6: 4}[color]
        elif kind == b'PLTE':
            palette = body
        elif kind == b'IDAT':
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    out, previous = bytearray(), bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += line
        previous = line
    return (width, height, channels, palette + bytes(out))


# ---- the two ways of running a command ------------------------------------------------

def run_native(cli, argv, files):
    with tempfile.TemporaryDirectory(prefix='kestrane-web-') as folder:
        for name, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(folder, name)), exist_ok=True)
            with open(os.path.join(folder, name), 'wb') as f:
                f.write(data)
        done = subprocess.run([cli] + argv, cwd=folder, capture_output=True, timeout=120)
        written = {}
        for root, _, names in os.walk(folder):
            for name in names:
                path = os.path.join(root, name)
                relative = os.path.relpath(path, folder)
                with open(path, 'rb') as f:
                    data = f.read()
                if files.get(relative) != data:
                    written[relative] = data
        return {'status': done.returncode, 'stdout': done.stdout.decode(), 'stderr': done.stderr.decode(),
                'files': written}


RUN_SCRIPT = """
const [argv, encoded, done] = arguments;
const decode = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const encode = (bytes) => {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  return btoa(text);
};
const files = {};
for (const [name, text] of Object.entries(encoded)) files[name] = decode(text);
window.kestrane.ready.then(() => window.kestrane.run(argv, files)).then((result) => {
  const written = {};
  for (const [name, bytes] of Object.entries(result.files)) written[name] = encode(bytes);
  done({status: result.status, stdout: result.stdout, stderr: result.stderr, files: written});
}, (error) => done({error: String(error) + (error.errno === undefined ? '' : ' (errno ' + error.errno + ')')}));
"""


def run_page(driver, argv, files):
    encoded = {name: base64.b64encode(data).decode() for name, data in files.items()}
    result = driver.execute_async_script(RUN_SCRIPT, argv, encoded)
    if 'error' in result:
        raise AssertionError('kestrane.run failed: ' + result['error'])
    result['files'] = {name: base64.b64decode(text) for name, text in result['files'].items()}
    return result


def comparable(text, payload_path):
    text = text.replace(payload_path, '<payload>').replace('/kestrane/int.dll', '<payload>')
    return re.sub(r'(is a damaged \w+ picture:).*', r'\1 <reason>', text)


# ---- the cases -----------------------------------------------------------------------

def make_cases(args, cli, payload_path):
    with open(args.rom, 'rb') as f:
        rom = f.read()
    with open(payload_path, 'rb') as f:
        payload = f.read()
    pictures = {}
    for name in ('title.png', 'title.jpg', 'title.gif', 'transparent.gif', 'offset.gif', 'huge.png', 'huge.jpg', 'huge.gif', 'interlaced.png'):
        with open(os.path.join(args.pictures, name), 'rb') as f:
            pictures[name] = f.read()
    installed = run_native(cli, ['install', 'game.bin', '-o', 'installed.bin'], {'game.bin': rom})
    assert installed['status'] == 0, installed
    installed = installed['files']['installed.bin']
    palette = run_native(cli, ['palette', 'export', 'installed.bin', 'title.kstpal'], {'installed.bin': installed})
    assert palette['status'] == 0, palette
    kstpal = palette['files']['title.kstpal']

    game = {'game.bin': rom}
    title = dict(game, **{'title.png': pictures['title.png']})
    newer = run_native(cli, ['install', 'game.bin', '-o', 'newer.bin', '--payload', 'int2.dll'],
                       {'game.bin': rom, 'int2.dll': newer_payload(payload)})
    assert newer['status'] == 0, newer
    hues = {'newer.bin': newer['files']['newer.bin'], 'hues.png': hues_png()}
    more = ['--picture', 'hues.png', '--auto-palette', '--shadow', '--row-palettes']
    drawn = {'drawn.png': drawn_png()}
    cases = [
        ('info', ['info', 'game.bin'], game),
        ('info, intro installed', ['info', 'installed.bin'], {'installed.bin': installed}),
        ('plain install', ['install', 'game.bin', '-o', 'out.bin'], game),
        ('install in place', ['install', 'game.bin'], game),
        ('install, payload given', ['install', 'game.bin', '-o', 'out.bin', '--payload', 'int.dll'],
         dict(game, **{'int.dll': payload})),
        ('BMP picture', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.bmp'],
         dict(game, **{'title.bmp': bmp_file()})),
        ('PNG with transparency', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'alpha.png', '--auto-palette'],
         dict(game, **{'alpha.png': transparent_png()})),
        ('PNG with transparency, fixed colours', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'alpha.png'],
         dict(game, **{'alpha.png': transparent_png()})),
        ('JPEG', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.jpg', '--auto-palette', '--lines', '2'],
         dict(game, **{'title.jpg': pictures['title.jpg']})),
        ('GIF', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.gif', '--auto-palette'],
         dict(game, **{'title.gif': pictures['title.gif']})),
        ('GIF with a transparent colour', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'clear.gif',
                                           '--transparent', '5'], dict(game, **{'clear.gif': pictures['transparent.gif']})),
        ('GIF frame smaller than its screen', ['convert', 'offset.gif', '-o', 'map.bin', '--save-bmp', 'seen.bmp'],
         {'offset.gif': pictures['offset.gif']}),
        ('palette file', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.png', '--palette', 'title.kstpal',
                          '--speed', '32', '--auto-rewind'], dict(title, **{'title.kstpal': kstpal})),
        ('BPS and IPS patches', ['install', 'game.bin', '-o', 'out.bin', '--bps', 'out.bps', '--ips', 'out.ips'], game),
        ('already installed', ['install', 'installed.bin', '-o', 'out.bin'], {'installed.bin': installed}),
        ('already installed, forced', ['install', 'installed.bin', '-o', 'out.bin', '--force'],
         {'installed.bin': installed}),
        ('refused ROM image', ['install', 'int.dll', '-o', 'out.bin'], {'int.dll': payload}),
        ('damaged PNG', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'cut.png'],
         dict(game, **{'cut.png': pictures['title.png'][:1500]})),
        ('damaged JPEG', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'cut.jpg'],
         dict(game, **{'cut.jpg': pictures['title.jpg'][:40]})),
        ('PNG too large', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'huge.png'],
         dict(game, **{'huge.png': pictures['huge.png']})),
        ('JPEG too large', ['convert', 'huge.jpg', '-o', 'map.bin'], {'huge.jpg': pictures['huge.jpg']}),
        ('GIF too large', ['convert', 'huge.gif', '-o', 'map.bin'], {'huge.gif': pictures['huge.gif']}),
        ('picture of the wrong size', ['convert', 'small.png', '-o', 'map.bin'],
         {'small.png': pictures['interlaced.png']}),
        ('edit', ['edit', 'installed.bin', '-o', 'out.bin', '--picture', 'title.png', '--speed', '64', '--bps', 'e.bps'],
         {'installed.bin': installed, 'title.png': pictures['title.png']}),
        ('preview to PNG', ['preview', 'installed.bin', '-o', 'shot.png'], {'installed.bin': installed}),
        ('preview to BMP, scaled', ['preview', 'installed.bin', '-o', 'shot.bmp', '--scale', '2'],
         {'installed.bin': installed}),
        ('convert with auto palette', ['convert', 'title.png', '-o', 'map.bin', '--auto-palette', 'map.kstpal',
                                       '--save-bmp', 'seen.bmp'], {'title.png': pictures['title.png']}),
        ('convert to an indexed PNG of four lines', ['convert', 'title.png', '-o', 'map.bin', '--auto-palette',
                                                     'map.kstpal', '--lines', '4', '--save-png', 'lines.png'],
         {'title.png': pictures['title.png']}),
        ('convert to an indexed PNG, fixed colours', ['convert', 'title.png', '-o', 'map.bin', '--save-png', 'lines.png'],
         {'title.png': pictures['title.png']}),
        ('exact refuses a photo', ['convert', 'title.png', '-o', 'map.bin', '--auto-palette', 'map.kstpal', '--exact'],
         {'title.png': pictures['title.png']}),
        ('picture drawn for the console', ['convert', 'drawn.png', '-o', 'map.bin', '--auto-palette', 'map.kstpal',
                                           '--exact', '--save-png', 'lines.png'], drawn),
        ('install a picture drawn for the console', ['install', 'game.bin', '-o', 'out.bin', '--picture', 'drawn.png',
                                                     '--auto-palette'], dict(game, **drawn)),
        ('palette import', ['palette', 'import', 'installed.bin', 'title.kstpal'],
         {'installed.bin': installed, 'title.kstpal': kstpal[:32]}),
        ('wrong usage', ['install'], {}),
        ('unknown command', ['frobnicate', 'game.bin'], game),
        ('help', ['--help'], {}),
        ('same file twice', ['install', 'game.bin', '-o', 'game.bin', '--bps', 'game.bin'], game),
        ('more colours', ['edit', 'newer.bin', '-o', 'out.bin'] + more, hues),
        ('more colours, dithered', ['edit', 'newer.bin', '-o', 'out.bin', '--dither', 'floyd-steinberg'] + more, hues),
        ('more colours, info', ['info', 'newer.bin', '--json'],
         {'newer.bin': run_native(cli, ['edit', 'newer.bin'] + more, hues)['files']['newer.bin']}),
        ('more colours, convert', ['convert', 'hues.png', '-o', 'map.bin', '--auto-palette', 'map.kstpal', '--shadow',
                                   '--row-palettes', '--save-png', 'screen.png'], hues),
        ('more colours need room', ['install', 'game.bin', '-o', 'out.bin'] + more, dict(game, **hues)),
    ]
    for lines in (1, 4):
        for dither in ('none', 'floyd-steinberg', 'bayer', 'pattern'):
            cases.append(('%d line(s), %s' % (lines, dither),
                          ['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.png', '--auto-palette',
                           '--lines', str(lines), '--dither', dither, '--dither-strength', '70'], title))
        for dither in ('none', 'floyd-steinberg'):
            cases.append(('%d line(s), %s, RGB closeness' % (lines, dither),
                          ['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.png', '--auto-palette',
                           '--lines', str(lines), '--dither', dither, '--closeness', 'rgb'], title))
    return cases


def compare(name, native, page, payload_path):
    problems = []
    if native['status'] != page['status']:
        problems.append('status %s, native %s' % (page['status'], native['status']))
    for stream in ('stdout', 'stderr'):
        if comparable(native[stream], payload_path) != comparable(page[stream], payload_path):
            problems.append('%s differs:\n  page:   %r\n  native: %r' % (stream, page[stream], native[stream]))
    if sorted(native['files']) != sorted(page['files']):
        problems.append('files written %s, native %s' % (sorted(page['files']), sorted(native['files'])))
    for file_name in sorted(set(native['files']) & set(page['files'])):
        a, b = native['files'][file_name], page['files'][file_name]
        if file_name.endswith('.png'):
            a, b = png_pixels(a)[3], png_pixels(b)[3]
        if a != b:
            differ = sum(1 for x, y in zip(a, b) if x != y) + abs(len(a) - len(b))
            problems.append('%s: %d bytes differ' % (file_name, differ))
    return ['%s: %s' % (name, problem) for problem in problems]


# ---- the browser ----------------------------------------------------------------------

def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ('--headless=new', '--no-sandbox', '--disable-dev-shm-usage', '--enable-unsafe-swiftshader',
                 '--use-angle=swiftshader', '--allow-file-access-from-files', '--window-size=1280,720'):
        options.add_argument(flag)
    options.set_capability('goog:loggingPrefs', {'performance': 'ALL', 'browser': 'ALL'})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.set_script_timeout(120)
    return driver


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), handler)
    # Every path asked of the server, the core's worker's included (which the page's
    # performance log does not see).
    server.requests = []
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.requests.append(self.path)
        try:
            super().do_GET()
        except (BrokenPipeError, ConnectionResetError):
            pass  # a page left while it loaded


def policy_violations(driver):
    """The console's complaints about the Content-Security-Policy since the last look."""
    return [entry['message'][:160] for entry in driver.get_log('browser')
            if 'Content Security Policy' in entry['message'] or 'Content-Security-Policy' in entry['message']]


def requests_in_log(driver):
    urls = []
    for entry in driver.get_log('performance'):
        message = json.loads(entry['message'])['message']
        if message['method'] == 'Network.requestWillBeSent':
            urls.append(message['params']['request']['url'])
    return urls


API_SCRIPT = """
const [romText, done] = arguments;
const bytes = new Uint8Array([1, 2, 3]);
const rom = Uint8Array.from(atob(romText), (c) => c.charCodeAt(0));
const outcome = (promise) => promise.then((r) => 'resolved ' + r.status, (e) => 'rejected ' + e.name);
Promise.all([
  outcome(window.kestrane.run(['info', '../game.bin'], {'../game.bin': bytes})),
  outcome(window.kestrane.run(['info', '/game.bin'], {'/game.bin': bytes})),
  // Two commands at once: each sees its own files only.
  Promise.all([window.kestrane.run(['info', 'a.bin'], {'a.bin': rom}),
               window.kestrane.run(['info', 'a.bin'], {})]).then((r) => r.map((x) => x.status + ' ' + x.stderr)),
]).then(done, (e) => done(String(e)));
"""


def check_api_edges(driver, rom_path):
    """Names that would leave the command's folder are refused; commands started together
    run one after the other, each on its own files."""
    with open(rom_path, 'rb') as f:
        rom = base64.b64encode(f.read()).decode()
    refused_up, refused_root, together = driver.execute_async_script(API_SCRIPT, rom)
    problems = []
    for outcome in (refused_up, refused_root):
        if outcome != 'rejected TypeError':
            problems.append('a name outside the folder: %s' % outcome)
    if len(together) != 2 or together[0] != '0 ' or not together[1].startswith('1 ') or 'a.bin' not in together[1]:
        problems.append('two commands at once: %s' % together)
    return problems


# The preview's pixels as RGB, read back from the picture shown (the page's policy lets no
# script fetch its blob: addresses).
PREVIEW_SCRIPT = """
const image = document.getElementById('preview');
const canvas = document.createElement('canvas');
canvas.width = image.naturalWidth;
canvas.height = image.naturalHeight;
const context = canvas.getContext('2d');
context.drawImage(image, 0, 0);
const rgba = context.getImageData(0, 0, canvas.width, canvas.height).data;
let text = '';
for (let i = 0; i < rgba.length; i += 4) text += String.fromCharCode(rgba[i], rgba[i + 1], rgba[i + 2]);
return [canvas.width, canvas.height, btoa(text)];
"""

DROP_SCRIPT = """
const [name, text] = arguments;
const bytes = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const transfer = new DataTransfer();
transfer.items.add(new File([bytes], name));
for (const kind of ['dragenter', 'dragover', 'drop'])
  document.body.dispatchEvent(new DragEvent(kind, {bubbles: true, cancelable: true, dataTransfer: transfer}));
"""


class Form:
    """The page's form as a user drives it: real clicks, keys and file inputs; each change
    waits until the page has made the ROM image and its preview again."""

    def __init__(self, driver, downloads, timeout=60):
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import WebDriverWait
        self.driver, self.by, self.downloads = driver, By, downloads
        self.wait = WebDriverWait(driver, timeout)
        driver.execute_cdp_cmd('Page.setDownloadBehavior', {'behavior': 'allow', 'downloadPath': downloads})

    def find(self, id):
        return self.driver.find_element(self.by.ID, id)

    def click(self, id):
        """Clicks an element as a user would, with it scrolled to the middle of the screen:
        the driver only scrolls it into view, where the sticky header may lie over it."""
        element = self.find(id)
        self.driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", element)
        element.click()

    def made(self):
        return int(self.driver.execute_script('return Number(document.body.dataset.made || 0)'))

    def after(self, action):
        """Does action, then waits for the page to finish the work it started."""
        before = self.made()
        action()
        self.wait.until(lambda d: self.made() > before and d.execute_script('return document.body.dataset.busy') != 'yes')

    def text(self, id):
        return self.find(id).text

    def preview(self):
        width, height, pixels = self.driver.execute_script(PREVIEW_SCRIPT)
        return (width, height, 3, base64.b64decode(pixels))

    def words(self):
        return [cell.get_attribute('data-word') for cell in self.driver.find_elements(self.by.CSS_SELECTOR, '#cells button')]

    def download(self, id):
        """Clicks a download link and returns the file's name and bytes as saved."""
        name = self.find(id).get_attribute('download')
        path = os.path.join(self.downloads, name)
        if os.path.exists(path):
            os.remove(path)
        self.click(id)
        self.wait.until(lambda d: os.path.exists(path) and not os.path.exists(path + '.crdownload'))
        with open(path, 'rb') as f:
            return name, f.read()


# Whether the preview and the download are in full view with each step scrolled to the top.
IN_VIEW_SCRIPT = """
const seen = (id) => {
  const r = document.getElementById(id).getBoundingClientRect();
  return r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;
};
const found = {};
for (const step of ['step-rom', 'step-palette', 'step-picture', 'step-playback']) {
  document.getElementById(step).scrollIntoView();
  found[step] = seen('preview') && seen('download');
}
window.scrollTo(0, 0);
return found;
"""


def check_layout(driver):
    """At 1280x720 the preview and the download stay in view whichever step is worked; at
    360 CSS pixels wide nothing reaches past the screen's edge."""
    import time
    problems = []
    def view(width, height, mobile):
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': mobile})
        time.sleep(0.3)
    try:
        view(1280, 720, False)
        hidden = [step for step, seen in driver.execute_script(IN_VIEW_SCRIPT).items() if not seen]
        if hidden:
            problems.append('at 1280x720 the preview or the download is out of view at %s' % hidden)
        view(360, 780, True)
        width = driver.execute_script('return document.documentElement.scrollWidth')
        if width > 360:
            problems.append('at 360 pixels wide the page is %d wide' % width)
    finally:
        driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})
    return problems


def save_screens(driver, folder, language):
    """The page at 1280x720 as it opens and scrolled to its end, and at 360 CSS pixels wide
    from top to bottom, as a phone would show it."""
    import time
    def view(width, height, mobile):
        driver.execute_cdp_cmd('Emulation.setDeviceMetricsOverride',
                               {'width': width, 'height': height, 'deviceScaleFactor': 1, 'mobile': mobile})
        time.sleep(0.3)
    view(1280, 720, False)
    driver.execute_script('window.scrollTo(0, 0)')
    driver.save_screenshot(os.path.join(folder, 'form-%s-1280.png' % language))
    driver.execute_script('window.scrollTo(0, document.documentElement.scrollHeight)')
    time.sleep(0.3)
    driver.save_screenshot(os.path.join(folder, 'form-%s-1280-end.png' % language))
    driver.execute_script('window.scrollTo(0, 0)')
    view(360, 780, True)
    view(360, driver.execute_script('return document.documentElement.scrollHeight'), True)
    driver.save_screenshot(os.path.join(folder, 'form-%s-360.png' % language))
    driver.execute_cdp_cmd('Emulation.clearDeviceMetricsOverride', {})


def palette_file(words):
    return b''.join(struct.pack('>H', int(word, 16)) for word in words)


def check_form(driver, cli, rom_path, pictures, shots):
    """A ROM image opened through the file input, a picture chosen, a palette cell chosen by
    keyboard, the language switched half-way (state kept, texts changed), a damaged picture's
    error in Russian, then the ROM image and a BPS patch downloaded: each the same as
    kestrane-cli makes from the same choices, the preview the same as its preview."""
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select
    problems = []
    with tempfile.TemporaryDirectory(prefix='kestrane-form-') as folder:
        form = Form(driver, folder)
        form.wait.until(lambda d: d.execute_script('return document.body.dataset.ready') == 'yes')
        # The picker shows each colour at the console's levels, as the preview does.
        shades = driver.execute_script(
            "return ['002', '0EC', '888'].map(function (w) { return getComputedStyle("
            "document.querySelector('#picker [data-word=\"' + w + '\"]')).backgroundColor; });")
        if shades != ['rgb(52, 0, 0)', 'rgb(206, 255, 0)', 'rgb(144, 144, 144)']:
            problems.append('the picker shows the console colours as %r' % shades)
        form.after(lambda: form.find('rom').send_keys(os.path.abspath(rom_path)))
        if 'KESTRANE TEST ROM' not in form.text('state') or 'not installed' not in form.text('facts'):
            problems.append('the opened ROM image shows as %r / %r' % (form.text('state'), form.text('facts')))
        picture = os.path.abspath(os.path.join(pictures, 'title.png'))
        form.after(lambda: form.find('picture').send_keys(picture))
        with open(rom_path, 'rb') as f:
            rom = f.read()
        with open(picture, 'rb') as f:
            title = f.read()
        inputs = {'test-rom.bin': rom, 'title.png': title}
        native = run_native(cli, ['install', 'test-rom.bin', '-o', 'out.bin', '--picture', 'title.png'], inputs)
        shown = run_native(cli, ['preview', 'out.bin', '-o', 'p.png', '--scale', '2'],
                           {'out.bin': native['files']['out.bin']})
        page_preview = form.preview()
        if page_preview != png_pixels(shown['files']['p.png']):
            problems.append('the preview differs from kestrane-cli preview')

        # Palette colour 1 (where white pixels go) by keyboard: Enter on the cell, one step
        # left, Enter.
        before = form.words()
        cell = driver.find_elements(form.by.CSS_SELECTOR, '#cells button')[0]
        cell.send_keys(Keys.ENTER)
        form.wait.until(lambda d: not form.find('picker').get_attribute('hidden'))
        form.after(lambda: driver.switch_to.active_element.send_keys(Keys.ARROW_LEFT, Keys.ENTER))
        after = form.words()
        if after[0] == before[0] or after[1:] != before[1:]:
            problems.append('the keyboard chose %s for colour 1 (it was %s)' % (after, before))
        if driver.switch_to.active_element != cell:
            problems.append('the focus did not come back to the cell')
        if form.preview() == page_preview:
            problems.append('the preview did not change with the palette')
        if shots:
            save_screens(driver, shots, 'en')

        # Russian half-way: the texts change, the choices stay.
        english_heading = form.text('step-rom').splitlines()[0]
        form.after(lambda: Select(form.find('language')).select_by_value('ru'))
        if form.text('step-rom').splitlines()[0] == english_heading or 'Образ ROM' not in form.text('step-rom'):
            problems.append('the headings stayed %r in Russian' % form.text('step-rom').splitlines()[0])
        if form.words() != after or not form.find('remove-picture').is_enabled():
            problems.append('switching the language lost the palette or the picture')

        # A damaged picture: its error in Russian, then the picture put back.
        broken = os.path.join(folder, 'broken.png')
        with open(broken, 'wb') as f:
            f.write(title[:200])
        form.after(lambda: form.find('picture').send_keys(broken))
        # Beside the picture step, once.
        error = form.text('picture-messages')
        if (not error.startswith('Ошибка:') or not any('а' <= c <= 'я' for c in error[8:])
                or form.text('messages')):
            problems.append('the damaged picture was told as %r, under the download %r' % (error, form.text('messages')))
        if driver.find_elements(form.by.ID, 'download'):
            problems.append('a download was offered for a failed install')
        form.after(lambda: form.find('picture').send_keys(picture))
        if shots:
            save_screens(driver, shots, 'ru')
        problems += check_layout(driver)

        form.after(lambda: form.click('bps'))
        name, image = form.download('download')
        patch_name, patch = form.download('download-bps')
        inputs['palette.kstpal'] = palette_file(after)
        native = run_native(cli, ['install', 'test-rom.bin', '-o', 'out.bin', '--picture', 'title.png',
                                  '--palette', 'palette.kstpal', '--bps', 'out.bps'], inputs)
        if name != 'test-rom (intro).bin' or image != native['files'].get('out.bin'):
            problems.append('the downloaded %r is not what kestrane-cli makes' % name)
        if patch_name != 'test-rom.bps' or patch != native['files'].get('out.bps'):
            problems.append('the downloaded patch %r is not what kestrane-cli makes' % patch_name)
        form.after(lambda: Select(form.find('language')).select_by_value('en'))
    return problems


def check_more_colours(driver, cli, rom_path):
    """More colours on a ROM image whose intro (2.0) shows them: the lines show four while
    it is ticked, the download and the preview are kestrane-cli's with --shadow
    --row-palettes, the intro's facts tell its colours, in English and Russian; unticked,
    the lines chosen before count again."""
    from selenium.webdriver.support.ui import Select
    problems = []
    with open(rom_path, 'rb') as f:
        rom = f.read()
    with open(os.path.join(os.path.dirname(cli), 'int.dll'), 'rb') as f:
        payload = newer_payload(f.read())
    newer = run_native(cli, ['install', 'game.bin', '-o', 'game.bin', '--payload', 'int2.dll'],
                       {'game.bin': rom, 'int2.dll': payload})['files']['game.bin']
    inputs = {'game.bin': newer, 'hues.png': hues_png()}
    with tempfile.TemporaryDirectory(prefix='kestrane-more-') as folder:
        paths = {}
        for name, data in inputs.items():
            paths[name] = os.path.join(folder, name)
            with open(paths[name], 'wb') as f:
                f.write(data)
        form = Form(driver, folder)
        form.wait.until(lambda d: d.execute_script('return document.body.dataset.ready') == 'yes')
        form.after(lambda: form.find('rom').send_keys(paths['game.bin']))
        if form.find('more-colours').is_enabled():
            problems.append('More colours is offered without Auto palette')
        form.after(lambda: form.click('auto-palette'))
        form.after(lambda: Select(form.find('lines')).select_by_visible_text('2'))
        form.after(lambda: form.click('more-colours'))
        lines = form.find('lines')
        if lines.get_attribute('value') != '4' or lines.is_enabled():
            problems.append('with More colours the lines show %r, %s' % (
                lines.get_attribute('value'), 'enabled' if lines.is_enabled() else 'disabled'))
        form.after(lambda: form.find('picture').send_keys(paths['hues.png']))
        native = run_native(cli, ['edit', 'game.bin', '-o', 'out.bin', '--picture', 'hues.png', '--auto-palette',
                                  '--shadow', '--row-palettes'], inputs)
        out = native['files'].get('out.bin')
        shown = run_native(cli, ['preview', 'out.bin', '-o', 'p.png', '--scale', '2'], {'out.bin': out})
        mode = json.loads(run_native(cli, ['info', 'out.bin', '--json'], {'out.bin': out})['stdout'])['intro']['mode']
        if not (mode['shadowedTiles'] and mode['rowPalettes'] and mode['coloursOnScreen'] > 61):
            problems.append('kestrane-cli made no picture of more colours: %r' % mode)
        _, image = form.download('download')
        if image != out:
            problems.append('the ROM image with More colours is not what kestrane-cli edit --shadow --row-palettes makes')
        if form.preview() != png_pixels(shown['files']['p.png']):
            problems.append('the preview of More colours differs from kestrane-cli preview')
        # Under the preview, what it shows; the facts are those of the ROM image as opened.
        told = 'More colours: shadowed tiles and row palettes, %d colours on screen' % mode['coloursOnScreen']
        if form.text('preview-mode') != told or 'More colours' in form.text('facts'):
            problems.append('the preview tells %r, the facts %r' % (form.text('preview-mode'), form.text('facts')))
        form.after(lambda: Select(form.find('language')).select_by_value('ru'))
        russian = 'Больше цветов: затенённые тайлы и палитры рядов, цветов на экране: %d' % mode['coloursOnScreen']
        if form.text('preview-mode') != russian or 'Больше цветов' not in form.text('auto-options'):
            problems.append('in Russian the preview tells %r, the options %r' % (
                form.text('preview-mode'), form.text('auto-options')))
        form.after(lambda: Select(form.find('language')).select_by_value('en'))
        # Unticked: two lines, as chosen before.
        form.after(lambda: form.click('more-colours'))
        if lines.get_attribute('value') != '2' or not lines.is_enabled():
            problems.append('without More colours the lines show %r' % lines.get_attribute('value'))
        _, image = form.download('download')
        two = run_native(cli, ['edit', 'game.bin', '-o', 'out.bin', '--picture', 'hues.png', '--auto-palette',
                               '--lines', '2'], inputs)['files'].get('out.bin')
        if image != two:
            problems.append('after More colours, two lines did not make what kestrane-cli --lines 2 makes')
        if form.text('preview-mode'):
            problems.append('a picture of two lines is told as %r' % form.text('preview-mode'))
        # A ROM image opened with such an intro tells its mode among its facts.
        more = os.path.join(folder, 'more.bin')
        with open(more, 'wb') as f:
            f.write(out)
        form.after(lambda: form.find('rom').send_keys(more))
        if told.replace(': ', '\n', 1) not in form.text('facts'):
            problems.append('the ROM image with such an intro tells %r' % form.text('facts'))
    return problems


def check_drop_and_edit(driver, cli, rom_path):
    """An installed ROM image dropped on the page: the intro found and shown, a new speed
    and an IPS patch asked for, and the edit offered the same as kestrane-cli edit."""
    problems = []
    with open(rom_path, 'rb') as f:
        rom = f.read()
    installed = run_native(cli, ['install', 'game.bin', '-o', 'game.bin', '--speed', '48'],
                           {'game.bin': rom})['files']['game.bin']
    with tempfile.TemporaryDirectory(prefix='kestrane-drop-') as folder:
        form = Form(driver, folder)
        form.wait.until(lambda d: d.execute_script('return document.body.dataset.ready') == 'yes')
        form.after(lambda: driver.execute_script(DROP_SCRIPT, 'game.bin', base64.b64encode(installed).decode()))
        if 'installed at 800' not in form.text('state') or '48' not in form.text('facts'):
            problems.append('the dropped ROM image shows as %r / %r' % (form.text('state'), form.text('facts')))
        from selenium.webdriver.support.ui import Select
        form.after(lambda: Select(form.find('speed')).select_by_value('64'))
        form.after(lambda: form.click('ips'))
        native = run_native(cli, ['edit', 'game.bin', '-o', 'out.bin', '--speed', '64', '--ips', 'out.ips'],
                            {'game.bin': installed})
        name, image = form.download('download')
        if name != 'game (intro).bin' or image != native['files'].get('out.bin'):
            problems.append('the edited %r is not what kestrane-cli edit makes' % name)
        if form.download('download-ips') != ('game.ips', native['files'].get('out.ips')):
            problems.append('the IPS patch of the edit is not what kestrane-cli makes')
    return problems


def header_changed(rom, changes):
    """The ROM image with bytes of its header replaced: {offset: bytes}."""
    changed = bytearray(rom)
    for at, data in changes.items():
        changed[at:at + len(data)] = data
    return bytes(changed)


def check_palette_file_and_checks(driver, cli, rom_path, pictures):
    """On the page left by the edit: a ROM image opened, a .kstpal that kestrane-cli exported
    imported (the cells and the download as install --palette makes them) and exported again
    (the bytes of palette export); then, in Russian, a ROM image the checks warn about (told
    as a warning, the download offered) and one they refuse (told as an error, no download)."""
    from selenium.webdriver.support.ui import Select
    problems = []
    with open(rom_path, 'rb') as f:
        rom = f.read()
    with open(os.path.join(pictures, 'title.png'), 'rb') as f:
        title = f.read()
    made = run_native(cli, ['install', 'game.bin', '-o', 'auto.bin', '--picture', 'title.png', '--auto-palette'],
                      {'game.bin': rom, 'title.png': title})['files']['auto.bin']
    kstpal = run_native(cli, ['palette', 'export', 'auto.bin', 'auto.kstpal'], {'auto.bin': made})['files']['auto.kstpal']
    native = run_native(cli, ['install', 'test-rom.bin', '-o', 'out.bin', '--palette', 'auto.kstpal'],
                        {'test-rom.bin': rom, 'auto.kstpal': kstpal})['files']['out.bin']
    exported = run_native(cli, ['palette', 'export', 'out.bin', 'out.kstpal'], {'out.bin': native})['files']['out.kstpal']
    # No "SEGA" at 100: a warning. Save RAM declared over where the intro goes: a refusal.
    warned = header_changed(rom, {0x100: b'ABCD'})
    refused = header_changed(rom, {0x1B0: b'RA\xf8\x20' + struct.pack('>II', 0x80001, 0xFFFFF)})
    with tempfile.TemporaryDirectory(prefix='kestrane-palette-') as folder:
        paths = {}
        for name, data in (('auto.kstpal', kstpal), ('nosega.bin', warned), ('sram.bin', refused)):
            paths[name] = os.path.join(folder, name)
            with open(paths[name], 'wb') as f:
                f.write(data)
        form = Form(driver, folder)
        form.after(lambda: form.find('rom').send_keys(os.path.abspath(rom_path)))
        form.after(lambda: form.find('palette-file').send_keys(paths['auto.kstpal']))
        if palette_file(form.words()) != kstpal[:32]:
            problems.append('the imported palette shows as %s' % form.words())
        name, image = form.download('download')
        if image != native:
            problems.append('the ROM image with the imported palette is not what install --palette makes')
        saved = os.path.join(folder, 'test-rom.kstpal')
        form.click('export-palette')
        form.wait.until(lambda d: os.path.exists(saved) and not os.path.exists(saved + '.crdownload'))
        with open(saved, 'rb') as f:
            if f.read() != exported:
                problems.append('the exported .kstpal is not what palette export gives')

        form.after(lambda: Select(form.find('language')).select_by_value('ru'))
        russian = lambda text: any('а' <= c <= 'я' for c in text.lower())
        form.after(lambda: form.find('rom').send_keys(paths['nosega.bin']))
        # Told once, beside the ROM image's facts; the install goes ahead.
        warnings = [li.text for li in driver.find_elements(form.by.CSS_SELECTOR, '#rom-messages li.warning')]
        told = driver.find_elements(form.by.CSS_SELECTOR, 'ul.messages li')
        if (len(warnings) != 1 or len(told) != 1 or not all(russian(w) for w in warnings)
                or not driver.find_elements(form.by.ID, 'download')):
            problems.append('the ROM image without "SEGA" was told as %r, %r' % (form.text('rom-messages'), form.text('messages')))
        form.after(lambda: form.find('rom').send_keys(paths['sram.bin']))
        # Told once, beside the ROM image, whose facts do not promise an install.
        errors = [li.text for li in driver.find_elements(form.by.CSS_SELECTOR, '#rom-messages li.error')]
        told = driver.find_elements(form.by.CSS_SELECTOR, 'ul.messages li')
        promised = form.text('facts').find('скачанный образ получит его') >= 0
        if (len(errors) != 1 or len(told) != 1 or not all(russian(e) for e in errors) or promised
                or driver.find_elements(form.by.ID, 'download')):
            problems.append('the refused ROM image was told as %r, %r / %r' % (
                form.text('rom-messages'), form.text('messages'), form.text('facts')))
        form.after(lambda: Select(form.find('language')).select_by_value('en'))
    return problems


DROP_FILES_SCRIPT = """
const [files] = arguments;
const transfer = new DataTransfer();
for (const [name, text] of files)
  transfer.items.add(new File([Uint8Array.from(atob(text), (c) => c.charCodeAt(0))], name));
for (const kind of ['dragenter', 'dragover', 'drop'])
  document.body.dispatchEvent(new DragEvent(kind, {bubbles: true, cancelable: true, dataTransfer: transfer}));
"""


class FaultCase:
    """A fresh page for each case, a folder for its files and downloads, the inputs it
    names and kestrane-cli to hold the page to."""

    def __init__(self, driver, url, cli, rom_path, pictures, folder):
        self.driver, self.url, self.cli, self.folder = driver, url, cli, folder
        with open(rom_path, 'rb') as f:
            self.rom = f.read()
        with open(os.path.join(pictures, 'title.png'), 'rb') as f:
            self.title = f.read()
        driver.get(url)
        self.form = Form(driver, folder, timeout=20)
        self.form.wait.until(lambda d: d.execute_script('return document.body.dataset.ready') == 'yes')

    def file(self, name, data):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        return path

    def choose(self, input_id, path):
        self.form.after(lambda: self.form.find(input_id).send_keys(path))

    def drop(self, files):
        encoded = [[name, base64.b64encode(data).decode()] for name, data in files]
        self.form.after(lambda: self.driver.execute_script(DROP_FILES_SCRIPT, encoded))

    def native(self, argv, files):
        return run_native(self.cli, argv, files)['files']

    def downloaded(self):
        if not self.driver.find_elements(self.form.by.ID, 'download'):
            return None, None
        return self.form.download('download')

    def texts(self, id):
        """An element's text as shown, '' where the page has no such element."""
        found = self.driver.find_elements(self.form.by.ID, id)
        return found[0].text if found else ''


def fault_same_file_again(case):
    """The same picture chosen again after it changed on disk: the download takes the new
    one, and so for the ROM image."""
    problems = []
    rom = case.file('game.bin', case.rom)
    picture = case.file('title.png', case.title)
    case.choose('rom', rom)
    case.choose('picture', picture)
    case.file('title.png', drawn_png())
    case.choose('picture', picture)
    _, image = case.downloaded()
    native = case.native(['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.png'],
                         {'game.bin': case.rom, 'title.png': drawn_png()})['out.bin']
    if image != native:
        problems.append('the picture chosen again after it changed is not the one downloaded')
    changed = header_changed(case.rom, {0x150: b'CHANGED ON DISK'})
    case.file('game.bin', changed)
    case.choose('rom', rom)
    if 'CHANGED ON DISK' not in case.texts('facts'):
        problems.append('the ROM image chosen again after it changed shows as %r' % case.texts('facts'))
    return problems


def fault_files_by_kind(case):
    """A dropped file is taken for what it is: a WebP refused naming what the page reads, a
    .kstpal as the palette, a PNG as the picture, whatever its name; a PNG chosen with Open
    ROM image is refused as a picture."""
    problems = []
    case.choose('rom', case.file('game.bin', case.rom))
    webp = b'RIFF\x24\x00\x00\x00WEBPVP8 ' + bytes(40)
    case.drop([('title.webp', webp)])
    if 'title.webp' not in case.texts('notices') or 'BMP, PNG, JPEG or GIF' not in case.texts('notices'):
        problems.append('the dropped WebP was told as %r' % case.texts('notices'))
    if 'KESTRANE TEST ROM' not in case.texts('state'):
        problems.append('the dropped WebP replaced the ROM image: %r' % case.texts('state'))
    palette = bytes.fromhex('0000 0EEE 000E 00E0 0E00 0EE0 0E0E 00EE 0888 0444 0008 0080 0800 0880 0808 0088')
    case.drop([('mine.kstpal', palette)])
    if palette_file(case.form.words()) != palette or 'KESTRANE TEST ROM' not in case.texts('state'):
        problems.append('the dropped .kstpal shows as %s / %r' % (case.form.words(), case.texts('state')))
    case.drop([('photo.dat', case.title)])
    if case.texts('picture-name') != 'photo.dat':
        problems.append('a PNG dropped under another name was not taken as the picture: %r' % case.texts('picture-name'))
    case.choose('rom', case.file('photo.png', case.title))
    name = case.driver.find_elements(case.form.by.ID, 'download')
    if 'photo.png' not in case.texts('rom-messages') or name:
        problems.append('a PNG opened as a ROM image was told as %r' % case.texts('rom-messages'))
    return problems


def sparse_file(case, name, size):
    path = os.path.join(case.folder, name)
    with open(path, 'wb') as f:
        f.truncate(size)
    return path


def fault_large_files(case):
    """A ROM image of 2 GiB and one of 700 MB are refused by their size at once, saying so."""
    problems = []
    for name, size in (('two.bin', 2 << 30), ('seven.bin', 700 << 20)):
        case.choose('rom', sparse_file(case, name, size))
        told = case.texts('rom-messages')
        if name not in told or str(size) not in told:
            problems.append('a ROM file of %d bytes was told as %r' % (size, told))
    return problems


def fault_newer_rom_wins(case):
    """A large file chosen and at once another ROM image: the page ends on the second."""
    import time
    big = sparse_file(case, 'big.bin', 60 << 20)
    rom = case.file('game.bin', case.rom)
    case.form.find('rom').send_keys(big)
    case.form.find('rom').send_keys(rom)
    case.form.wait.until(lambda d: 'KESTRANE TEST ROM' in case.texts('state'))
    # Long enough for the first file to be read and told, had it not been dropped.
    for _ in range(2):
        time.sleep(2)
        case.form.wait.until(lambda d: d.execute_script('return document.body.dataset.busy') != 'yes')
    if 'KESTRANE TEST ROM' not in case.texts('state') or case.texts('rom-name') != 'game.bin':
        return ['the second ROM image chosen was lost: %r / %r' % (case.texts('state'), case.texts('rom-name'))]
    return []


PAYLOAD_ATTACK = """
const [text, done] = arguments;
const picture = Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
const outcome = (argv) => window.kestrane.run(argv, {'p.bmp': picture}).then((r) => r.status + ' ' + Object.keys(r.files));
Promise.all([outcome(['convert', 'p.bmp', '--output', '/kestrane/int.dll']),
             outcome(['convert', 'p.bmp', '--output', '../x.bin']),
             window.kestrane.run(['info', '../x.bin'], {}).then((r) => r.status)]).then(done, (e) => done(String(e)));
"""


def fault_outputs_confined(case):
    """kestrane.run refuses outputs outside the call's folder: the page's payload stays
    as built, no file is left behind for later calls, and the form then makes what
    kestrane-cli makes."""
    problems = []
    into_payload, up, later = case.driver.execute_async_script(PAYLOAD_ATTACK, base64.b64encode(bmp_file()).decode())
    if into_payload.startswith('0') or up.startswith('0') or later == 0:
        problems.append('outputs outside the folder: %r, %r, then %r' % (into_payload, up, later))
    with_payload = run_page(case.driver, ['install', 'game.bin', '-o', 'out.bin', '--payload', '/kestrane/int.dll'],
                            {'game.bin': case.rom})
    native = case.native(['install', 'game.bin', '-o', 'out.bin'], {'game.bin': case.rom})['out.bin']
    if with_payload['files'].get('out.bin') != native:
        problems.append('--payload /kestrane/int.dll: %r' % with_payload['stderr'])
    case.choose('rom', case.file('game.bin', case.rom))
    _, image = case.downloaded()
    if image != native or case.texts('messages'):
        problems.append('after the outputs outside the folder the form offers %s with %r'
                        % ('nothing' if image is None else 'another ROM image', case.texts('messages')))
    return problems


def fault_names(case):
    """A picture with the ROM image's name from another folder, and a ROM image named like
    an option: each made as kestrane-cli makes it."""
    problems = []
    case.choose('rom', case.file('one/game.bin', case.rom))
    case.choose('picture', case.file('two/game.bin', case.title))
    _, image = case.downloaded()
    native = case.native(['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.png'],
                         {'game.bin': case.rom, 'title.png': case.title})['out.bin']
    if image != native:
        problems.append('a picture named as the ROM image: %r' % case.texts('messages'))
    case.form.click('remove-picture')
    for name in ('-h.bin', '--help.bin'):
        case.choose('rom', case.file(name, case.rom))
        got, image = case.downloaded()
        plain = case.native(['install', 'game.bin', '-o', 'out.bin'], {'game.bin': case.rom})['out.bin']
        if got != name.replace('.bin', ' (intro).bin') or image != plain:
            problems.append('the ROM image %s: %r / %r' % (name, case.texts('rom-messages'), got))
    return problems


def type_into(case, id, text):
    from selenium.webdriver.common.keys import Keys
    box = case.form.find(id)
    case.driver.execute_script("arguments[0].scrollIntoView({block: 'center'})", box)
    case.form.after(lambda: (box.send_keys(Keys.CONTROL, 'a'), box.send_keys(Keys.DELETE),
                             box.send_keys(text, Keys.TAB)))


def fault_number_boxes(case):
    """A number out of range is refused at its box (nothing offered while it stands); one
    within range is used as shown."""
    problems = []
    case.choose('rom', case.file('game.bin', case.rom))
    case.choose('picture', case.file('title.png', case.title))
    type_into(case, 'transparent', '17')
    if not case.texts('transparent-error') or case.driver.find_elements(case.form.by.ID, 'download'):
        problems.append('17 as the colour of white pixels: told %r, a download offered: %s' % (
            case.texts('transparent-error'), bool(case.driver.find_elements(case.form.by.ID, 'download'))))
    type_into(case, 'transparent', '16')
    _, image = case.downloaded()
    native = case.native(['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.png', '--transparent', '16'],
                         {'game.bin': case.rom, 'title.png': case.title})['out.bin']
    if image != native or case.texts('transparent-error'):
        problems.append('16 as the colour of white pixels is not what kestrane-cli makes')
    case.form.click('auto-palette')
    case.form.wait.until(lambda d: d.execute_script('return document.body.dataset.busy') != 'yes')
    type_into(case, 'strength', '101')
    if not case.texts('strength-error') or case.driver.find_elements(case.form.by.ID, 'download'):
        problems.append('101 as the dithering strength was taken')
    return problems


def fault_own_words(case):
    """What the user did, in the page's words and language: a ROM image named like its own
    patch with BPS ticked, and a number written with leading zeros, each made as
    kestrane-cli makes it with no option's name shown; a palette file cut in half a colour
    word refused beside the palette, by the name the user gave it, in Russian."""
    from selenium.webdriver.support.ui import Select
    problems = []
    case.choose('rom', case.file('game.bps', case.rom))
    case.form.after(lambda: Select(case.form.find('language')).select_by_value('ru'))
    case.form.after(lambda: case.form.click('bps'))
    got, image = case.downloaded()
    plain = case.native(['install', 'game.bin', '-o', 'out.bin'], {'game.bin': case.rom})['out.bin']
    shown = ' '.join(case.texts(id) for id in ('messages', 'rom-messages', 'picture-messages', 'notices'))
    if image != plain or '--' in shown or not case.driver.find_elements(case.form.by.ID, 'download-bps'):
        problems.append('a ROM image named game.bps with BPS ticked: %r, told %r' % (got, shown))
    case.choose('picture', case.file('title.png', case.title))
    type_into(case, 'transparent', '0016')
    _, image = case.downloaded()
    native = case.native(['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.png', '--transparent', '16'],
                         {'game.bin': case.rom, 'title.png': case.title})['out.bin']
    shown = ' '.join(case.texts(id) for id in ('messages', 'picture-messages', 'transparent-error'))
    if image != native or '--' in shown:
        problems.append('0016 as the colour of white pixels: told %r' % shown)
    case.choose('palette-file', case.file('mine.kstpal', bytes(33)))
    said = case.texts('palette-messages')
    if ('mine.kstpal' not in said or not any('а' <= c <= 'я' for c in said) or '--' in said
            or case.texts('messages') or case.driver.find_elements(case.form.by.ID, 'download')):
        problems.append('a palette file of 33 bytes: told %r beside the palette, %r under the download' % (
            said, case.texts('messages')))
    return problems


def fault_no_change_no_patch(case):
    """An installed ROM image with nothing changed and a patch ticked: the download is the
    ROM image as it was, and beside the download the page says why there is no patch."""
    problems = []
    installed = case.native(['install', 'game.bin', '-o', 'game.bin'], {'game.bin': case.rom})['game.bin']
    case.choose('rom', case.file('game.bin', installed))
    case.form.after(lambda: case.form.click('ips'))
    _, image = case.downloaded()
    said = case.texts('messages')
    if image != installed or case.driver.find_elements(case.form.by.ID, 'download-ips') or 'no patch' not in said:
        problems.append('an edit with no change and IPS ticked: told %r' % said)
    return problems


def fault_checksums(case):
    """The checksums of the ROM image opened and of its download, as ROM sites give them."""
    import hashlib
    import zlib
    problems = []
    def digests(data):
        return ['CRC32', '%08X' % zlib.crc32(data), 'MD5', hashlib.md5(data).hexdigest().upper(),
                'SHA-1', hashlib.sha1(data).hexdigest().upper()]
    def shown(id):
        return [e.text for e in case.driver.find_elements(case.form.by.CSS_SELECTOR, '#%s dt, #%s dd' % (id, id))]
    case.choose('rom', case.file('game.bin', case.rom))
    if shown('rom-hashes') != digests(case.rom):
        problems.append('the ROM image\'s checksums show as %r' % shown('rom-hashes'))
    _, image = case.downloaded()
    if shown('download-hashes') != digests(image):
        problems.append('the download\'s checksums show as %r' % shown('download-hashes'))
    # One click on a checksum selects it whole, to copy.
    codes = case.driver.find_elements(case.form.by.CSS_SELECTOR, '#rom-hashes code')
    if len(codes) == 3:
        codes[2].click()
    selected = case.driver.execute_script('return String(getSelection())')
    if selected != digests(case.rom)[5]:
        problems.append('a click on the ROM image\'s SHA-1 selects %r' % selected)
    return problems


def fault_picture_first(case):
    """A picture chosen before a ROM image: its name shown, Remove offered, and the Auto
    palette options offered once it is ticked."""
    problems = []
    case.choose('picture', case.file('title.png', case.title))
    if case.texts('picture-name') != 'title.png' or not case.form.find('remove-picture').is_enabled():
        problems.append('a picture before the ROM image shows as %r' % case.texts('picture-name'))
    case.form.after(lambda: case.form.click('auto-palette'))
    if not case.form.find('lines').is_enabled():
        problems.append('the Auto palette options stay off before a ROM image is open')
    return problems


def fault_russian(case):
    """In Russian every option speaks Russian; several files dropped at once are each taken
    for what they are."""
    from selenium.webdriver.support.ui import Select
    problems = []
    Select(case.form.find('language')).select_by_value('ru')
    russian = lambda text: any('а' <= c <= 'я' for c in text.lower())
    labels = [label.text for label in case.driver.find_elements(
        case.form.by.CSS_SELECTOR, '#depths label, label:has(#greyscale), label:has(#invert)')]
    if len(labels) != 7 or not all(russian(text) for text in labels):
        problems.append('options in English on the Russian page: %r' % labels)
    case.drop([('game.bin', case.rom), ('title.png', case.title)])
    case.form.wait.until(lambda d: d.execute_script('return document.body.dataset.busy') != 'yes')
    _, image = case.downloaded()
    native = case.native(['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.png'],
                         {'game.bin': case.rom, 'title.png': case.title})['out.bin']
    if image != native:
        problems.append('a ROM image and a picture dropped together: %r / %r' % (
            case.texts('state'), case.texts('picture-name')))
    case.drop([('a.bin', case.rom), ('b.bin', case.rom)])
    if 'b.bin' not in case.texts('notices'):
        problems.append('the second of two ROM images dropped was ignored without a word')
    return problems


def fault_browser_in_russian(case):
    """A browser in Russian opens the page in Russian."""
    case.driver.execute_cdp_cmd('Emulation.setLocaleOverride', {'locale': 'ru-RU'})
    case.driver.execute_cdp_cmd('Network.setUserAgentOverride', {
        'userAgent': case.driver.execute_script('return navigator.userAgent'), 'acceptLanguage': 'ru-RU,ru'})
    try:
        case.driver.get(case.url)
        case.form.wait.until(lambda d: d.execute_script('return document.body.dataset.ready') == 'yes')
        heading = case.texts('step-rom').splitlines()[0]
        lang = case.driver.execute_script('return navigator.language')
    finally:
        case.driver.execute_cdp_cmd('Emulation.setLocaleOverride', {})
        case.driver.execute_cdp_cmd('Network.setUserAgentOverride', {
            'userAgent': case.driver.execute_script('return navigator.userAgent'), 'acceptLanguage': 'en-US,en'})
    if 'Образ ROM' not in heading:
        return ['a browser in %s opens the page with %r' % (lang, heading)]
    return []


def new_user(case):
    """What the page is for in one line; Auto palette suggested for a photo, not for a
    picture drawn for the console, and said to replace step 2's colours; the options
    explained, the speed in seconds too."""
    problems = []
    if 'intro' not in case.texts('about'):
        problems.append('no line says what the page makes: %r' % case.texts('about'))
    case.choose('rom', case.file('game.bin', case.rom))
    case.choose('picture', case.file('title.png', case.title))
    case.form.wait.until(lambda d: 'Auto palette' in case.texts('picture-messages'))
    case.choose('picture', case.file('drawn.png', drawn_png()))
    import time
    time.sleep(0.5)
    if case.texts('picture-messages'):
        problems.append('a picture drawn for the console is told %r' % case.texts('picture-messages'))
    case.form.after(lambda: case.form.click('auto-palette'))
    if not case.texts('auto-replaces'):
        problems.append('nothing says Auto palette replaces the colours of step 2')
    titles = case.driver.execute_script(
        "return ['transparent', 'invert', 'closeness', 'speed'].map((id) => document.getElementById(id).closest('[title]')"
        " ? document.getElementById(id).closest('[title]').title : '')")
    if not all(titles) or not case.driver.find_element('id', 'depths').get_attribute('title'):
        problems.append('options without a word on what they do: %r' % titles)
    if '1.75 s' not in case.texts('speed'):
        problems.append('the speed in seconds: %r' % case.texts('speed')[:40])
    return problems


def fault_hosted_from_disk(driver, web):
    """site/index.html opened from disk: its words, and what to open instead."""
    driver.get('file://' + os.path.abspath(os.path.join(web, 'site', 'index.html')))
    import time
    time.sleep(1)
    heading = driver.find_element('id', 'step-rom').text.splitlines()
    told = driver.execute_script("var e = document.getElementById('notices'); return e ? e.textContent : ''")
    if not heading or '1.' not in heading[0] or 'kestrane.html' not in told:
        return ['site/index.html from disk shows %r and %r' % (heading[:1], driver.find_element('id', 'state').text)]
    return []


FAULTS = [('the same file chosen again', fault_same_file_again),
          ('files taken for what they are', fault_files_by_kind),
          ('ROM files too large', fault_large_files),
          ('the newer ROM image wins', fault_newer_rom_wins),
          ('outputs outside the folder', fault_outputs_confined),
          ('names from two folders, names as options', fault_names),
          ('number boxes out of range', fault_number_boxes),
          ('the page\'s own words, not options', fault_own_words),
          ('no change, no patch, and why', fault_no_change_no_patch),
          ('checksums of the ROM and the download', fault_checksums),
          ('a picture before the ROM image', fault_picture_first),
          ('Russian options, several files dropped', fault_russian),
          ('a browser in Russian', fault_browser_in_russian),
          ('what a new user needs told', new_user)]


def check_faults(driver, url, cli, rom_path, pictures, web):
    """The form's answers to what users met: each case on a fresh page."""
    from selenium.common.exceptions import TimeoutException, WebDriverException
    failures = []
    for name, fault in FAULTS:
        with tempfile.TemporaryDirectory(prefix='kestrane-fault-') as folder:
            try:
                found = fault(FaultCase(driver, url, cli, rom_path, pictures, folder))
            except (TimeoutException, WebDriverException) as e:
                found = ['the page did not answer: %s' % str(e).splitlines()[0][:120]]
        print('%-40s %s' % (name, 'ok' if not found else 'FAILS'))
        failures += ['%s: %s' % (name, problem) for problem in found]
    found = fault_hosted_from_disk(driver, web)
    print('%-40s %s' % ('site/index.html from disk', 'ok' if not found else 'FAILS'))
    return failures + found


def check_single_form(driver, cli, rom_path, pictures):
    """The single file's form, its core in a worker from a blob: address and its pictures
    decoded beside: a ROM image and a picture make what kestrane-cli makes."""
    picture = os.path.abspath(os.path.join(pictures, 'title.png'))
    with tempfile.TemporaryDirectory(prefix='kestrane-single-') as folder:
        form = Form(driver, folder)
        form.wait.until(lambda d: d.execute_script('return document.body.dataset.ready') == 'yes')
        form.after(lambda: form.find('rom').send_keys(os.path.abspath(rom_path)))
        form.after(lambda: form.find('picture').send_keys(picture))
        _, image = form.download('download')
    with open(rom_path, 'rb') as f, open(picture, 'rb') as g:
        native = run_native(cli, ['install', 'game.bin', '-o', 'out.bin', '--picture', 'title.png'],
                            {'game.bin': f.read(), 'title.png': g.read()})['files']['out.bin']
    return [] if image == native else ['the form of kestrane.html made another ROM image than kestrane-cli']


def check_by_hand(name, check):
    from selenium.common.exceptions import TimeoutException
    try:
        found = check()
    except TimeoutException:
        found = ['%s: the page did not answer within a minute' % name]
    print('%-40s %s' % (name, 'ok' if not found else 'FAILS'))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--web', default='build/web')
    parser.add_argument('--native', default='build/default')
    parser.add_argument('--pictures', default='tests/fixtures/pictures')
    parser.add_argument('--screenshots', help='save screenshots of the form into this folder')
    parser.add_argument('--faults-only', action='store_true', help='run only the cases of what users met')
    args = parser.parse_args()
    cli = os.path.abspath(os.path.join(args.native, 'bin', 'kestrane-cli'))
    payload_path = os.path.abspath(os.path.join(args.native, 'bin', 'int.dll'))
    args.rom = os.path.join(args.native, 'tests', 'fixtures', 'rom', 'files', 'test-rom.bin')

    failures = []
    server = serve(os.path.join(args.web, 'site'))
    driver = start_browser()
    try:
        url = 'http://127.0.0.1:%d/index.html' % server.server_address[1]
        driver.get(url)
        if args.faults_only:
            failures += check_faults(driver, url, cli, args.rom, args.pictures, args.web)
            return report(failures)
        driver.execute_async_script('window.kestrane.ready.then(arguments[0], (e) => arguments[0](String(e)))')
        loaded = requests_in_log(driver)
        served = len(server.requests)

        cases = make_cases(args, cli, payload_path)
        for name, argv, files in cases:
            native = run_native(cli, argv, files)
            page = run_page(driver, argv, files)
            found = compare(name, native, page, payload_path)
            print('%-40s %s' % (name, 'ok' if not found else 'DIFFERS'))
            failures += found

        found = check_api_edges(driver, args.rom)
        print('%-40s %s' % ('kestrane.run: names, two at once', 'ok' if not found else 'FAILS'))
        failures += found

        failures += check_by_hand('the form: palette, languages, download',
                                  lambda: check_form(driver, cli, args.rom, args.pictures, args.screenshots))
        if '/index.wasm' not in server.requests[:served]:
            failures.append('the hosted page did not load index.wasm: %s' % server.requests[:served])
        # The page's own blob: addresses (preview, downloads) are no request to anywhere.
        later = [u[:80] for u in requests_in_log(driver) if not u.startswith('blob:')] + server.requests[served:]
        if later:
            failures.append('requests after load: %s' % later)
        print('%-40s %s' % ('no request after load', 'ok' if not later else 'REQUESTS'))
        violations = policy_violations(driver)
        failures += ['the hosted page broke its policy: %s' % v for v in violations]
        print('%-40s %s' % ('hosted page within its policy', 'ok' if not violations else 'VIOLATES'))

        # A fresh page, for a ROM image dropped on it with no choice made before.
        driver.get(url)
        failures += check_by_hand('the form: drop an installed ROM, edit',
                                  lambda: check_drop_and_edit(driver, cli, args.rom))
        failures += check_by_hand('the form: .kstpal in and out, ROM checks',
                                  lambda: check_palette_file_and_checks(driver, cli, args.rom, args.pictures))
        driver.get(url)
        failures += check_by_hand('the form: More colours',
                                  lambda: check_more_colours(driver, cli, args.rom))
        failures += ['the form broke its policy: %s' % v for v in policy_violations(driver)]
        failures += check_faults(driver, url, cli, args.rom, args.pictures, args.web)
        failures += ['the form broke its policy: %s' % v for v in policy_violations(driver)]

        # The single file, from disk: chromium fetches nothing beside it there.
        requests_in_log(driver)
        driver.get('file://' + os.path.abspath(os.path.join(args.web, 'kestrane.html')))
        with open(args.rom, 'rb') as f:
            rom = f.read()
        single = run_page(driver, ['install', 'game.bin', '-o', 'out.bin'], {'game.bin': rom})
        native = run_native(cli, ['install', 'game.bin', '-o', 'out.bin'], {'game.bin': rom})
        found = compare('kestrane.html from file://', native, single, payload_path)
        # The wasm inside it is read from a data: address: nothing from any network.
        requested = [u[:80] for u in requests_in_log(driver) if not u.startswith(('file://', 'data:', 'blob:'))]
        if requested:
            found.append('kestrane.html from file:// requested %s' % requested)
        found += check_single_form(driver, cli, args.rom, args.pictures)
        found += ['kestrane.html broke its policy: %s' % v for v in policy_violations(driver)]
        print('%-40s %s' % ('kestrane.html from file://', 'ok' if not found else 'FAILS'))
        failures += found
    finally:
        driver.quit()
        server.shutdown()
    return report(failures)


def report(failures):
    for failure in failures:
        print('FAIL ' + failure, file=sys.stderr)
    print('%d failure(s)' % len(failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
