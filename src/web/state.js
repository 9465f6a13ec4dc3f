// The page's state: what the user chose and what the core made of it, and the form's own
// rules (the ranges of its number boxes, what a file is taken for). No DOM, no core.
var KestranePage = window.KestranePage = window.KestranePage || {};
KestranePage.state = (function () {
  'use strict';
  var state = {
    // paletteFile: a .kstpal imported (paletteName its name); palette: the 16 cells as chosen.
    language: 'en', rom: null, opened: null, info: null, checks: [], picture: null, paletteFile: null,
    paletteName: null, palette: null,
    autoPalette: false, lines: 1, moreColours: false, dither: 'none', strength: 100, closeness: 'perceptual', transparent: 1,
    greyscale: false, invert: false, depths: [], speed: null, rewind: null, bps: false, ips: false,
    // moreColours: shadowed tiles and row palettes, on four lines whatever lines says.
    // messages: the last call's, each with the step it belongs beside (rom, palette, picture
    // or save). invalid: the number boxes whose text is out of range, by id, with the text shown.
    invalid: {}, result: null, messages: [], pictureMessages: [], notices: [], pictureFits: null,
    // starting: the core not yet ready; busy: work under way for longer than a moment.
    chosenCell: -1, starting: true, busy: false,
    // Each change of a choice counts here: work begun for an older count is dropped.
    version: 0
  };

  // The number boxes: their range, as the command line takes them.
  var RANGES = {transparent: [1, 16], strength: [0, 100]};

  // A box's text as a whole number within its range, or null.
  function wholeIn(text, range) {
    if (!/^\s*\d+\s*$/.test(String(text))) return null;
    var value = Number(text);
    return value >= range[0] && value <= range[1] ? value : null;
  }

  // The first bytes of a file tell a picture the page reads; "SEGA" at 0x100 a ROM image.
  var HEAD = 0x104;
  function pictureKind(head) {
    var starts = function (bytes) { return bytes.every(function (b, i) { return head[i] === b; }); };
    if (starts([0x42, 0x4D])) return 'bmp';
    if (starts([0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A])) return 'png';
    if (starts([0xFF, 0xD8, 0xFF])) return 'jpeg';
    if (starts([0x47, 0x49, 0x46, 0x38])) return 'gif';
    return null;
  }

  // What a file is taken for: 'rom', 'picture', 'palette' or null (not one the page reads).
  function kindOf(name, size, head, limits) {
    var sega = head.length >= HEAD && head[0x100] === 0x53 && head[0x101] === 0x45 && head[0x102] === 0x47 &&
               head[0x103] === 0x41;
    if (sega) return 'rom';
    if (pictureKind(head)) return 'picture';
    if (/\.kstpal$/i.test(name) && size <= limits.palette) return 'palette';
    if (/\.(bin|gen|md|smd)$/i.test(name)) return 'rom';
    return null;
  }

  function changed() { state.version += 1; }

  return {state: state, RANGES: RANGES, wholeIn: wholeIn, kindOf: kindOf, pictureKind: pictureKind, HEAD: HEAD,
          changed: changed};
})();
