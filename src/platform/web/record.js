// The page's "Record" toggle: records a run of Kelta as `kelta --record` does, and hands the
// recording to the browser as a download when the run ends. A recording starts at power-on,
// so turning the toggle on while Kelta runs asks Kelta to close through its own way out (as
// the window's close button does: the question about unsaved changes comes first when the
// icon is changed) and starts it again, recorded. Turning it off ends the recorded run the
// same way; the recording downloads and Kelta starts again without recording. A recorded run
// that the user quits downloads too, and the next start is recorded while the toggle is on.
var KeltaRecord = (function () {
  'use strict';

  let page = null;  // the page's hooks: running(), close(), status(text)
  let button = null;
  let on = false;
  let recording = false;  // this start is recorded
  let restartAtOnce = false; // the toggle ended this run: start again without asking

  function show() {
    button.setAttribute('aria-pressed', on ? 'true' : 'false');
    button.textContent = recording ? 'Stop recording' : 'Record';
  }

  function stamp() {
    const d = new Date();
    const two = function (n) { return String(n).padStart(2, '0'); };
    return d.getFullYear() + two(d.getMonth() + 1) + two(d.getDate()) + '-' +
           two(d.getHours()) + two(d.getMinutes()) + two(d.getSeconds());
  }

  function download(bytes) {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = 'kelta-' + stamp() + '.kelta-rec';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
  }

  function toggle() {
    on = !on;
    if (page.running() && on !== recording) {
      restartAtOnce = true;
      page.status(on ? 'Kelta closes and starts again, recorded, once it is left.'
                     : 'The recording ends when Kelta closes; it then starts again.');
      page.close();
    } else if (on) {
      page.status('The next start of Kelta is recorded.');
    }
    show();
  }

  return {
    init: function (hooks) {
      page = hooks;
      button = document.getElementById('record');
      if (!button) return;
      button.addEventListener('click', toggle);
      show();
    },
    // Asked by the program as it starts.
    wanted: function () {
      recording = on;
      if (button) show();
      if (on) page.status('Recording from power-on: Stop recording, or quit Kelta, to download it.');
      return on;
    },
    // The recorded run ended: path holds the recording (or, when ok is false, why it could not
    // be made).
    recorded: function (path, ok) {
      recording = false;
      if (button) show();
      if (!ok) {
        page.status('The run could not be recorded: ' + path);
        return;
      }
      let bytes = null;
      try {
        bytes = FS.readFile(path);
        FS.unlink(path);
      } catch (err) {
        page.status('The recording could not be read: ' + err);
        return;
      }
      download(bytes);
      page.status('The recording (' + bytes.length + ' bytes) was downloaded.');
    },
    // Whether the run that just ended should start again at once (the toggle ended it).
    takeRestart: function () {
      const at = restartAtOnce;
      restartAtOnce = false;
      return at;
    },
  };
})();
