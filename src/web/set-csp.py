#!/usr/bin/python3
"""Puts the page's Content-Security-Policy into a linked page, in place of KESTRANE-CSP: no
source but the page's own, its inline scripts and styles allowed by their SHA-256 hashes
(emcc writes the single file's script, so the hashes are known only after linking).

    set-csp.py PAGE.html hosted|single
"""
import base64
import hashlib
import re
import sys


def hashes(kind, html):
    found = re.findall(r'<%s(?![^>]*\bsrc=)[^>]*>(.*?)</%s>' % (kind, kind), html, re.S)
    return ' '.join("'sha256-%s'" % base64.b64encode(hashlib.sha256(text.encode()).digest()).decode()
                    for text in found)


def main():
    path, form = sys.argv[1], sys.argv[2]
    with open(path, encoding='utf-8') as f:
        html = f.read()
    if 'KESTRANE-CSP' not in html:
        sys.exit('set-csp.py: no KESTRANE-CSP in ' + path)
    # Hosted, the page fetches its own index.wasm; the single file holds everything, and
    # emcc's loader fetches the wasm from its own data: address, which leaves nothing.
    own = "'self'" if form == 'hosted' else 'data:'
    policy = ("default-src 'none'; script-src %s 'wasm-unsafe-eval' %s; style-src %s; connect-src %s; "
              "img-src blob: data:" % ("'self'" if form == 'hosted' else '', hashes('script', html),
                                      hashes('style', html), own))
    html = html.replace('KESTRANE-CSP', re.sub(' +', ' ', policy))
    with open(path, 'w', encoding='utf-8') as f:
        f.write(html)


if __name__ == '__main__':
    main()
