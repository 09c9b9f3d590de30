// Runs before the game starts: the page's query string as the game's one
// argument, the message line, and the browser's IndexedDB mounted and read at
// /persist (see web_storage.h) before main.
Module.arguments = [location.search.replace(/^\?/, '')];

Module.bsNotice = function(text, fatal) {
  var box = document.getElementById('notice');
  if (!box) return;
  box.textContent = text;
  box.className = text ? (fatal ? 'fatal' : 'warning') : '';
};

Module.preRun = Module.preRun || [];
Module.preRun.push(function() {
  var refused = 'Progress cannot be saved in this browser (its storage is full or turned off). ' +
                'You can play on; what you win now lasts only until this page is closed.';
  var storage = Module.bsStorage = {works : true, busy : false, again : false};
  var failed = function(err) {
    if (storage.works) console.error('battlesim: progress cannot be saved: ' + err);
    storage.works = false;
    Module.bsNotice(refused, false);
  };
  storage.sync = function() {
    if (storage.busy) {
      storage.again = true;
      return;
    }
    storage.busy = true;
    try {
      FS.syncfs(false, function(err) {
        storage.busy = false;
        if (err) {
          failed(err);
        } else if (!storage.works) {
          storage.works = true;
          Module.bsNotice('', false);
          console.log('battlesim: progress is saved again');
        }
        if (storage.again) {
          storage.again = false;
          storage.sync();
        }
      });
    } catch (e) {
      storage.busy = false;
      failed(e);
    }
  };
  FS.mkdir('/persist');
  try {
    FS.mount(IDBFS, {}, '/persist');
  } catch (e) {
    failed(e);
    return;
  }
  addRunDependency('bs-storage');
  try {
    FS.syncfs(true, function(err) {
      if (err) failed(err);
      removeRunDependency('bs-storage');
    });
  } catch (e) {
    failed(e);
    removeRunDependency('bs-storage');
  }
  var leave = function() {
    if (storage.works) storage.sync();
  };
  window.addEventListener('pagehide', leave);
  document.addEventListener('visibilitychange', function() {
    if (document.hidden) leave();
  });
});
