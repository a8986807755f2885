// The page around the game: the URL's query as the program's options, the canvas filling the window,
// the save folder in IndexedDB, the pack's download progress, and clear messages when something fails.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const statusLine = document.getElementById('status');
  const messageBox = document.getElementById('message');

  function showMessage(text) {
    messageBox.textContent = text;
    messageBox.hidden = false;
    console.error('bingo: ' + text);
  }

  // The device identifier the save key is made from: the URL's, else the one this browser keeps.
  function deviceId() {
    if (params.has('device-id')) return params.get('device-id');
    try {
      let id = localStorage.getItem('bingo-device-id');
      if (!id) {
        const bytes = new Uint8Array(8);
        crypto.getRandomValues(bytes);
        id = Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
        localStorage.setItem('bingo-device-id', id);
      }
      return id;
    } catch (e) {
      return '';
    }
  }

  const args = ['--config-url', location.origin];
  for (const name of ['seed', 'autoplay', 'speed', 'size', 'quit-after']) {
    if (params.has(name)) args.push('--' + name, params.get(name));
  }
  if (params.has('verbose')) args.push('--verbose');
  // The desktop's screenshot tour, from a fresh save that is never kept (see tourControl below).
  const touring = params.has('screenshot-tour');
  if (touring) args.push('--screenshot-tour', '/tour');
  args.push('--device-id', deviceId());

  // --size fixes the canvas's pixels; otherwise it fills the window (the game letterboxes itself).
  const fixedSize = /^(\d+)x(\d+)$/.exec(params.get('size') || '');
  function fitCanvas() {
    if (fixedSize) {
      const w = Number(fixedSize[1]), h = Number(fixedSize[2]);
      canvas.width = w;
      canvas.height = h;
      const scale = Math.min(1, innerWidth / w, innerHeight / h);
      canvas.style.width = w * scale + 'px';
      canvas.style.height = h * scale + 'px';
      return;
    }
    const ratio = window.devicePixelRatio || 1;
    canvas.width = Math.round(innerWidth * ratio);
    canvas.height = Math.round(innerHeight * ratio);
    canvas.style.width = innerWidth + 'px';
    canvas.style.height = innerHeight + 'px';
  }
  fitCanvas();
  addEventListener('resize', fitCanvas);

  // The save folder: IDBFS on /save, read from IndexedDB before the game starts and written back after
  // every durable flush of the store and when the page is hidden. When it cannot be read, nothing is
  // ever written back, so a save the browser still holds is never replaced by an empty one.
  //
  // Writing back does not use FS.syncfs: that first lists the database's keys in a transaction of its
  // own, so a write asked for while the page goes away never reaches the database, and it compares
  // modification times, so a file changed twice in one millisecond looks unchanged the second time.
  // Instead each write reads the folder at once and puts what changed in one transaction, opened in the
  // same turn as the call; transactions on one store commit in the order they were made, so the last one
  // leaves the folder as it was last. The records are IDBFS's own, so the next start reads them back.
  let storageUsable = false;
  let saveDatabase = null;
  let stored = new Map();  // path -> the bytes the database holds (null for a folder)
  let refusalShown = false;
  let writesInFlight = 0;

  function saveFolderEntries() {
    const entries = new Map();
    const pending = ['/save'];
    while (pending.length) {
      const folder = pending.pop();
      for (const name of FS.readdir(folder)) {
        if (name === '.' || name === '..') continue;
        const path = folder + '/' + name;
        const stat = FS.stat(path);
        if (FS.isDir(stat.mode)) {
          pending.push(path);
          entries.set(path, { timestamp: stat.mtime, mode: stat.mode });
        } else if (FS.isFile(stat.mode)) {
          entries.set(path, { timestamp: stat.mtime, mode: stat.mode, contents: FS.readFile(path) });
        }
      }
    }
    return entries;
  }

  function sameBytes(a, b) {
    if (a === b) return true;
    if (!a || !b || a.length !== b.length) return false;
    for (let i = 0; i < a.length; ++i) {
      if (a[i] !== b[i]) return false;
    }
    return true;
  }

  function storageRefused(error) {
    console.error('bingo: writing the save to IndexedDB failed: ' + ((error && (error.message || error.name)) || error));
    if (refusalShown) return;
    refusalShown = true;
    showMessage('The browser refused to store the save (' + ((error && (error.message || error.name)) || error) +
                '): progress from now on may not be kept.');
  }

  function persist() {
    if (!storageUsable || !saveDatabase) return;
    let entries;
    try {
      entries = saveFolderEntries();
    } catch (error) {
      storageRefused(error);
      return;
    }
    const changed = [];
    for (const [path, entry] of entries) {
      const before = stored.get(path);
      if (before === undefined || !sameBytes(before, entry.contents || null)) changed.push(path);
    }
    const removed = [];
    for (const path of stored.keys()) {
      if (!entries.has(path)) removed.push(path);
    }
    if (!changed.length && !removed.length) return;
    const before = stored;
    let transaction;
    try {
      transaction = saveDatabase.transaction(['FILE_DATA'], 'readwrite');
      const store = transaction.objectStore('FILE_DATA');
      for (const path of changed.sort()) store.put(entries.get(path), path);
      for (const path of removed.sort().reverse()) store.delete(path);
    } catch (error) {
      if (transaction) {
        try { transaction.abort(); } catch (e) { /* already over */ }
      }
      storageRefused(error);
      return;
    }
    // What this transaction writes counts as stored from now on, so the next write puts only what
    // changes after it; if it fails, the next write puts everything again.
    stored = new Map();
    for (const [path, entry] of entries) stored.set(path, entry.contents || null);
    const failed = function (event) {
      if (event) event.preventDefault();
      const known = new Set([...before.keys(), ...stored.keys()]);
      stored = new Map();
      for (const path of known) stored.set(path, undefined);
      storageRefused(transaction.error || (event && event.target && event.target.error) || 'aborted');
    };
    ++writesInFlight;
    transaction.oncomplete = function () {
      --writesInFlight;
      Module.bingoPersisted = (Module.bingoPersisted || 0) + 1;
    };
    transaction.onabort = function (event) {
      --writesInFlight;
      failed(event);
    };
    // The page may be going away: ask for the commit now rather than when this turn ends.
    if (typeof transaction.commit === 'function') transaction.commit();
  }

  function mountSaveFolder() {
    FS.mkdir('/save');
    if (touring) return;  // the tour plays a new player in memory, over no one's save
    let indexedDbThere = false;
    try {
      indexedDbThere = typeof indexedDB !== 'undefined' && indexedDB !== null;
    } catch (e) {
      indexedDbThere = false;
    }
    if (!indexedDbThere) {
      showMessage('This browser keeps no saves for this page (private mode or storage switched off): ' +
                  'the game runs, but progress will not be kept.');
      return;
    }
    addRunDependency('bingo-save');
    withSaveLock(function () {
      FS.mount(IDBFS, {}, '/save');
      readSaveFolder();
    });
  }

  // One page at a time keeps the save: two tabs would each write their own progress over the other's.
  // A second tab waits (and says why) until the first one is closed, then starts with its save.
  function withSaveLock(then) {
    const holdForThePagesLife = function () { return new Promise(function () {}); };
    try {
      if (!navigator.locks) throw new Error('no Web Locks');
      navigator.locks.request('bingo-save', { ifAvailable: true }, function (lock) {
        if (lock) {
          then();
          return holdForThePagesLife();
        }
        showMessage('The game is open in another tab of this browser: it starts here once that tab is closed.');
        navigator.locks.request('bingo-save', function () {
          messageBox.hidden = true;
          then();
          return holdForThePagesLife();
        });
        return undefined;
      });
    } catch (e) {
      then();  // a browser without Web Locks keeps the old way: the last tab to write wins
    }
  }

  function readSaveFolder() {
    FS.syncfs(true, function (error) {
      if (error) {
        showMessage('The browser refused the saved game (' + (error.message || error) + '): the game ' +
                    'runs, but progress will not be kept (and the save the browser holds is left alone).');
      } else {
        saveDatabase = IDBFS.dbs['/save'] || null;
        storageUsable = saveDatabase !== null;
        if (storageUsable) {
          try {
            for (const [path, entry] of saveFolderEntries()) stored.set(path, entry.contents || null);
          } catch (e) {
            stored = new Map();
          }
        }
      }
      removeRunDependency('bingo-save');
    });
  }

  // The tour sets the configuration server's replies as the desktop tour sets its embedded server's:
  // POST /bingo-control/COMMAND (bingo-config-server --control 1). The game polls the state: 0 while
  // the command travels, 1 done, -1 refused.
  function tourControl(command, done) {
    Module.bingoTourControlState = 0;
    fetch('/bingo-control/' + command, { method: 'POST' })
      .then((reply) => { Module.bingoTourControlState = reply.ok ? 1 : -1; })
      .catch(() => { Module.bingoTourControlState = -1; })
      .finally(() => { if (done) done(Module.bingoTourControlState); });
  }
  // Before the game starts: its first check meets held, failing replies (the tour's first stops).
  function prepareTour() {
    if (!touring) return;
    addRunDependency('bingo-tour');
    tourControl('hold-failing', function (state) {
      if (state !== 1) {
        failLoading('The screenshot tour needs the page served by bingo-config-server --control 1.');
        return;
      }
      removeRunDependency('bingo-tour');
    });
  }
  // Each stop's picture, kept as a PNG data URL by its name for whoever drives the page.
  const pictureCanvas = document.createElement('canvas');
  function tourPicture(name, pointer, width, height) {
    pictureCanvas.width = width;
    pictureCanvas.height = height;
    const context = pictureCanvas.getContext('2d');
    const image = context.createImageData(width, height);
    image.data.set(Module.HEAPU8.subarray(pointer, pointer + width * height * 4));
    context.putImageData(image, 0, 0);
    Module.bingoTourPictures[name] = pictureCanvas.toDataURL('image/png');
  }

  // A picture of the pack that is missing or cannot be decoded (the download was damaged): the game
  // draws a stand-in and goes on; the player learns why and what to do.
  const damaged = [];
  function packDamaged(path, what) {
    damaged.push({ path, what });
    const more = damaged.length > 1 ? ' and ' + (damaged.length - 1) + ' more' : '';
    showMessage('Some of the game\'s files arrived damaged (' + damaged[0].path + ': ' + damaged[0].what + more +
                '): the game shows stand-ins for them. Reload the page to download them again; ' +
                'your saved game is kept.');
  }

  let failed = false;
  function failLoading(what) {
    if (failed) return;
    failed = true;
    statusLine.hidden = true;
    showMessage(what + ' Reload the page to try again; your saved game is kept.');
  }
  addEventListener('error', function (event) {
    const text = String((event && (event.message || event.error)) || '');
    if (/data file|bingo\.data|\.wasm|fetch|Loading/i.test(text))
      failLoading('The game could not be downloaded (' + text + ').');
  });

  window.Module = {
    canvas: canvas,
    arguments: args,
    preRun: [mountSaveFolder, prepareTour],
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    setStatus: function (text) {
      // "Downloading data... (loaded/total)" from the pack's loader: shown as a share.
      const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
      if (m) statusLine.textContent = 'Loading ' + Math.floor(100 * Number(m[1]) / Number(m[2])) + '%';
      else if (text) statusLine.textContent = text;
    },
    monitorRunDependencies: function () {},
    onAbort: function (what) { failLoading('The game stopped (' + what + ').'); },
    persistFiles: persist,
    // No write to IndexedDB under way or asked for (tests wait for it before reading the database).
    bingoStorageIdle: function () { return writesInFlight === 0; },
    bingoPackDamaged: packDamaged,
    bingoTourControl: tourControl,
    bingoTourPicture: tourPicture,
    bingoTourPictures: {},
    // The web benchmark: the tour holds at this stop and notes, for each frame the game drew there, the
    // milliseconds the game's frame took and when it ended (milliseconds on the page's clock).
    bingoBenchStop: params.get('bench-hold') || undefined,
    bingoBenchFrameMillis: [],
    bingoBenchFrameEnds: [],
    bingoBenchFrame: function (millis, endedAt) {
      Module.bingoBenchFrameMillis.push(millis);
      Module.bingoBenchFrameEnds.push(endedAt);
    },
    bingoStarted: function () {
      statusLine.hidden = true;
      canvas.focus();
      Module.bingoRunning = true;
    },
    bingoEnded: function (status) {
      console.log('bingo: exit status ' + status);
      Module.bingoExitStatus = status;
    },
    bingoFailed: function (text) { failLoading(text); },
  };

  addEventListener('pagehide', function () {
    if (Module.bingoRunning && Module._bingo_page_hidden) Module._bingo_page_hidden();
  });
})();
