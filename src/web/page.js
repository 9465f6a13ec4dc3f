// The page: what the user does, turned into the state's changes and the bridge's calls, and
// drawn by the view. The core works in its worker meanwhile; a newer choice supersedes the
// work in flight (a call cannot be stopped: its result is dropped, the latest choices made).
(function () {
  'use strict';
  var model = KestranePage.state, state = model.state;
  var bridge = KestranePage.bridge, view = KestranePage.view;
  var limits = bridge.data.limits;
  var pending = 0;
  var running = false;
  var made = 0;
  var opening = 0;
  var busyTimer = null;

  // data-busy says at once that work is under way; the words and the bar show only for
  // work longer than a moment, so that quick changes do not flicker.
  function busy(delta) {
    pending += delta;
    document.body.dataset.busy = pending > 0 ? 'yes' : 'no';
    if (pending > 0 && !busyTimer && !state.busy) {
      busyTimer = setTimeout(function () {
        busyTimer = null;
        if (pending > 0) {
          state.busy = true;
          view.render();
        }
      }, 120);
    } else if (pending === 0) {
      clearTimeout(busyTimer);
      busyTimer = null;
      state.busy = false;
    }
  }

  function finished() {
    view.render();
    document.body.dataset.made = String(++made);
  }

  function coreError(e) { return {kind: 'error', text: String(e && e.message || e)}; }

  // Makes the ROM image with the intro from the choices, then its preview.
  function update() {
    model.changed();
    // A number out of range makes nothing (the view offers no download meanwhile: it would
    // not be what the box shows); the last preview stays in view.
    if (!state.rom || Object.keys(state.invalid).length) {
      finished();
      return;
    }
    if (running) {
      view.render();
      return;
    }
    running = true;
    busy(1);
    work();
  }

  function work() {
    var version = state.version;
    var stale = function () { return state.version !== version; };
    bridge.make(state, stale).then(function (out) {
      if (stale()) return work();
      state.result = out.image ? out : null;
      state.messages = out.messages;
      done();
    }, function (e) {
      if (stale()) return work();
      state.result = null;
      state.messages = [coreError(e)];
      done();
    });
    function done() {
      running = false;
      busy(-1);
      finished();
    }
  }

  function tooLarge(file, limit) {
    return {kind: 'error', name: 'WebTooLarge', args: [file.name, String(file.size), String(limit)]};
  }

  function safeName(name) { return name.replace(/[\/\\]/g, '_'); }

  function head(file) {
    return file.slice(0, model.HEAD).arrayBuffer().then(function (b) { return new Uint8Array(b); });
  }

  function bytesOf(file) {
    return file.arrayBuffer().then(function (b) { return new Uint8Array(b); });
  }

  // A ROM image chosen or dropped: refused by its size before it is read, and by its first
  // bytes when it is a picture; the last one chosen wins, whichever is read first.
  function openRom(file) {
    var mine = ++opening;
    var current = function () { return mine === opening; };
    busy(1);
    var refuse = function (messages) {
      state.rom = null;
      state.info = null;
      state.result = null;
      state.messages = [];
      state.checks = [].concat(messages);
      finished();
    };
    var settle = function () { busy(-1); };
    state.opened = {name: safeName(file.name)};
    view.render();
    if (file.size > limits.rom) {
      refuse(tooLarge(file, limits.rom));
      settle();
      return Promise.resolve();
    }
    return head(file).then(function (first) {
      if (!current()) return;
      var kind = model.kindOf(file.name, file.size, first, limits);
      if (kind === 'picture' || kind === 'palette') {
        refuse({kind: 'error', name: kind === 'picture' ? 'WebPictureNotRom' : 'WebPaletteNotRom',
                args: [safeName(file.name)]});
        return;
      }
      return bytesOf(file).then(function (bytes) {
        if (!current()) return;
        var rom = {name: safeName(file.name), bytes: bytes};
        return bridge.describe(rom, state.language).then(function (found) {
          if (!current()) return;
          if (found.errors) return refuse(found.errors);
          state.rom = rom;
          state.info = found.info;
          state.checks = found.checks;
          state.paletteFile = null;
          state.paletteName = null;
          state.palette = null;
          state.speed = null;
          state.rewind = null;
          state.result = null;
          update();
        });
      });
    }).catch(function (e) {
      if (current()) refuse(coreError(e));
    }).then(settle);
  }

  var picking = 0;
  function choosePicture(file) {
    var mine = ++picking;
    if (file.size > limits.picture) {
      state.pictureMessages = [tooLarge(file, limits.picture)];
      finished();
      return Promise.resolve();
    }
    busy(1);
    return bytesOf(file).then(function (bytes) {
      if (mine !== picking) return;
      var picture = {name: safeName(file.name), bytes: bytes};
      state.picture = picture;
      state.pictureMessages = [];
      state.pictureFits = null;
      update();
      // Whether Auto palette would do better, told beside the picture.
      bridge.pictureFits(picture, state.language).then(function (fits) {
        if (state.picture !== picture) return;
        state.pictureFits = fits;
        view.render();
      }, function () {});
    }).catch(function (e) {
      state.pictureMessages = [coreError(e)];
      finished();
    }).then(function () { busy(-1); });
  }

  function choosePalette(file) {
    if (file.size > limits.palette) {
      state.messages = [Object.assign(tooLarge(file, limits.palette), {step: 'palette'})];
      state.result = null;
      finished();
      return Promise.resolve();
    }
    busy(1);
    return bytesOf(file).then(function (bytes) {
      state.paletteFile = bytes;
      state.paletteName = safeName(file.name);
      // The file's colours show until a cell is chosen again.
      state.palette = null;
      update();
    }).then(function () { busy(-1); });
  }

  var handlers = {
    language: function (language) {
      state.language = language;
      view.render();
      if (state.rom) {
        var rom = state.rom;
        busy(1);
        bridge.describe(rom, language).then(function (found) {
          if (state.rom === rom && !found.errors) state.checks = found.checks;
          update();
        }, function () { update(); }).then(function () { busy(-1); });
      }
    },
    file: function (id, file) {
      state.notices = [];
      if (id === 'rom') openRom(file);
      else if (id === 'picture') choosePicture(file);
      else choosePalette(file);
    },
    // Each dropped file taken for what it is; one of each kind, the rest refused by name.
    drop: function (files) {
      state.notices = [];
      Promise.all(files.map(function (file) {
        return head(file).then(function (first) { return model.kindOf(file.name, file.size, first, limits); },
                               function () { return null; });
      })).then(function (kinds) {
        var taken = {};
        files.forEach(function (file, i) {
          var kind = kinds[i];
          if (!kind) state.notices.push({kind: 'error', name: 'WebDropRefused', args: [safeName(file.name)]});
          else if (taken[kind]) state.notices.push({kind: 'error', name: 'WebDropOneEach', args: [safeName(file.name)]});
          else taken[kind] = file;
        });
        view.render();
        // The ROM image first: opening it starts its palette afresh.
        var opened = taken.rom ? openRom(taken.rom) : Promise.resolve();
        return opened.then(function () {
          if (taken.palette) choosePalette(taken.palette);
          if (taken.picture) choosePicture(taken.picture);
          if (!taken.rom && !taken.palette && !taken.picture) finished();
        });
      });
    },
    removePicture: function () {
      state.picture = null;
      state.pictureMessages = [];
      state.pictureFits = null;
      update();
    },
    exportPalette: function () {
      bridge.exportPalette(state).then(function (r) {
        if (r.bytes) view.download(r.name, r.bytes);
        else {
          state.messages = r.messages;
          view.render();
        }
      });
    },
    setting: function (id, value) {
      var set = {
        'auto-palette': function () { state.autoPalette = value; },
        lines: function () { state.lines = Number(value); },
        'more-colours': function () { state.moreColours = value; },
        dither: function () { state.dither = value; },
        closeness: function () { state.closeness = value; },
        greyscale: function () { state.greyscale = value; },
        invert: function () { state.invert = value; },
        speed: function () { state.speed = Number(value); },
        rewind: function () { state.rewind = value; },
        bps: function () { state.bps = value; },
        ips: function () { state.ips = value; },
        depths: function () { state.depths = value; }
      };
      set[id]();
      update();
    },
    // A number box: its value used as shown, or refused there.
    number: function (id, text) {
      var value = model.wholeIn(text, model.RANGES[id]);
      if (value === null) {
        state.invalid[id] = text;
      } else {
        delete state.invalid[id];
        state[id] = value;
      }
      update();
    },
    // A chosen colour: palette line 0 as shown, with the cell's new colour, goes in after
    // any palette file (the rest of the palette area stays as the file or the intro has it).
    colour: function (cell, word, words) {
      state.palette = words.slice();
      state.palette[cell] = word;
      update();
    }
  };

  // The browser's language when it is Russian, else English.
  var browser = (navigator.languages && navigator.languages[0]) || navigator.language || '';
  state.language = /^ru\b/i.test(browser) ? 'ru' : 'en';
  view.build(handlers);
  view.render();
  bridge.ready.then(function () {
    state.starting = false;
    view.render();
    document.body.dataset.ready = 'yes';
  }, function (e) {
    state.starting = false;
    state.notices = [e.fromDisk ? {kind: 'error', name: 'WebFromDisk'}
                                : {kind: 'error', name: 'WebCannotStart', args: [e.message]}];
    view.render();
    document.body.dataset.ready = 'failed';
  });
})();
