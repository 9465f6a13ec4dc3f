#!/usr/bin/python3
"""Joins the page's parts into one HTML file: the markup (page.html) with its style and its
scripts inline, the page's data (the texts of both languages, the console's colours, the
size limits, as the core gives them), for the single file the core itself, and the
Content-Security-Policy, which allows the inline scripts and styles by their SHA-256 hashes.

    assemble-page.py --form hosted|single --data page-data.json [--core kestrane-core.js]
                     --out PAGE.html page.html page.css SCRIPT.js...

Hosted, the core's worker loads index.js beside the page (which fetches index.wasm); the
single file holds the core's script (its wasm inside as a data: address) in an element that
does not run. Either starts the worker from a blob: address.
"""
import argparse
import base64
import hashlib
import json
import re


def digest(text):
    return "'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--form', choices=('hosted', 'single'), required=True)
    parser.add_argument('--data', required=True)
    parser.add_argument('--core')
    parser.add_argument('--out', required=True)
    parser.add_argument('markup')
    parser.add_argument('style')
    parser.add_argument('scripts', nargs='+')
    args = parser.parse_args()
    read = lambda path: open(path, encoding='utf-8').read()
    html, style = read(args.markup), read(args.style)
    scripts = [read(path) for path in args.scripts]
    data = json.dumps(json.load(open(args.data, encoding='utf-8')), ensure_ascii=False, separators=(',', ':'))
    # Neither may end its element early.
    data = data.replace('<', '\\u003c')
    blocks = ['<script type="application/json" id="kestrane-page-data">%s</script>' % data]
    if args.form == 'single':
        core = read(args.core)
        if re.search(r'</script', core, re.I):
            raise SystemExit('assemble-page.py: the core\'s script holds "</script"')
        blocks.append('<script type="text/plain" id="kestrane-core">%s</script>' % core)
    for script in scripts:
        if re.search(r'</script', script, re.I):
            raise SystemExit('assemble-page.py: a script holds "</script"')
        blocks.append('<script>\n%s</script>' % script)
    for marker in ('/* KESTRANE-STYLE */', '<!-- KESTRANE-SCRIPTS -->', 'KESTRANE-CSP'):
        if marker not in html:
            raise SystemExit('assemble-page.py: no %s in %s' % (marker, args.markup))
    html = html.replace('/* KESTRANE-STYLE */\n', style).replace('<!-- KESTRANE-SCRIPTS -->', '\n'.join(blocks))
    styles = re.findall(r'<style>(.*?)</style>', html, re.S)
    # The core's worker comes from a blob: address and keeps this policy: hosted, it loads
    # index.js and index.wasm from the page's own site; the single file's, its wasm from data:.
    own = "'self'" if args.form == 'hosted' else 'data:'
    worker = 'blob:'
    # Hosted, the worker loads index.js from the site: scripts from the page's own site too.
    policy = ("default-src 'none'; script-src %s 'wasm-unsafe-eval' %s; style-src %s; connect-src %s; "
              "worker-src %s; img-src blob: data:" % ("'self'" if args.form == 'hosted' else '',
                                                     ' '.join(digest('\n' + s) for s in scripts),
                                                     ' '.join(digest(s) for s in styles), own, worker))
    policy = re.sub(' +', ' ', policy)
    html = html.replace('KESTRANE-CSP', policy)
    with open(args.out, 'w', encoding='utf-8') as f:
        f.write(html)


if __name__ == '__main__':
    main()
