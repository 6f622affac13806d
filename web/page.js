// The page around the program: the screen canvas, keys and clicks, the audio output, files
// dropped or picked, full screen, and the hooks for tests (?clock=virtual&log=1&sound=gus).
(function () {
  'use strict';

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const message = document.getElementById('message');
  const framelog = document.getElementById('framelog');
  const fileInput = document.getElementById('file');

  function say(text) { message.textContent = text; }
  // The frame log of the test hooks, in the page and on the console.
  function logLine(line) {
    console.log(line);
    framelog.textContent += line + '\n';
  }

  // ---- The show's clock: time spent hidden is taken out, so a hidden tab pauses the show.
  let hiddenSince = document.hidden ? performance.now() : null;
  let hiddenTotal = 0;
  function nowMs() { return (hiddenSince !== null ? hiddenSince : performance.now()) - hiddenTotal; }
  document.addEventListener('visibilitychange', () => {
    if (document.hidden && hiddenSince === null) {
      hiddenSince = performance.now();
      audio.pause();
    } else if (!document.hidden && hiddenSince !== null) {
      hiddenTotal += performance.now() - hiddenSince;
      hiddenSince = null;
      audio.resume();
    }
  });

  // ---- The audio output: an AudioWorklet fed from a ring buffer. The browser lets it sound once
  // the viewer has pressed a key or clicked, so the first of those makes (or resumes) it.
  const ShowRate = 44100;  // the show's mixing rate; another one is resampled in the worklet
  const audio = {
    context: null, node: null, nodeRate: 0, dryRuns: 0, dropped: 0, events: [],
    unlock() {
      if (!this.context) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        try {
          this.context = new Context({ sampleRate: ShowRate, latencyHint: 'interactive' });
        } catch (e) {
          this.context = new Context({ latencyHint: 'interactive' });
        }
        if (!this.context.audioWorklet) say('This browser has no AudioWorklet: the show plays without sound.');
      }
      this.resume();
    },
    connect(rate) {
      this.nodeRate = rate;
      const source = document.getElementById('ring-worklet').textContent;
      // A data: address, which a page opened from disk may load as a worklet (a blob: one it may not).
      const url = 'data:text/javascript,' + encodeURIComponent(source);
      this.context.audioWorklet.addModule(url).then(() => {
        this.node = new AudioWorkletNode(this.context, 'zarno-ring', {
          numberOfInputs: 0, outputChannelCount: [2],
          // The ring holds a quarter of a second: after a stall of the page the oldest sound
          // goes, so that the music never lags the picture by more than that.
          processorOptions: { capacity: Math.ceil(rate * 0.25), lead: Math.ceil(this.context.sampleRate * 0.03),
            target: Math.ceil(rate * (0.03 + 32768 / 1193182)), inputRate: rate },
        });
        this.node.port.onmessage = (e) => {
          if (e.data.dryRuns !== undefined) this.dryRuns = e.data.dryRuns;
          if (e.data.dropped !== undefined) this.dropped = e.data.dropped;
          this.events.push([e.data.dryRuns !== undefined ? 'dry' : 'dropped', Math.round(e.data.at * 1000)]);
        };
        this.node.connect(this.context.destination);
      }).catch((e) => say('The audio output could not start: ' + e.message));
    },
    play(samples, channels, rate) {
      if (!this.context) this.unlock();
      if (!this.context || !this.context.audioWorklet) return;
      if (this.nodeRate !== rate) this.connect(rate);
      const frames = samples.length / channels;
      const left = new Float32Array(frames), right = new Float32Array(frames);
      for (let i = 0; i < frames; i++) {
        left[i] = samples[i * channels] / 32768;
        right[i] = samples[i * channels + channels - 1] / 32768;
      }
      // Until the worklet is ready the ticks' sound is dropped (the show is still fading in).
      if (this.node) this.node.port.postMessage({ left, right }, [left.buffer, right.buffer]);
    },
    pause() { if (this.context) this.context.suspend(); },
    resume() { if (this.context && !document.hidden) this.context.resume(); },
  };

  // ---- The screen.
  // Marks on the page's timeline, for measuring: the program's code compiled (below), its start, the
  // first picture (the text screen), the first frame of the show, and the end of the program
  // with the audio output's record. A picture comes when the program hands the page the
  // control, which the virtual clock does only at the end.
  let firstPicture = true, firstFrame = true;
  let image = null;
  function showPicture(rgba, width, height) {
    if (firstPicture) performance.mark('zarno2-first-picture');
    if (firstFrame && width === 320) performance.mark('zarno2-first-frame');
    firstPicture = false;
    firstFrame = firstFrame && width !== 320;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      document.body.classList.toggle('text', width === 640);
    }
    if (!image || image.width !== width || image.height !== height) image = context.createImageData(width, height);
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
  }

  // ---- Full screen: the Fullscreen API where there is one, else the page fills the window.
  function toggleFullscreen() {
    const d = document;
    if (d.fullscreenElement || d.webkitFullscreenElement) {
      (d.exitFullscreen || d.webkitExitFullscreen).call(d);
      return;
    }
    const request = stage.requestFullscreen || stage.webkitRequestFullscreen;
    if (request) {
      const done = request.call(stage);
      if (done && done.catch) done.catch(() => document.body.classList.toggle('filled'));
    } else {
      document.body.classList.toggle('filled');
    }
  }
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  let restTimer = 0;
  function wake() {
    document.body.classList.add('awake');
    clearTimeout(restTimer);
    restTimer = setTimeout(() => document.body.classList.remove('awake'), 2500);
  }
  ['pointermove', 'pointerdown', 'touchstart'].forEach((type) => window.addEventListener(type, wake, { passive: true }));
  document.body.classList.add('text');
  canvas.addEventListener('dblclick', toggleFullscreen);

  // ---- One run of the program: a fresh instance with its own keys, clicks and quit flag.
  let run = null;
  let next = null;  // the file to play once the current run has ended
  let programLoaded = false;

  function startRun(file) {
    say('');
    const args = [location.search];
    if (file && file.kind === 'pack') args.push('--pack', file.name);
    const state = { keys: [], clicks: [], quit: false, ended: false };
    run = state;
    const page = {
      nowMs,
      takeKey: () => (state.keys.length ? state.keys.shift() : -1),
      takeClick: () => (state.clicks.length ? state.clicks.shift() : -1),
      quitAsked: () => state.quit,
      showPicture,
      playAudio: (samples, channels, rate) => audio.play(samples, channels, rate),
      logLine,
    };
    const failed = (e) => {
      say('The program could not start here: ' + (e && e.message ? e.message : e));
      ended(state);
    };
    const options = {
      page,
      // The instance of the code compiled once, with this run's imports.
      instantiateWasm: (imports, receive) => {
        code.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch(failed);
        return {};
      },
      arguments: args,
      canvas,
      print: (line) => console.log(line),
      printErr: (line) => {
        console.error(line);
        if (line.startsWith('zarno2: ')) say(line.slice(8));
      },
      onExit: () => ended(state),
      preRun: [(module) => {
        performance.mark('zarno2-program');
        if (!file) return;
        module.FS.writeFile(file.kind === 'pack' ? '/' + file.name : '/zarno2.s3m', file.bytes);
      }],
    };
    createZarno2(options).catch(failed);
  }

  // The frame log's last line, for tests that wait for the end of the program.
  function ended(state) {
    if (!state.ended) {
      performance.mark('zarno2-end', { detail: { dryRuns: audio.dryRuns, dropped: audio.dropped, events: audio.events,
        latencyMs: audio.context ? 1000 * (audio.context.baseLatency + (audio.context.outputLatency || 0)) : null } });
      logLine('done');
    }
    state.ended = true;
    if (run === state && next) {
      const file = next;
      next = null;
      startRun(file);
    }
  }

  // A new file ends the show that runs (through its normal shutdown), then plays with the file.
  function play(file) {
    next = file;
    if (!programLoaded) return;
    if (!run || run.ended) ended(run || { ended: true });
    else run.quit = true;
  }

  // ---- Keys and clicks. The first of them also lets the browser start the audio output.
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    if (e.key === 'f' || e.key === 'F') {
      toggleFullscreen();
      e.preventDefault();
      return;
    }
    if (!run) return;
    if (e.key === 'Escape') { run.quit = true; return; }
    const key = e.key === 'Enter' ? 13 : e.key.length === 1 ? e.key.charCodeAt(0) : -1;
    if (key >= 0 && key < 256) run.keys.push(key);
    audio.unlock();
  });
  canvas.addEventListener('click', (e) => {
    audio.unlock();
    if (!run || canvas.width !== 640) return;
    const box = canvas.getBoundingClientRect();
    const column = Math.floor((e.clientX - box.left) / box.width * 80);
    const row = Math.floor((e.clientY - box.top) / box.height * 25);
    if (column >= 0 && column < 80 && row >= 0 && row < 25) run.clicks.push(row * 80 + column);
  });

  // ---- Files: dropped on the page or picked with the button.
  function kindOf(name, bytes) {
    const lower = name.toLowerCase();
    if (lower.endsWith('.pak')) return 'pack';
    if (lower.endsWith('.s3m')) return 'module';
    const scrm = bytes.length >= 0x30 && String.fromCharCode(...bytes.subarray(0x2C, 0x30)) === 'SCRM';
    return scrm ? 'module' : 'pack';
  }
  function openFile(file) {
    if (!file) return;
    file.arrayBuffer().then((buffer) => {
      const bytes = new Uint8Array(buffer);
      const name = file.name.replace(/[^A-Za-z0-9._-]/g, '_').replace(/^\.+/, '') || 'dropped.pak';
      play({ kind: kindOf(name, bytes), name, bytes });
    }, () => say('The file ' + file.name + ' cannot be read.'));
  }
  document.getElementById('pick').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => { openFile(fileInput.files[0]); fileInput.value = ''; });
  window.addEventListener('dragover', (e) => { e.preventDefault(); document.body.classList.add('dragging'); });
  window.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    openFile(e.dataTransfer.files[0]);
  });

  // A fault of the program (a trap of its code) ends it; the page says so rather than freeze.
  window.addEventListener('error', (e) => say('The program stopped: ' + e.message));
  window.addEventListener('unhandledrejection', (e) => say('The program stopped: ' + (e.reason && e.reason.message || e.reason)));

  // ---- The program: built with WebAssembly SIMD, and without for a browser that does not take
  // it, which the page tells by validating a function of SIMD instructions the blurs use
  // (i16x8.splat twice, i32x4.extmul_low_i16x8_s). Served, the page fetches the program's code
  // at once and compiles it as it arrives, while the program's script loads; the one-file page
  // holds both scripts and both codes as text, the SIMD code gzipped, unpacked as it compiles
  // (the scalar one plain, for browsers too old to unpack). Every show instantiates the code
  // compiled once.
  const SimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
    10, 15, 1, 13, 0, 65, 0, 253, 16, 65, 0, 253, 16, 253, 188, 1, 11]);
  const onePage = !!document.getElementById('zarno2-code');
  const simd = typeof WebAssembly === 'object' && WebAssembly.validate(SimdProbe) &&
    (!onePage || typeof DecompressionStream === 'function');
  const program = simd ? 'zarno2' : 'zarno2-scalar';
  document.documentElement.dataset.program = program;

  function bytesOf(base64) {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
    const text = atob(base64), bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    return bytes;
  }
  // The mark 'zarno2-compiled' tells how: "streamed" or "whole".
  function compiled(how) {
    return (module) => {
      performance.mark('zarno2-compiled', { detail: how });
      return module;
    };
  }
  function compileFetched(url) {
    const whole = () => fetch(url).then((r) => {
      if (!r.ok) throw new Error(url + ': ' + r.status + ' ' + r.statusText);
      return r.arrayBuffer();
    }).then((b) => WebAssembly.compile(b)).then(compiled('whole'));
    // A server that does not say application/wasm is read whole first.
    if (!WebAssembly.compileStreaming) return whole();
    return WebAssembly.compileStreaming(fetch(url)).then(compiled('streamed'), whole);
  }
  function compileInside(element) {
    const bytes = bytesOf(element.textContent.trim());
    if (element.dataset.encoding !== 'gzip') return WebAssembly.compile(bytes).then(compiled('whole'));
    const unpacked = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return WebAssembly.compileStreaming(new Response(unpacked, { headers: { 'Content-Type': 'application/wasm' } }))
      .then(compiled('streamed'));
  }
  const code = onePage ? compileInside(document.getElementById(program + '-code')) : compileFetched(program + '.wasm');

  function loadProgram(then) {
    const script = document.createElement('script');
    const inside = onePage && document.getElementById(program);
    if (inside) {
      script.text = inside.textContent;
      document.head.appendChild(script);
      then();
      return;
    }
    script.src = program + '.js';
    script.onload = then;
    script.onerror = () => say(program + '.js did not load. Opened from disk, use zarno2.html; or serve this folder over HTTP.');
    document.head.appendChild(script);
  }
  // A file dropped while the program loads is the first one played.
  loadProgram(() => {
    programLoaded = true;
    const file = next;
    next = null;
    startRun(file);
  });
})();
