#!/usr/bin/python3
"""Turns the Russian translation file into C++ for a build without Qt (the page): a table of
its keys and texts, sorted by key, behind RussianText (Translation.h).

    make-russian-table.py kestrane_ru.ts OUTPUT.cpp
"""
import sys
import xml.etree.ElementTree as ElementTree


def cpp_string(text):
    # Every byte outside printable ASCII as an octal escape, so that the source says exactly
    # the UTF-8 bytes whatever the compiler's input encoding.
    out = []
    for byte in text.encode('utf-8'):
        char = chr(byte)
        if char in '"\\' or byte < 0x20 or byte >= 0x7F:
            out.append('\\%03o' % byte)
        else:
            out.append(char)
    return '"' + ''.join(out) + '"'


def main():
    source, output = sys.argv[1], sys.argv[2]
    texts = {}
    for message in ElementTree.parse(source).getroot().iter('message'):
        key = message.findtext('source')
        translation = message.find('translation')
        # A text marked obsolete or left empty falls back to English, as with the .qm.
        if key is None or translation is None or translation.get('type') in ('obsolete', 'vanished'):
            continue
        if translation.text:
            texts[key] = translation.text
    rows = '\n'.join('    {%s, %s},' % (cpp_string(key), cpp_string(texts[key])) for key in sorted(texts))
    code = '''// Made by make-russian-table.py from kestrane_ru.ts at build time; do not edit.
#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "i18n/Translation.h"

namespace kestrane::i18n {

namespace {

constexpr std::pair<std::string_view, std::string_view> Russian[] = {
%s
};

}  // namespace

std::string RussianText(std::string_view key) {
    const auto* found = std::lower_bound(std::begin(Russian), std::end(Russian), key,
                                         [](const auto& row, std::string_view k) { return row.first < k; });
    return found != std::end(Russian) && found->first == key ? std::string(found->second) : std::string();
}

}  // namespace kestrane::i18n
''' % rows
    with open(output, 'w', encoding='ascii') as f:
        f.write(code)


if __name__ == '__main__':
    main()
