// The page around the program: a player. The poster and the start, the screen canvas, the
// controls and the keys (the program's one key map), the audio output, files dropped or
// picked, full screen, links to a moment, and the hooks for tests (?clock=virtual&log=1&sound=gus).
(function () {
  'use strict';

  const $ = (id) => document.getElementById(id);
  const body = document.body;
  const player = $('player');
  const canvas = $('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const message = $('message');  // what went wrong
  const notice = $('notice');    // what the viewer may like to know, or do
  const framelog = $('framelog');
  const fileInput = $('file');
  const seek = $('seek');
  const volume = $('volume');
  const consoleText = $('console');
  const query = new URLSearchParams(location.search);
  const facts = JSON.parse($('show-facts').textContent);
  const TickSeconds = 65536 / 1193182;  // the show time of one frame
  const showEnd = frameSeconds(facts.frames);

  $('poster').src = facts.poster;
  if (query.get('embed') === '1') body.classList.add('embed');

  // Messages say what is wrong in the viewer's words; a notice tells, and may offer one thing to do.
  function say(text) { message.textContent = text; }
  let noticeTimer = 0;
  function tell(text, action, label) {
    clearTimeout(noticeTimer);
    notice.textContent = text;
    if (action) {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = label;
      button.addEventListener('click', () => { tell(''); action(); });
      notice.appendChild(button);
    } else if (text) {
      noticeTimer = setTimeout(() => tell(''), 5000);
    }
  }
  // The frame log of the test hooks, in the page and on the console.
  function logLine(line) {
    console.log(line);
    framelog.textContent += line + '\n';
  }

  function frameSeconds(frame) { return (frame - 1) * TickSeconds; }
  function clockText(seconds) {
    const whole = Math.max(0, Math.floor(seconds));
    return Math.floor(whole / 60) + ':' + String(whole % 60).padStart(2, '0');
  }
  function sceneOf(frame) {
    let name = facts.scenes[0][0];
    for (const [scene, first] of facts.scenes) if (first <= frame) name = scene;
    return name;
  }

  // ---- The show's clock: it stands still while anything holds it, and the time held is taken
  // out, so that the show goes on where it stood. A hidden tab holds it (picture and music stop
  // together), and so does the sound output while it starts.
  const clock = {
    holds: new Set(), since: null, total: 0,
    hold(reason) {
      if (!this.holds.size) this.since = performance.now();
      this.holds.add(reason);
    },
    release(reason) {
      if (!this.holds.delete(reason) || this.holds.size) return;
      this.total += performance.now() - this.since;
      this.since = null;
    },
    now() { return (this.since !== null ? this.since : performance.now()) - this.total; },
  };
  function nowMs() { return clock.now(); }
  if (document.hidden) clock.hold('hidden');
  document.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      clock.hold('hidden');
      audio.pause();
    } else {
      audio.resume();
      clock.release('hidden');
    }
  });

  // ---- The audio output: an AudioWorklet fed from a ring buffer. The browser lets it sound once
  // the viewer has pressed a key or clicked, so the first of those makes (or resumes) it; when it
  // cannot start, the page says so and offers a click that starts it.
  // Deviation: the PC's sound card took every tick's sound as it came; in the page the show's
  // clock waits for the sound output, until it first plays and whenever its ring is full (a
  // device that starts late, or again late on coming back to a hidden tab), never longer than a
  // few seconds at a time, so that no tick's sound is mixed that cannot be heard.
  const ShowRate = 44100;  // the show's mixing rate; another one is resampled in the worklet
  const SoundWaitMs = 3000;  // the longest the show waits for the sound output at a time
  const audio = {
    context: null, node: null, nodeRate: 0, dryRuns: 0, dropped: 0, events: [], wanted: false, failed: false,
    pending: [],    // the ticks' sound handed over before the worklet was there, in order
    lost: 0,        // frames of it that went before the worklet was there
    pings: 0,       // the worklet answers the latest ping from the first quantum it plays
    playing: false, // the worklet has answered
    full: false,    // the ring is full: the worklet says when it has played it down again
    waitTimer: 0,   // the wait's bound; -1 once the page stopped waiting, until the output plays
    unlock() {
      if (!this.context) {
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return this.fail('This browser has no Web Audio: the show plays without sound.');
        try {
          this.context = new Context({ sampleRate: ShowRate, latencyHint: 'interactive' });
        } catch (e) {
          try {
            this.context = new Context({ latencyHint: 'interactive' });
          } catch (e2) {
            return this.fail('No sound device could be opened: the show plays without sound.');
          }
        }
        if (!this.context.audioWorklet) return this.fail('This browser has no AudioWorklet: the show plays without sound.');
        this.context.addEventListener('statechange', () => this.check());
      }
      this.resume();
    },
    fail(text) {
      this.failed = true;
      this.pending = [];
      this.endWait();
      say(text);
    },
    // The show's clock stands still until the output plays or SoundWaitMs have passed; then the
    // show goes on silent, the oldest sound making room for the newest, until the output plays.
    waitForOutput() {
      if (this.waitTimer || !this.wanted || this.failed) return;
      clock.hold('sound');
      this.waitTimer = setTimeout(() => {
        this.waitTimer = -1;
        this.pending = [];
        clock.release('sound');
      }, SoundWaitMs);
    },
    endWait() {
      if (this.waitTimer > 0) clearTimeout(this.waitTimer);
      this.waitTimer = 0;
      clock.release('sound');
    },
    heard(message) {
      if (message.pong !== undefined) {
        if (message.pong !== this.pings) return;
        this.playing = true;
        if (!this.full) this.endWait();
      } else if (message.full !== undefined) {
        this.full = message.full;
        if (this.full) this.waitForOutput();
        else if (this.playing) this.endWait();
      } else if (message.report) {
        const answer = this.reportAnswer;
        this.reportAnswer = null;
        if (answer) answer(message.report);
      } else {
        if (message.dryRuns !== undefined) this.dryRuns = message.dryRuns;
        if (message.dropped !== undefined) this.dropped = message.dropped;
        this.events.push([message.dryRuns !== undefined ? 'dry' : 'dropped', Math.round(message.at * 1000)]);
      }
    },
    // Sound is wanted but the browser keeps the output suspended (no click yet, autoplay refused).
    check() {
      if (!this.wanted || !this.context || this.failed || document.hidden) return;
      if (this.context.state === 'running') {
        if (notice.dataset.sound) { tell(''); delete notice.dataset.sound; }
        // After the page stopped waiting, what the ring holds is older than the picture.
        if (this.waitTimer === -1 && this.node) this.node.port.postMessage({ skip: true });
        return;
      }
      setTimeout(() => {
        if (this.context.state !== 'running' && !document.hidden && this.wanted) {
          tell('The browser has not let the sound start.', () => this.unlock(), 'Turn the sound on');
          notice.dataset.sound = '1';
        }
      }, 1500);
    },
    connect(rate) {
      this.nodeRate = rate;
      const source = $('ring-worklet').textContent;
      // A data: address, which a page opened from disk may load as a worklet (a blob: one it may not).
      const url = 'data:text/javascript,' + encodeURIComponent(source);
      this.context.audioWorklet.addModule(url).then(() => {
        // The ring holds half a second; the show's clock waits while it holds more than a fifth,
        // until it is down to a tenth.
        this.node = new AudioWorkletNode(this.context, 'zarno-ring', {
          numberOfInputs: 0, outputChannelCount: [2],
          processorOptions: { capacity: Math.ceil(rate * 0.5), lead: Math.ceil(this.context.sampleRate * 0.03),
            target: Math.ceil(rate * (0.03 + 32768 / 1193182)), inputRate: rate,
            full: Math.ceil(rate * 0.2), drained: Math.ceil(rate * 0.1), recording: query.get('log') === '1' },
        });
        this.node.port.onmessage = (e) => this.heard(e.data);
        this.node.connect(this.context.destination);
        for (const chunk of this.pending) this.post(chunk);
        this.pending = [];
        this.node.port.postMessage({ ping: ++this.pings });
        this.check();
      }).catch((e) => this.fail('The sound could not start: ' + e.message));
    },
    post(chunk) { this.node.port.postMessage(chunk, [chunk.left.buffer, chunk.right.buffer]); },
    // A tick's sound and its place in the show's sound, in frames.
    play(samples, channels, rate, at) {
      this.wanted = true;
      if (!this.context) this.unlock();
      if (!this.context || !this.context.audioWorklet || this.failed) return;
      if (this.nodeRate !== rate) {
        this.connect(rate);
        this.check();
      }
      const frames = samples.length / channels;
      const left = new Float32Array(frames), right = new Float32Array(frames);
      for (let i = 0; i < frames; i++) {
        left[i] = samples[i * channels] / 32768;
        right[i] = samples[i * channels + channels - 1] / 32768;
      }
      const chunk = { left, right, at };
      if (this.node) {
        this.post(chunk);
        return;
      }
      this.pending.push(chunk);
      this.waitForOutput();
      // On the virtual clock the show does not wait: only the newest half second is kept, as the
      // ring would keep it.
      let kept = 0;
      for (const c of this.pending) kept += c.left.length;
      while (kept > rate / 2) {
        kept -= this.pending[0].left.length;
        this.lost += this.pending.shift().left.length;
      }
    },
    pause() { if (this.context) this.context.suspend(); },
    // A suspended output may take a while to play again, and the worklet hears nothing meanwhile
    // (in Firefox): the clock waits for its answer to a ping.
    resume() {
      if (!this.context || document.hidden) return;
      if (this.node && this.context.state !== 'running') {
        this.playing = false;
        this.node.port.postMessage({ ping: ++this.pings });
        this.waitForOutput();
      }
      this.context.resume().then(() => this.check(), () => {});
    },
    // What the output played, for tests: the worklet's record and counts.
    report() {
      const page = { lost: this.lost, pending: this.pending.length };
      if (!this.node) return Promise.resolve({ runs: [], dropped: 0, flushed: 0, dryRuns: 0, held: 0, ...page });
      return new Promise((resolve) => {
        this.reportAnswer = (report) => resolve({ ...report, ...page });
        this.node.port.postMessage({ report: true });
      });
    },
  };

  // ---- The screen. Marks on the page's timeline, for measuring: the program's code compiled and
  // its start (below), the first picture (the text screen), the first frame of the show, and the
  // end of the program with the audio's record. A picture comes when the program hands the page
  // the control, which the virtual clock does only at the end.
  let firstPicture = true, firstFrame = true;
  let image = null;
  function showPicture(rgba, width, height, text) {
    if (firstPicture) performance.mark('zarno2-first-picture');
    if (firstFrame && !text) performance.mark('zarno2-first-frame');
    firstPicture = false;
    firstFrame = firstFrame && text;
    body.classList.toggle('text', text);
    if (!text) body.classList.add('show');
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (!image || image.width !== width || image.height !== height) image = context.createImageData(width, height);
    image.data.set(rgba);
    context.putImageData(image, 0, 0);
  }
  // The inspector's panels, drawn by the program, on a canvas of their own beside the picture.
  const panel = $('inspector');
  const panelContext = panel.getContext('2d', { alpha: false });
  let panelImage = null;
  function showPanel(rgba, width, height) {
    if (panel.width !== width || panel.height !== height) {
      panel.width = width;
      panel.height = height;
    }
    if (!panelImage || panelImage.width !== width || panelImage.height !== height)
      panelImage = panelContext.createImageData(width, height);
    panelImage.data.set(rgba);
    panelContext.putImageData(panelImage, 0, 0);
    body.classList.add('inspecting');
    $('inspect').setAttribute('aria-pressed', 'true');
  }
  function hidePanel() {
    body.classList.remove('inspecting');
    $('inspect').setAttribute('aria-pressed', 'false');
  }

  // The canvas's box in device pixels, as width * 65536 + height, for the CRT look and Shift+F12.
  function canvasSize() {
    const box = canvas.getBoundingClientRect();
    const scale = window.devicePixelRatio || 1;
    const width = Math.min(4095, Math.round(box.width * scale)), height = Math.min(4095, Math.round(box.height * scale));
    return width > 0 && height > 0 ? width * 65536 + height : 0;
  }

  // ---- Full screen: the Fullscreen API where there is one, else the page fills the window.
  function fullscreenElement() { return document.fullscreenElement || document.webkitFullscreenElement; }
  function toggleFullscreen() {
    const d = document;
    if (fullscreenElement()) {
      (d.exitFullscreen || d.webkitExitFullscreen).call(d);
      return;
    }
    if (body.classList.contains('filled')) {
      body.classList.remove('filled');
      return;
    }
    const request = player.requestFullscreen || player.webkitRequestFullscreen;
    if (request) {
      const done = request.call(player);
      if (done && done.catch) done.catch(() => body.classList.add('filled'));
    } else {
      body.classList.add('filled');
    }
  }

  // The controls show while the pointer moves, on a tap, with focus, and while paused.
  let restTimer = 0;
  function wake() {
    body.classList.add('awake');
    clearTimeout(restTimer);
    restTimer = setTimeout(() => body.classList.remove('awake'), 2500);
  }
  window.addEventListener('pointermove', (e) => { if (e.pointerType === 'mouse') wake(); }, { passive: true });

  // ---- The key map, as the program defines it; read from the first instance of the program.
  let keys = null;
  function bindingFor(key, shift, alt) {
    const wanted = alt ? 'alt' : shift ? 'shift' : '';
    let plain = null;
    for (const b of keys.bindings) {
      if (b.key !== key) continue;
      if (b.modifier === wanted) return b;
      if (b.modifier === '') plain = b;
    }
    return alt ? null : plain;
  }

  // ---- One run of the program: a fresh instance with its own keys, clicks, controls and quit
  // flag. The next instance is made and compiled while the poster or the show is on screen.
  let run = null;
  let next = null;      // the file to play once the current run has ended
  let programLoaded = false;
  let choice = null;    // the viewer's sound choice: 'gus' or 'none'
  let lastFile = null;  // the file the last run played with
  let state = { frame: 1, frames: 0, paused: false, volume: 100, muted: false };
  let dropped = null;   // a file waiting for its instance

  function makeInstance(file) {
    const hooks = {};
    const options = {
      noInitialRun: true,
      // The instance of the code compiled once, with this instance's imports.
      instantiateWasm: (imports, receive) => {
        code.then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
          .catch(fail);
        return {};
      },
      page: {
        nowMs,
        takeKey: () => (hooks.run && hooks.run.keys.length ? hooks.run.keys.shift() : -1),
        takeClick: () => (hooks.run && hooks.run.clicks.length ? hooks.run.clicks.shift() : -1),
        quitAsked: () => !!(hooks.run && hooks.run.quit),
        takeCommand: () => (hooks.run && hooks.run.commands.length ? hooks.run.commands.shift() : -1),
        tellState: (frame, frames, paused, level, muted) => showState({ frame, frames, paused, volume: level, muted }),
        canvasSize,
        switchFullScreen: toggleFullscreen,
        showPicture,
        showPanel,
        hidePanel,
        playAudio: (samples, channels, rate, at) => audio.play(samples, channels, rate, at),
        logLine,
      },
      canvas,
      print: (line) => { console.log(line); showConsole(line); },
      printErr: (line) => {
        console.error(line);
        if (!line.startsWith('zarno2: ')) return;
        const text = line.slice(8);
        if (text.startsWith('screenshot ')) download(hooks.module, text.slice(11));
        else if (text.startsWith('the CRT look needs')) tell(text);
        else say(text);
      },
      onExit: () => hooks.run && ended(hooks.run),
      preRun: [(module) => {
        if (file) module.FS.writeFile(file.kind === 'pack' ? '/' + file.name : '/zarno2.s3m', file.bytes);
      }],
    };
    let fail;
    const failed = new Promise((resolve, reject) => { fail = reject; });
    return Promise.race([failed, createZarno2(options)]).then((module) => {
      hooks.module = module;
      return { module, hooks };
    });
  }

  let loading = null;  // the promise of the next instance of the built-in show
  function preload() {
    if (loading || typeof createZarno2 !== 'function') return;
    $('loading').hidden = false;
    loading = makeInstance(null);
    loading.then((instance) => {
      if (!keys) keys = JSON.parse(instance.module.UTF8ToString(instance.module._zarno_key_map()));
      $('loading').hidden = true;
    }, (e) => {
      $('loading').hidden = true;
      say('The program could not start here: ' + (e && e.message ? e.message : e));
    });
  }

  // The address's query for the program: the page's own choice of sound goes with it.
  function programQuery(sound) {
    const passed = new URLSearchParams(location.search);
    passed.delete('embed');
    if (sound && !passed.has('sound')) passed.set('sound', sound);
    const hash = new URLSearchParams(location.hash.slice(1));
    if (hash.has('t') && !passed.has('t')) passed.set('t', hash.get('t'));
    const text = passed.toString();
    return text ? '?' + text : '';
  }

  function startRun(file) {
    say('');
    body.classList.remove('poster', 'ended', 'paused', 'show');
    body.classList.add('text');
    consoleText.textContent = '';
    const instance = file ? makeInstance(file) : loading || makeInstance(null);
    loading = null;
    const current = { keys: [], clicks: [], commands: [], quit: false, ended: false, file };
    run = current;
    lastFile = file;
    firstFrame = true;
    instance.then(({ module, hooks }) => {
      if (!keys) keys = JSON.parse(module.UTF8ToString(module._zarno_key_map()));
      hooks.run = current;
      current.module = module;
      const args = [programQuery(choice)];
      if (file) args.push(file.kind === 'pack' ? '--pack' : '--module', file.name);
      try {
        performance.mark('zarno2-program');
        module.callMain(args);
      } catch (e) {
        if (!(e && e.name === 'ExitStatus')) throw e;
      }
    }, (e) => {
      say('The program could not start here: ' + (e && e.message ? e.message : e));
      ended(current);
    });
  }

  // The frame log's last line, for tests that wait for the end of the program.
  function ended(current) {
    if (!current.ended) {
      performance.mark('zarno2-end', { detail: { dryRuns: audio.dryRuns, dropped: audio.dropped, events: audio.events,
        latencyMs: audio.context ? 1000 * (audio.context.baseLatency + (audio.context.outputLatency || 0)) : null } });
      logLine('done');
    }
    current.ended = true;
    if (run !== current) return;
    preload();
    if (next) {
      const file = next;
      next = null;
      startRun(file);
      return;
    }
    body.classList.add('ended');
    body.classList.remove('paused');
    updateMediaSession();
  }

  // A new file ends the show that runs (through its normal shutdown), then plays with the file.
  function play(file) {
    next = file;
    if (!programLoaded) return;
    if (!run || run.ended) ended(run || { ended: true });
    else {
      run.quit = true;
      wake();
    }
  }

  // The start: the choice answers the sound questions as a viewer would, and the click lets the
  // browser start the sound.
  // Deviation: the PC asked its questions first of all; the page asks with its own controls and
  // hands the answers on, and the questions still show on the text screen as they are answered.
  function begin() {
    if (run && !run.ended) return;
    if (!choice) choice = query.get('sound') || document.querySelector('input[name="sound"]:checked').value;
    if (choice === 'gus') audio.unlock();
    startRun(lastFile);
  }
  $('play-show').addEventListener('click', begin);
  $('replay').addEventListener('click', begin);

  // ---- The controls.
  // Something for the program to take: a program asleep is woken to take it at once.
  function wake() {
    const program = run && run.module && run.module.page;
    if (program && program.wake) program.wake();
  }
  function command(name, value) {
    if (!run || run.ended || !keys || !body.classList.contains('show')) return;
    const action = keys.actions[name];
    // One move to a frame, or of the probe, waits at a time: a drag sends many, and only the
    // latest counts.
    if (name === 'ToFrame' || name === 'ProbeAt') run.commands = run.commands.filter((c) => Math.floor(c / 1048576) !== action);
    run.commands.push(action * 1048576 + (value || 0));
    wake();
  }
  function commandOf(binding) {
    if (!binding || !run || run.ended || !body.classList.contains('show')) return;
    run.commands.push(binding.action * 1048576 + binding.value);
    wake();
  }

  let uiFrame = 0;
  function showState(next) {
    body.classList.add('show');
    body.classList.remove('text');
    const pausedNow = next.paused !== state.paused;
    state = next;
    if (pausedNow) updateMediaSession();
    if (!uiFrame) uiFrame = requestAnimationFrame(drawState);
  }
  function drawState() {
    uiFrame = 0;
    const frames = state.frames || facts.frames;
    body.classList.toggle('paused', state.paused);
    const toggle = $('play-pause');
    toggle.setAttribute('aria-label', state.paused ? 'Play' : 'Pause');
    toggle.title = (state.paused ? 'Play' : 'Pause') + ' (Space, K)';
    if (!dragging) {
      seek.max = frames;
      seek.value = state.frame;
    }
    const shown = dragging ? Number(seek.value) : state.frame;
    const share = frames > 1 ? (shown - 1) / (frames - 1) : 0;
    $('played').style.width = (share * 100) + '%';
    $('knob').style.left = (share * 100) + '%';
    const time = clockText(frameSeconds(shown)) + ' / ' + clockText(frameSeconds(frames));
    $('time').textContent = time;
    $('frame-number').textContent = 'frame ' + shown;
    seek.setAttribute('aria-valuetext', clockText(frameSeconds(shown)) + ', ' + sceneOf(shown) + ', frame ' + shown);
    volume.value = state.muted ? 0 : state.volume;
    $('mute').setAttribute('aria-pressed', String(state.muted));
    $('mute').setAttribute('aria-label', state.muted ? 'Sound on' : 'Mute');
    $('mute').classList.toggle('muted', state.muted || state.volume === 0);
    if (document.activeElement === seek) showTip(shown);
    if ('mediaSession' in navigator && navigator.mediaSession.setPositionState && state.frame % 18 === 1) positionState();
  }

  $('play-pause').addEventListener('click', () => command('Pause'));
  $('mute').addEventListener('click', () => command('Mute'));
  volume.addEventListener('input', () => command('SetVolume', Number(volume.value)));
  $('crt').addEventListener('click', () => {
    const on = $('crt').getAttribute('aria-pressed') !== 'true';
    $('crt').setAttribute('aria-pressed', String(on));
    command('CrtLook');
  });
  $('shot').addEventListener('click', (e) => command(e.shiftKey ? 'ShotAsShown' : 'Shot'));
  $('inspect').addEventListener('click', () => command('Inspect'));
  // With the inspector open, the pointer over the picture is its probe.
  let probed = -1;
  canvas.addEventListener('pointermove', (e) => {
    if (!body.classList.contains('inspecting')) return;
    const box = canvas.getBoundingClientRect();
    const x = Math.floor((e.clientX - box.left) / box.width * 320), y = Math.floor((e.clientY - box.top) / box.height * 200);
    if (x < 0 || x >= 320 || y < 0 || y >= 200 || y * 320 + x === probed) return;
    probed = y * 320 + x;
    command('ProbeAt', probed);
  });
  $('fullscreen').addEventListener('click', toggleFullscreen);
  canvas.addEventListener('dblclick', toggleFullscreen);

  // The seek bar: the scenes as chapters, a drag shows the frames as it goes.
  for (const [name, first] of facts.scenes) {
    if (first === 1) continue;
    const mark = document.createElement('div');
    mark.className = 'chapter';
    mark.style.left = ((first - 1) / (facts.frames - 1) * 100) + '%';
    mark.title = name;
    $('chapters').appendChild(mark);
  }
  const tip = $('tip');
  function showTip(frame) {
    const frames = Number(seek.max);
    tip.textContent = sceneOf(frame) + ' · ' + clockText(frameSeconds(frame));
    tip.style.left = ((frame - 1) / (frames - 1) * 100) + '%';
    tip.classList.add('shown');
  }
  function frameAtPointer(e) {
    const box = seek.getBoundingClientRect();
    const share = Math.min(1, Math.max(0, (e.clientX - box.left) / box.width));
    return 1 + Math.round(share * (Number(seek.max) - 1));
  }
  let dragging = false, wasPlaying = false;
  seek.addEventListener('pointermove', (e) => showTip(frameAtPointer(e)));
  seek.addEventListener('pointerleave', () => { if (document.activeElement !== seek) tip.classList.remove('shown'); });
  seek.addEventListener('focus', () => showTip(Number(seek.value)));
  seek.addEventListener('blur', () => tip.classList.remove('shown'));
  seek.addEventListener('pointerdown', () => {
    dragging = true;
    wasPlaying = !state.paused;
    if (wasPlaying) command('Pause');
  });
  seek.addEventListener('input', () => {
    command('ToFrame', Number(seek.value));
    showTip(Number(seek.value));
    drawState();
  });
  function endDrag() {
    if (!dragging) return;
    dragging = false;
    if (wasPlaying) command('Pause');
    wasPlaying = false;
  }
  seek.addEventListener('change', endDrag);
  seek.addEventListener('pointerup', endDrag);
  seek.addEventListener('pointercancel', endDrag);

  // A link to the frame on screen: the first moment of that frame, to the hundredth of a second
  // (a frame lasts 55 ms), with the view options in use.
  function momentLink() {
    const link = new URL(location.href);
    link.hash = '';
    for (const name of ['t', 'frame', 'clock', 'log']) link.searchParams.delete(name);
    const hundredths = Math.ceil(frameSeconds(state.frame) * 100);
    const minutes = Math.floor(hundredths / 6000), rest = hundredths % 6000;
    link.searchParams.set('t', minutes + ':' + String(Math.floor(rest / 100)).padStart(2, '0') + '.' + String(rest % 100).padStart(2, '0'));
    if (choice && !link.searchParams.has('sound')) link.searchParams.set('sound', choice);
    if ($('crt').getAttribute('aria-pressed') === 'true') link.searchParams.set('crt', '1');
    return link.toString();
  }
  $('link').addEventListener('click', () => {
    const link = momentLink();
    const done = () => tell('Link copied: ' + link);
    if (navigator.clipboard && navigator.clipboard.writeText) navigator.clipboard.writeText(link).then(done, () => tell(link));
    else tell(link);
  });

  // A screenshot written by the program goes to the viewer as a download, and away from its memory.
  function download(module, path) {
    if (!module) return;
    let bytes;
    try {
      bytes = module.FS.readFile(path);
      module.FS.unlink(path);
    } catch (e) {
      say('The screenshot could not be read back.');
      return;
    }
    const name = path.slice(path.lastIndexOf('/') + 1);
    const url = URL.createObjectURL(new Blob([bytes], { type: 'image/png' }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    let binary = '';
    for (let i = 0; i < bytes.length; i += 8192) binary += String.fromCharCode(...bytes.subarray(i, i + 8192));
    window.zarno2.shots.push({ name, base64: btoa(binary) });
  }

  // The text screen's lines in letters a phone can read.
  function showConsole(line) {
    consoleText.textContent += line + '\n';
    consoleText.scrollTop = consoleText.scrollHeight;
  }

  // ---- Media Session: the system's media keys and lock screen.
  function updateMediaSession() {
    if (!('mediaSession' in navigator)) return;
    const session = navigator.mediaSession;
    session.playbackState = !run || run.ended ? 'none' : state.paused ? 'paused' : 'playing';
  }
  function positionState() {
    try {
      navigator.mediaSession.setPositionState({ duration: showEnd, position: Math.min(showEnd, frameSeconds(state.frame)), playbackRate: 1 });
    } catch (e) { /* a browser without positions */ }
  }
  if ('mediaSession' in navigator && window.MediaMetadata) {
    const session = navigator.mediaSession;
    session.metadata = new MediaMetadata({ title: 'zarno2', artist: 'Los Rulomes de la Zarno',
      artwork: [{ src: facts.poster, sizes: '320x200', type: 'image/png' }] });
    const handlers = {
      play: () => (run && !run.ended ? state.paused && command('Pause') : begin()),
      pause: () => !state.paused && command('Pause'),
      seekto: (e) => command('ToFrame', 1 + Math.floor(e.seekTime / TickSeconds)),
      seekbackward: () => commandOf(bindingFor('ArrowLeft', false, false)),
      seekforward: () => commandOf(bindingFor('ArrowRight', false, false)),
      previoustrack: () => command('PreviousScene'),
      nexttrack: () => command('NextScene'),
    };
    for (const [action, handler] of Object.entries(handlers)) {
      try { session.setActionHandler(action, handler); } catch (e) { /* not offered here */ }
    }
  }

  // ---- Keys: the program's map during the show, the questions' keys before it. The first key
  // or click also lets the browser start the sound.
  window.addEventListener('keydown', (e) => {
    if (e.ctrlKey || e.metaKey) return;
    if (body.classList.contains('poster') || body.classList.contains('ended')) {
      if ((e.key === ' ' || e.key === 'Enter' || e.key === 'k' || e.key === 'K') && !(e.target instanceof HTMLButtonElement)) {
        e.preventDefault();
        begin();
      }
      return;
    }
    if (!run || run.ended) return;
    if (choice !== 'none') audio.unlock();
    if (!body.classList.contains('show')) {
      const key = e.key === 'Enter' ? 13 : e.key.length === 1 ? e.key.charCodeAt(0) : -1;
      if (key >= 0 && key < 256) run.keys.push(key);
      wake();
      return;
    }
    if (!keys) return;
    // The volume slider keeps its arrows; every other key is the map's.
    if (e.target === volume && e.key.startsWith('Arrow')) return;
    const binding = bindingFor(e.key.length === 1 ? e.key.toLowerCase() : e.key, e.shiftKey, e.altKey);
    if (!binding) return;
    e.preventDefault();
    wake();
    if (e.repeat && !binding.repeats) return;
    if (binding.action === keys.actions.FullScreen) toggleFullscreen();
    else if (binding.action === keys.actions.EndShow) { if (body.classList.contains('filled')) toggleFullscreen(); }
    else {
      if (binding.action === keys.actions.CrtLook) $('crt').setAttribute('aria-pressed', String($('crt').getAttribute('aria-pressed') !== 'true'));
      commandOf(binding);
    }
  });

  // Clicks: on the text screen a click on a numbered choice answers the question; during the show
  // a tap shows the controls, and a tap while they show pauses (a mouse click pauses at once).
  canvas.addEventListener('click', (e) => {
    if (choice !== 'none') audio.unlock();
    if (!run || run.ended) return;
    if (!body.classList.contains('show')) {
      const box = canvas.getBoundingClientRect();
      const column = Math.floor((e.clientX - box.left) / box.width * 80);
      const row = Math.floor((e.clientY - box.top) / box.height * 25);
      if (column >= 0 && column < 80 && row >= 0 && row < 25) run.clicks.push(row * 80 + column);
      wake();
      return;
    }
    const touch = e.pointerType === 'touch' || lastPointer === 'touch';
    wake();
    if (touch && !wasAwake) return;
    // A second click soon after makes a double-click, which is full screen and no pause.
    clearTimeout(clickTimer);
    clickTimer = setTimeout(() => command('Pause'), 300);
  });
  let clickTimer = 0, wasAwake = false;
  canvas.addEventListener('pointerdown', () => { wasAwake = body.classList.contains('awake'); }, { passive: true });
  canvas.addEventListener('dblclick', () => clearTimeout(clickTimer));
  let lastPointer = 'mouse';
  window.addEventListener('pointerdown', (e) => {
    lastPointer = e.pointerType;
    if (choice !== 'none' && run && !run.ended) audio.unlock();
  }, { passive: true, capture: true });
  $('controls').addEventListener('pointerdown', wake, { passive: true });

  // ---- Files: dropped on the page or picked with the button, confirmed by name.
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
      const kind = kindOf(name, bytes);
      if (!choice) choice = query.get('sound') || document.querySelector('input[name="sound"]:checked').value;
      if (choice === 'gus') audio.unlock();
      play({ kind, name, bytes });
      tell('Playing the show with ' + (kind === 'pack' ? 'the pack ' : 'the module ') + file.name);
    }, () => say('The file ' + file.name + ' cannot be read.'));
  }
  $('pick').addEventListener('click', () => fileInput.click());
  fileInput.addEventListener('change', () => { openFile(fileInput.files[0]); fileInput.value = ''; });
  window.addEventListener('dragover', (e) => { e.preventDefault(); body.classList.add('dragging'); });
  window.addEventListener('dragleave', () => body.classList.remove('dragging'));
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    body.classList.remove('dragging');
    openFile(e.dataTransfer.files[0]);
  });

  // For tests: what the audio output has done so far, and the screenshots downloaded.
  // The inspector's JSON of the frame on screen, as --inspect-frame writes it (state.json, or
  // palette.json), "" before any frame is studied.
  window.zarno2 = { audio: () => ({ dryRuns: audio.dryRuns, dropped: audio.dropped, events: audio.events }),
    played: () => audio.report(), shots: [],
    inspection: (palette) => (run && run.module ? run.module.UTF8ToString(run.module._zarno_inspection(palette ? 1 : 0)) : '') };

  // A fault of the program (a trap of its code) ends it; the page says so rather than freeze.
  window.addEventListener('error', (e) => say('The program stopped: ' + e.message));
  window.addEventListener('unhandledrejection', (e) => say('The program stopped: ' + (e.reason && e.reason.message || e.reason)));

  // ---- The program: built with WebAssembly SIMD, and without for a browser that does not take
  // it, which the page tells by validating a function of SIMD instructions the blurs use
  // (i16x8.splat twice, i32x4.extmul_low_i16x8_s). Served, the page fetches the program's code
  // at once and compiles it as it arrives, while the program's script loads; the one-file page
  // holds both scripts and both codes as text, the SIMD code gzipped, unpacked as it compiles
  // (the scalar one plain, for browsers too old to unpack). Every instance is made from the code
  // compiled once.
  const SimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0,
    10, 15, 1, 13, 0, 65, 0, 253, 16, 65, 0, 253, 16, 253, 188, 1, 11]);
  // Told once the page is parsed: the programs come after this script.
  let onePage = false, program = null;
  function chooseProgram() {
    onePage = !!document.getElementById('zarno2-code');
    const simd = typeof WebAssembly === 'object' && WebAssembly.validate(SimdProbe) &&
      (!onePage || typeof DecompressionStream === 'function');
    program = simd ? 'zarno2' : 'zarno2-scalar';
    document.documentElement.dataset.program = program;
  }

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
  let code = null;

  function loadProgram(then) {
    code = onePage ? compileInside(document.getElementById(program + '-code')) : compileFetched(program + '.wasm');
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
    script.onerror = () => { $('loading').hidden = true; say(program + '.js did not load: the show cannot start.'); };
    document.head.appendChild(script);
  }
  // The program loads after this script; a page with the program beside it cannot load it from disk.
  function ready() {
    if (typeof createZarno2 !== 'function') {
      $('loading').hidden = true;
      say(location.protocol === 'file:'
        ? 'This page cannot load its program from disk: open zarno2.html, beside it, instead.'
        : 'zarno2.js did not load: the show cannot start.');
      return;
    }
    if (location.protocol === 'file:' && !onePage) {
      $('loading').hidden = true;
      say('This page cannot load its program from disk: open zarno2.html, beside it, instead.');
      return;
    }
    programLoaded = true;
    preload();
    // A file dropped while the program loaded is the first one played.
    if (next) {
      const file = next;
      next = null;
      startRun(file);
      return;
    }
    // An address that answers the sound questions, or asks for them by hand, and the test hooks
    // start at once; otherwise the page waits for the play control.
    if (['sound', 'clock', 'log', 'frame'].some((name) => query.has(name))) {
      choice = query.get('sound') || 'ask';
      startRun(null);
    }
  }
  const start = () => {
    chooseProgram();
    if (location.protocol === 'file:' && !onePage) ready();
    else loadProgram(ready);
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', start);
  else start();
})();
