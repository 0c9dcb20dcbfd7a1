// The page's side of the game (linked before emscripten's own code, in its scope).
//  - ?args=... carries the game's command line (?args=--scene%20gameplay_canon).
//  - The data directory is /persist/rookmarch, an in-memory copy of the page's IndexedDB: read
//    before main starts, written back right after each save (Module.rookmarchFlushStorage, called
//    by the engine). A storage the browser refuses is said on the page once; the game plays on.
//  - A loading bar while the data downloads; sound starts on the first touch, click or key.
//  - window.rookmarch: what the tests read (first frame time, exit code, storage state).
var rookmarchPage = (function () {
  var stats = { startedAt: performance.now(), firstFrameMs: -1, exitCode: null, storage: 'pending', flushes: 0 };
  window.rookmarch = stats;

  var query = new URLSearchParams(window.location.search);
  var args = (query.get('args') || '').trim();
  Module['arguments'] = args ? args.split(/\s+/) : [];
  Module['canvas'] = document.getElementById('canvas');

  var noticeShown = false;
  function notice(text) {
    console.warn('rookmarch: ' + text);
    if (noticeShown) return;
    noticeShown = true;
    var el = document.getElementById('notice');
    if (!el) return;
    el.textContent = text;
    el.style.display = 'block';
    setTimeout(function () { el.style.display = 'none'; }, 8000);
  }
  function storageRefused(err) {
    stats.storage = 'refused';
    notice('This browser keeps no progress here (' + (err && (err.message || err.name || err.errno) || 'storage refused') +
           '); the game plays on, but what you win now is lost when the page closes.');
  }

  // Writes the data directory back to IndexedDB; one write at a time, the last change always goes.
  var syncing = false, again = false;
  stats.flushing = function () { return syncing || again; };
  Module['rookmarchFlushStorage'] = function () {
    if (stats.storage === 'refused') return;
    if (syncing) { again = true; return; }
    syncing = true;
    FS.syncfs(false, function (err) {
      syncing = false;
      if (err) { storageRefused(err); return; }
      stats.flushes++;
      if (again) { again = false; Module['rookmarchFlushStorage'](); }
    });
  };

  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    FS.mkdir('/persist');
    ENV['XDG_DATA_HOME'] = '/persist';
    var ok = true;
    try {
      if (!window.indexedDB) throw new Error('no IndexedDB');
      FS.mount(IDBFS, {}, '/persist');
    } catch (e) {
      ok = false;
      storageRefused(e);
    }
    if (!ok) return;
    addRunDependency('rookmarch-storage');
    FS.syncfs(true, function (err) {
      if (err) storageRefused(err); else stats.storage = 'ok';
      removeRunDependency('rookmarch-storage');
    });
  });

  // The loading bar follows emscripten's status lines: "Downloading data... (12/345)".
  Module['setStatus'] = function (text) {
    var fill = document.getElementById('loading-fill');
    var label = document.getElementById('loading-text');
    var m = text && text.match(/\((\d+(\.\d+)?)\/(\d+)\)/);
    if (m && fill) fill.style.width = (100 * parseFloat(m[1]) / parseInt(m[3], 10)).toFixed(1) + '%';
    if (label && text) label.textContent = m ? 'Loading' : text;
  };
  // What the game tells the page (engine/core/PageEvents.h).
  stats.moments = [];
  Module['rookmarchEvent'] = function (kind, detail) {
    if (kind === 'first-frame') {
      stats.firstFrameMs = performance.now();
      var el = document.getElementById('loading');
      if (el) el.style.display = 'none';
      console.log('rookmarch: first frame ' + Math.round(stats.firstFrameMs) + ' ms after the page started');
    } else if (kind === 'moment') {
      stats.moments.push(detail);
    } else if (kind === 'exit') {
      stats.exitCode = parseInt(detail, 10);
      console.log('rookmarch: the game ended with exit code ' + detail);
    }
  };
  Module['print'] = function (text) { console.log(text); };
  Module['printErr'] = function (text) { console.error(text); };

  // Browsers start sound only after a gesture: resume OpenAL's audio contexts on the first one.
  function resumeAudio() {
    var found = false;
    if (typeof AL !== 'undefined' && AL.contexts) {
      for (var id in AL.contexts) {
        var c = AL.contexts[id];
        if (!c || !c.audioCtx) continue;
        found = true;
        if (c.audioCtx.state === 'suspended') c.audioCtx.resume();
      }
    }
    if (!found) return;  // no sound started yet: the next gesture tries again
    ['touchstart', 'mousedown', 'keydown'].forEach(function (t) { document.removeEventListener(t, resumeAudio, true); });
  }
  ['touchstart', 'mousedown', 'keydown'].forEach(function (t) { document.addEventListener(t, resumeAudio, true); });
  return stats;
})();
