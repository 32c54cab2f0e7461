// The page's side of the game: the profile in the browser's persistent storage (IndexedDB,
// mounted at /profile before the game starts and copied back after each write), failures
// shown on screen, and the service worker that lets the game start offline.
'use strict';

(function () {
  const report = document.getElementById('report');
  const loading = document.getElementById('loading');
  function show(text) {
    report.textContent = text;
    report.style.display = 'block';
  }

  // What the copies to the persistent storage did so far (the browser test reads it too).
  const storage = { saves: 0, failures: 0, saving: false };
  let again = false;
  // Copies the profile to the persistent storage; a copy asked for while one runs follows it.
  function saveProfile() {
    if (storage.saving) { again = true; return; }
    storage.saving = true;
    FS.syncfs(false, function (err) {
      storage.saving = false;
      if (err) {
        ++storage.failures;
        show('Your progress could not be saved in this browser\'s storage (' + err + ').');
      } else {
        ++storage.saves;
      }
      if (again) { again = false; saveProfile(); }
    });
  }

  // One copy of the game per profile: a second tab would undo the first one's saves. The lock
  // lives as long as the page; a reload waits a moment for the page it replaces to let go.
  function holdProfile(tries) {
    navigator.locks.request('quarrimo-profile', { ifAvailable: true }, function (lock) {
      if (lock) {
        Module.removeRunDependency('profile lock');
        return new Promise(function () {});
      }
      if (tries > 0) {
        setTimeout(function () { holdProfile(tries - 1); }, 250);
      } else {
        show('Quarrimo is already open in another tab or window of this browser: close it ' +
             'there, then reload this page.');
      }
    });
  }

  function pageHidden() {
    if (Module.calledRun) Module._quarrimo_page_hidden();
  }

  window.Module = {
    canvas: document.getElementById('canvas'),
    preRun: [function () {
      if (navigator.locks) {
        Module.addRunDependency('profile lock');
        holdProfile(8);
      } else {
        console.warn('no Web Locks here (not a secure context): a second tab is not stopped');
      }
      FS.mkdir('/profile');
      FS.mount(IDBFS, {}, '/profile');
      Module.addRunDependency('profile');
      FS.syncfs(true, function (err) {
        if (err) show('The saved game could not be read from this browser\'s storage (' + err + ').');
        Module.removeRunDependency('profile');
      });
    }],
    onRuntimeInitialized: function () { loading.style.display = 'none'; },
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    quarrimoSaveProfile: saveProfile,
    quarrimoStorage: storage,
    quarrimoReport: show,
  };
  // The game's sound starts with the player's first gesture, as browsers require. A phone's
  // browser counts the end of a touch, not its start, so every kind is tried until it runs.
  const gestures = ['touchend', 'pointerup', 'click', 'keydown'];
  function startAudio() {
    const contexts = Module.quarrimoAudioContexts ? Module.quarrimoAudioContexts() : [];
    contexts.forEach(function (c) { if (c.state === 'suspended') c.resume(); });
    if (contexts.length && contexts.every(function (c) { return c.state === 'running'; })) {
      gestures.forEach(function (g) { document.removeEventListener(g, startAudio, true); });
    }
  }
  gestures.forEach(function (g) { document.addEventListener(g, startAudio, true); });
  Module.quarrimoAudioState = function () {
    const contexts = Module.quarrimoAudioContexts ? Module.quarrimoAudioContexts() : [];
    return contexts.length ? contexts[0].state : 'none';
  };

  window.addEventListener('error', function (e) { show('The game stopped: ' + e.message); });

  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') pageHidden();
  });
  window.addEventListener('pagehide', pageHidden);

  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('no offline copy: ' + e);
    });
  }
})();
