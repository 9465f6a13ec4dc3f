// The view: the form's elements drawn from the state, in the page's language. It reads the
// state and changes only the DOM; what the user does goes to the handlers page.js gives.
var KestranePage = window.KestranePage = window.KestranePage || {};
KestranePage.view = (function () {
  'use strict';
  var model = KestranePage.state, state = model.state;
  var data = KestranePage.bridge.data;
  // The modes of --dither in the order offered, each with the name of its caption.
  var DITHER_MODES = [['none', 'WebDitherNone'], ['floyd-steinberg', 'WebDitherFloydSteinberg'],
                      ['bayer', 'WebDitherBayer'], ['pattern', 'WebDitherPattern']];
  var DEPTHS = ['32', '24', '16', '15', '8'];
  // A clear pixel on the preview's black until there is one: a picture without an address
  // shows as a broken one.
  var NO_PREVIEW = 'data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7';
  var $ = function (id) { return document.getElementById(id); };
  var urls = [];

  // A text of the page in its language, %1, %2... filled in.
  function t(name) {
    var text = data.texts[state.language][name] || name;
    for (var i = 1; i < arguments.length; ++i) text = text.split('%' + i).join(String(arguments[i]));
    return text;
  }

  function element(tag, className, text) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  // The colour the console shows for a colour word, as the core gives it.
  function cssColour(word) {
    return data.consoleColours[((word >> 9) & 7) << 6 | ((word >> 5) & 7) << 3 | ((word >> 1) & 7)] || 'black';
  }

  function wordText(word) { return ('00' + word.toString(16).toUpperCase()).slice(-3); }

  // The intro's fade-in at 60 Hz: seven steps of 16 - speed / 16 frames (256 stores 0).
  function fadeSeconds(speed) {
    var frames = 7 * (16 - (speed & 0xFF) / 16);
    return new Intl.NumberFormat(state.language, {minimumFractionDigits: 2, maximumFractionDigits: 2})
        .format(frames / 60);
  }

  function showMessages(list, messages) {
    list.textContent = '';
    messages.forEach(function (m) {
      var text = m.text !== undefined ? m.text : t.apply(null, [m.name].concat(m.args || []));
      // Advice is no fault: it comes without a word in front.
      var lead = m.kind === 'advice' ? '' : t(m.kind === 'warning' ? 'WebWarning' : 'WebError') + ' ';
      list.appendChild(element('li', m.kind, lead + text));
    });
  }

  function fact(list, name, value) {
    list.appendChild(element('dt', '', t(name)));
    list.appendChild(element('dd', '', value));
  }

  // A file's checksums as ROM sites give them, each in a box that selects it whole.
  function hashes(list, digests) {
    list.textContent = '';
    if (!digests) return;
    [['CRC32', digests.crc32], ['MD5', digests.md5], ['SHA-1', digests.sha1]].forEach(function (pair) {
      list.appendChild(element('dt', '', pair[0]));
      var dd = element('dd');
      dd.appendChild(element('code', 'hash', pair[1]));
      list.appendChild(dd);
    });
  }

  // The last call's messages that belong beside this step (those without one: beside the
  // download).
  function messagesOf(step) {
    return state.messages.filter(function (m) { return (m.step || 'save') === step; });
  }

  // A picture of more colours: its techniques and the colours on its screen.
  function moreColoursText(mode) {
    var kind = mode.shadowedTiles && mode.rowPalettes ? 'WebMoreColoursBoth' : mode.shadowedTiles ? 'WebMoreColoursShadow'
             : mode.rowPalettes ? 'WebMoreColoursRows' : 'WebMoreColoursFixed';
    return t('WebMoreColoursOnScreen', t(kind), String(mode.coloursOnScreen));
  }

  function onOff(value) { return value === null || value === undefined ? t('WebUnknown') : t(value ? 'WebOn' : 'WebOff'); }

  function render() {
    document.documentElement.lang = state.language;
    $('language').value = state.language;
    document.querySelectorAll('[data-text]').forEach(function (e) { e.textContent = t(e.dataset.text); });
    document.querySelectorAll('[data-title]').forEach(function (e) { e.title = t(e.dataset.title); });
    showMessages($('notices'), state.notices);
    var info = state.info, intro = info && info.intro;
    $('state').textContent = state.starting ? t('WebLoading') : !info ? t('WebNoRom') :
        state.rom.name + ' · ' + info.title.trim() + ' · ' + (intro ? t('WebStateAt', intro.address) : t('WebStateNone'));
    $('busy-text').textContent = state.busy ? t('WebWorking') : '';
    $('progress').hidden = !state.busy;
    $('rom-name').textContent = state.opened ? state.opened.name : t('WebNoFile');
    $('picture-name').textContent = state.picture ? state.picture.name : t('WebNoFile');
    var facts = $('facts');
    facts.textContent = '';
    if (info) {
      fact(facts, 'WebFactTitle', info.title);
      fact(facts, 'WebFactSize', t('WebBytes', String(info.size)));
      fact(facts, 'WebFactIntro', intro ? t('WebIntroAt', intro.address) :
                                  t(info.refused ? 'WebIntroRefused' : 'WebIntroNone'));
      if (intro) {
        fact(facts, 'WebFactPalette', intro.palette.join(' '));
        fact(facts, 'WebFactLines', String(intro.lines));
        if (intro.moreColours) fact(facts, 'WebFactMoreColours', moreColoursText(intro.moreColours));
        fact(facts, 'WebFactSpeed', intro.speed === null ? t('WebUnknown') : String(intro.speed));
        fact(facts, 'WebFactRewind', onOff(intro.autoRewind));
      }
    }
    hashes($('rom-hashes'), info && info.hashes);
    showMessages($('rom-messages'), state.checks.concat(messagesOf('rom')));
    renderPalette();
    renderPicture();
    renderPlayback();
    renderResult();
  }

  function currentPalette() {
    var intro = state.result ? state.result.info : state.info && state.info.intro;
    return intro ? intro.palette.map(function (text) { return parseInt(text, 16); }) : null;
  }

  function renderPalette() {
    var palette = currentPalette();
    var cells = $('cells');
    cells.setAttribute('aria-label', t('WebStepPalette'));
    Array.prototype.forEach.call(cells.children, function (cell, i) {
      var word = palette ? palette[i] : 0;
      cell.style.backgroundColor = cssColour(word);
      cell.disabled = !palette || (state.picture && state.autoPalette);
      cell.setAttribute('aria-label', t('WebCell', String(i + 1)) + ': ' + wordText(word));
      cell.title = wordText(word);
      cell.dataset.word = wordText(word);
      cell.setAttribute('aria-pressed', String(state.chosenCell === i));
    });
    $('auto-replaces').hidden = !(state.picture && state.autoPalette);
    $('export-palette').disabled = !state.result || Object.keys(state.invalid).length > 0;
    showMessages($('palette-messages'), messagesOf('palette'));
  }

  function renderPicture() {
    $('remove-picture').disabled = !state.picture;
    $('auto-palette').checked = state.autoPalette;
    ['lines', 'more-colours', 'dither', 'strength', 'closeness'].forEach(function (id) {
      $(id).disabled = !state.autoPalette;
    });
    // More colours implies four lines: the lines show them meanwhile, the choice kept aside.
    $('more-colours').checked = state.moreColours;
    $('lines').value = String(state.moreColours ? 4 : state.lines);
    if (state.moreColours) $('lines').disabled = true;
    ['transparent', 'invert'].forEach(function (id) { $(id).disabled = state.autoPalette; });
    $('depths').querySelectorAll('input').forEach(function (box) { box.disabled = state.autoPalette; });
    $('auto-options').classList.toggle('off', !state.autoPalette);
    $('fixed-options').classList.toggle('off', state.autoPalette);
    $('depths').querySelectorAll('[data-depth]').forEach(function (label) {
      label.lastChild.textContent = ' ' + t('WebDepth' + label.dataset.depth);
    });
    Object.keys(model.RANGES).forEach(function (id) {
      var range = model.RANGES[id], wrong = id in state.invalid;
      $(id).setAttribute('aria-invalid', String(wrong));
      $(id + '-error').textContent = wrong ? t('WebOutOfRange', range[0], range[1]) : '';
    });
    var advice = state.pictureMessages.concat(messagesOf('picture'));
    if (state.picture && !state.autoPalette && state.pictureFits === false) {
      advice.push({kind: 'advice', name: 'WebTryAutoPalette'});
    }
    showMessages($('picture-messages'), advice);
  }

  function renderPlayback() {
    var intro = state.result ? state.result.info : state.info && state.info.intro;
    Array.prototype.forEach.call($('speed').options, function (option) {
      option.textContent = t('WebSpeedSeconds', option.value, fadeSeconds(Number(option.value)));
    });
    if (intro && intro.speed !== null && state.speed === null) $('speed').value = String(intro.speed);
    if (intro && intro.autoRewind !== null && state.rewind === null) $('rewind').checked = intro.autoRewind;
  }

  function renderResult() {
    urls.forEach(function (url) { URL.revokeObjectURL(url); });
    urls = [];
    var downloads = $('downloads'), patches = $('patch-downloads');
    downloads.textContent = '';
    patches.textContent = '';
    var result = state.result;
    var preview = $('preview');
    showMessages($('messages'), messagesOf('save'));
    hashes($('download-hashes'), result && !Object.keys(state.invalid).length ? result.hashes : null);
    preview.alt = result && result.preview ? t('PreviewTitle') : '';
    // A picture of more colours: what the preview shows beyond four fixed lines.
    var mode = result && result.info && result.info.moreColours;
    $('preview-mode').textContent = mode ? t('WebFactMoreColours') + ': ' + moreColoursText(mode) : '';
    $('preview-mode').hidden = !mode;
    // Before a ROM image is open, what this side is for; after a failure, the errors alone.
    $('no-download').textContent = state.opened ? '' : t('WebNothingYet');
    $('no-download').hidden = !!state.opened;
    if (!result) {
      preview.src = NO_PREVIEW;
      return;
    }
    if (result.preview) {
      var src = URL.createObjectURL(new Blob([result.preview], {type: 'image/png'}));
      urls.push(src);
      preview.src = src;
    }
    var link = function (name, bytes, id, into) {
      var url = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
      urls.push(url);
      var a = element('a', '', t('WebDownload', name));
      a.href = url;
      a.download = name;
      a.id = id;
      into.appendChild(a);
    };
    if (Object.keys(state.invalid).length) return;
    link(result.name, result.image, 'download', downloads);
    Object.keys(result.patches).forEach(function (name) {
      link(name, result.patches[name], 'download-' + name.slice(name.lastIndexOf('.') + 1), patches);
    });
  }

  // The 512 console colours, blue by blue; arrow keys move, Enter or Space chooses.
  function buildPicker(choose) {
    var picker = $('picker');
    for (var i = 0; i < 512; ++i) {
      var word = ((i >> 6) << 9) | (((i >> 3) & 7) << 5) | ((i & 7) << 1);
      var b = element('button');
      b.type = 'button';
      b.setAttribute('role', 'option');
      b.tabIndex = -1;
      b.dataset.word = wordText(word);
      b.title = wordText(word);
      b.setAttribute('aria-label', wordText(word));
      b.style.backgroundColor = cssColour(word);
      picker.appendChild(b);
    }
    picker.addEventListener('click', function (e) {
      if (e.target.dataset.word) choose(parseInt(e.target.dataset.word, 16));
    });
    picker.addEventListener('keydown', function (e) {
      var index = Array.prototype.indexOf.call(picker.children, document.activeElement);
      var columns = getComputedStyle(picker).gridTemplateColumns.split(' ').length;
      var moves = {ArrowLeft: -1, ArrowRight: 1, ArrowUp: -columns, ArrowDown: columns, Home: -index, End: 511 - index};
      if (e.key in moves) {
        e.preventDefault();
        focusColour(Math.min(511, Math.max(0, index + moves[e.key])));
      } else if (e.key === 'Enter' || e.key === ' ') {
        e.preventDefault();
        choose(parseInt(picker.children[index].dataset.word, 16));
      } else if (e.key === 'Escape') {
        closePicker();
      }
    });
  }

  function focusColour(index) {
    var picker = $('picker');
    Array.prototype.forEach.call(picker.children, function (b, i) {
      b.tabIndex = i === index ? 0 : -1;
      b.setAttribute('aria-selected', String(i === index));
    });
    picker.children[index].focus();
  }

  function openPicker(cell) {
    state.chosenCell = cell;
    renderPalette();
    var word = currentPalette()[cell];
    var index = ((word >> 9) & 7) * 64 + ((word >> 5) & 7) * 8 + ((word >> 1) & 7);
    $('picker').hidden = false;
    $('picker').setAttribute('aria-label', t('WebCell', String(cell + 1)));
    focusColour(index);
  }

  function closePicker() {
    var cell = state.chosenCell;
    $('picker').hidden = true;
    state.chosenCell = -1;
    renderPalette();
    if (cell >= 0) $('cells').children[cell].focus();
  }

  function download(name, bytes) {
    var a = element('a');
    a.href = URL.createObjectURL(new Blob([bytes], {type: 'application/octet-stream'}));
    a.download = name;
    document.body.appendChild(a);
    a.click();
    setTimeout(function () { URL.revokeObjectURL(a.href); a.remove(); }, 0);
  }

  // The form's controls, each wired to its handler (handlers: page.js).
  function build(on) {
    for (var i = 0; i < 16; ++i) {
      var cell = element('button');
      cell.type = 'button';
      cell.dataset.index = String(i);
      $('cells').appendChild(cell);
    }
    $('cells').addEventListener('click', function (e) {
      if (e.target.dataset.index) openPicker(Number(e.target.dataset.index));
    });
    buildPicker(function (word) {
      var cell = state.chosenCell;
      closePicker();
      on.colour(cell, word, currentPalette());
    });
    DITHER_MODES.forEach(function (mode) {
      var option = element('option');
      option.value = mode[0];
      option.dataset.text = mode[1];
      $('dither').appendChild(option);
    });
    for (var s = 0; s <= 256; s += 16) {
      var option = element('option', '', String(s));
      option.value = String(s);
      $('speed').appendChild(option);
    }
    DEPTHS.forEach(function (d) {
      var label = element('label');
      label.dataset.depth = d;
      var box = element('input');
      box.type = 'checkbox';
      box.value = d;
      label.appendChild(box);
      label.appendChild(document.createTextNode(''));
      $('depths').appendChild(label);
    });

    $('language').addEventListener('change', function () { on.language($('language').value); });
    // Each file input forgets its file once read: the same file chosen again, changed on
    // disk meanwhile, is read again.
    ['rom', 'picture', 'palette-file'].forEach(function (id) {
      $(id).addEventListener('change', function () {
        var file = $(id).files[0];
        $(id).value = '';
        if (file) on.file(id, file);
      });
    });
    $('remove-picture').addEventListener('click', function () { on.removePicture(); });
    $('export-palette').addEventListener('click', function () { on.exportPalette(); });
    ['auto-palette', 'lines', 'more-colours', 'dither', 'closeness', 'greyscale', 'invert', 'speed', 'rewind', 'bps', 'ips']
        .forEach(function (id) {
          $(id).addEventListener('change', function () {
            on.setting(id, $(id).type === 'checkbox' ? $(id).checked : $(id).value);
          });
        });
    Object.keys(model.RANGES).forEach(function (id) {
      $(id).addEventListener('change', function () { on.number(id, $(id).value); });
    });
    $('depths').addEventListener('change', function () {
      on.setting('depths', Array.prototype.filter.call($('depths').querySelectorAll('input'), function (b) {
        return b.checked;
      }).map(function (b) { return b.value; }));
    });

    // Files dropped anywhere on the page.
    document.addEventListener('dragover', function (e) { e.preventDefault(); document.body.classList.add('dragging'); });
    document.addEventListener('dragleave', function () { document.body.classList.remove('dragging'); });
    document.addEventListener('drop', function (e) {
      e.preventDefault();
      document.body.classList.remove('dragging');
      var files = e.dataTransfer ? Array.prototype.slice.call(e.dataTransfer.files) : [];
      if (files.length) on.drop(files);
    });

    // The steps' right column stays in view just under the header, however high it wraps.
    var header = document.querySelector('header');
    var measure = function () {
      document.documentElement.style.setProperty('--header', header.getBoundingClientRect().height + 'px');
    };
    if (window.ResizeObserver) new ResizeObserver(measure).observe(header);
    measure();
  }

  return {build: build, render: render, download: download, t: t};
})();
