// Opens a page in headless Chromium (over the DevTools protocol) or Firefox (over WebDriver
// BiDi), both through puppeteer-core, waits until the page's frame log shows a line, and
// reports what the page shows:
//   node drive_page.mjs (--chromium[=PATH] | --firefox[=PATH]) --profile=DIR --url=URL --until=LINE
//                       [--size=WIDTHxHEIGHT] [--screenshot=FILE.png] [--report=EXPRESSION]
//                       [--wait=MILLISECONDS] [--pick=FILE] [--steps=STEP,STEP...]
//                       [--before=SCRIPT] [--autoplay] [--flag=CHROMIUM_FLAG]...
//                       [--serve=DIR] [--network=MS,KBITS] [--sound-server]
// LINE is a line of the frame log to wait for ("done", "held 705"), or nothing to end after the
// steps; a message in the page ends the wait too. When the wait's time (four minutes unless
// given) runs out first, the driver fails: "waited N s for LINE" on standard error, and exit
// status 1. With --pick, the file is then picked with the page's file button, and the wait goes
// on until the frame log shows the line once more, or a message. With --steps, once the page
// shows its first picture (the text screen) or its poster, the steps are taken in turn: key:K
// types the key K (key:comma a comma, key:shift+F12 with Shift held), click:COLUMN.ROW clicks
// the middle of that cell of the text screen (double:COLUMN.ROW double-clicks it), press:ID
// clicks the element with that id, hover moves the pointer onto the picture, line:LINE waits
// for that line of the frame log, frame waits for the show's first frame, wait:MS waits,
// hide:MS puts another tab in front of the page for that long, eval:EXPRESSION runs the
// expression in the page (and waits for its promise). --before runs a script in the page before
// the page's own; --autoplay lets the page's sound start without a click. With --serve, the
// files of DIR are served over HTTP on the loopback (the wasm as application/wasm, with its
// length) and URL is a path in it; --network gives every answer that latency and throughput.
// With --sound-server the page's sound plays into the null sink of a PulseAudio server of the
// driver's own, paced by the clock as a sound card is, for a machine without one (Firefox plays
// Web Audio only through a sound server).
// A browser given without a path is found on PATH (chromium; firefox-esr or firefox).
// Prints the page's message on the first line, then the frame log, then (with --report) the
// value of the expression in the page as JSON on a last line.
//
// The browser's profile is DIR, which the caller makes and removes; the browser and every
// process it started end with the driver, also when the driver is ended by SIGTERM or SIGINT.
import { spawn } from 'node:child_process';
import { accessSync, constants, existsSync, mkdirSync, readFile, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { delimiter, extname, join, normalize } from 'node:path';

let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch (e) {
  process.stderr.write('drive_page: puppeteer-core is not installed beside this script: run make web-deps\n');
  process.exit(1);
}

const options = { size: '1280x960', wait: '240000', flag: [] };
for (const arg of process.argv.slice(2)) {
  const [, name, value] = arg.match(/^--([a-z-]+)(?:=(.*))?$/s) || [];
  if (!name) throw new Error(`drive_page: cannot read the argument ${arg}`);
  if (name === 'flag') options.flag.push(value);
  else options[name] = value === undefined ? true : value;
}
const { profile, url, until, screenshot, report } = options;
const [width, height] = options.size.split('x').map(Number);
const firefox = options.firefox !== undefined;
if (firefox === (options.chromium !== undefined)) {
  process.stderr.write('drive_page: give one browser, --chromium or --firefox\n');
  process.exit(1);
}
// A browser given without its path is the first of its names on PATH.
function onPath(names) {
  for (const name of names)
    for (const dir of (process.env.PATH || '').split(delimiter)) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch (e) { /* not here */ }
    }
  process.stderr.write(`drive_page: no ${names.join(' or ')} on PATH (make web-deps installs it)\n`);
  process.exit(1);
}
const executable = firefox ? (options.firefox === true ? onPath(['firefox-esr', 'firefox']) : options.firefox)
  : (options.chromium === true ? onPath(['chromium']) : options.chromium);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const seconds = (ms) => Number(ms) / 1000;

function launchOptions(env) {
  const common = { headless: true, env, userDataDir: profile, defaultViewport: { width, height, deviceScaleFactor: 1 },
    handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false, protocolTimeout: Number(options.wait) + 60000 };
  if (firefox) {
    const prefs = {};
    if (options.autoplay) Object.assign(prefs, { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0 });
    return { ...common, browser: 'firefox', executablePath: executable, extraPrefsFirefox: prefs };
  }
  // Without these Chromium reaches out to the network at start, which a closed machine refuses.
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--force-color-profile=srgb', `--window-size=${width},${height}`,
    ...options.flag];
  if (options.autoplay) args.push('--autoplay-policy=no-user-gesture-required');
  // Chromium's sandbox cannot run as root; a user keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return { ...common, browser: 'chrome', executablePath: executable, pipe: true, args };
}

// A PulseAudio server with a null sink, its files in the profile: the socket its address.
let soundServer = null;
async function startSoundServer() {
  const home = join(profile, 'sound-server'), socket = join(home, 'native');
  mkdirSync(join(home, 'config'), { recursive: true });
  soundServer = spawn(onPath(['pulseaudio']), ['-n', '--daemonize=no', '--use-pid-file=no', '--exit-idle-time=-1',
    '--disallow-exit', '--log-target=stderr', '-L', 'module-null-sink', '-L',
    `module-native-protocol-unix auth-anonymous=1 socket=${socket}`],
  { stdio: 'ignore', env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, 'config'), XDG_RUNTIME_DIR: home } });
  const deadline = Date.now() + 20000;
  while (!existsSync(socket)) {
    if (soundServer.exitCode !== null || Date.now() >= deadline) throw new Error('the sound server did not start');
    await sleep(20);
  }
  return { ...process.env, PULSE_SERVER: `unix:${socket}` };
}
function stopSoundServer() {
  if (soundServer && soundServer.exitCode === null) soundServer.kill('SIGKILL');
}

let browser = null;
let child = null;  // the browser's process, the leader of its process group

// The browser's whole process group, at once.
function killBrowser() {
  if (!child) return;
  try {
    process.kill(-child.pid, 'SIGKILL');
  } catch (e) {
    // the group has ended already
  }
}

const Types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
let server = null;
// A file of DIR as the answer, after the network's latency and at its throughput.
function serve(dir) {
  const [latency, kbits] = options.network ? options.network.split(',').map(Number) : [0, 0];
  server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    readFile(join(dir, path), async (error, data) => {
      await sleep(latency);
      if (error || path.includes('..')) {
        response.writeHead(404);
        response.end();
        return;
      }
      response.writeHead(200, { 'Content-Type': Types[extname(path)] || 'application/octet-stream',
        'Content-Length': data.length, 'Cache-Control': 'no-store' });
      if (!kbits) {
        response.end(data);
        return;
      }
      const Chunk = 16384, bytesPerMs = kbits / 8;
      for (let at = 0; at < data.length && !response.destroyed; at += Chunk) {
        response.write(data.subarray(at, at + Chunk));
        await sleep(Math.min(Chunk, data.length - at) / bytesPerMs);
      }
      response.end();
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

async function evaluate(page, expression) {
  return page.evaluate(expression);
}

async function waitUntil(page, expression, what) {
  const deadline = Date.now() + Number(options.wait);
  while (!(await evaluate(page, expression))) {
    if (Date.now() >= deadline) throw new Error(`waited ${seconds(options.wait)} s for ${what}`);
    await sleep(25);
  }
}

async function boxOf(page, id) {
  return JSON.parse(await evaluate(page, `JSON.stringify(document.getElementById('${id}').getBoundingClientRect())`));
}

async function takeStep(page, step) {
  const colon = step.indexOf(':');
  const kind = colon < 0 ? step : step.slice(0, colon);
  const value = colon < 0 ? '' : step.slice(colon + 1);
  if (kind === 'key') {
    const parts = value.split('+');
    const key = parts.pop();
    for (const modifier of parts) await page.keyboard.down(modifier === 'shift' ? 'Shift' : modifier === 'alt' ? 'Alt' : modifier);
    await page.keyboard.press(key === 'comma' ? ',' : key);
    for (const modifier of parts.reverse()) await page.keyboard.up(modifier === 'shift' ? 'Shift' : modifier === 'alt' ? 'Alt' : modifier);
  } else if (kind === 'click' || kind === 'double') {
    const [column, row] = value.split('.').map(Number);
    const box = await boxOf(page, 'screen');
    await page.mouse.click(box.left + (column + 0.5) * box.width / 80, box.top + (row + 0.5) * box.height / 25,
      { count: kind === 'double' ? 2 : 1 });
  } else if (kind === 'press') {
    const box = await boxOf(page, value);
    await page.mouse.click(box.left + box.width / 2, box.top + box.height / 2);
  } else if (kind === 'hover') {
    const box = await boxOf(page, 'screen');
    for (const dx of [0, 8]) await page.mouse.move(box.left + box.width / 2 + dx, box.top + box.height / 2);
  } else if (kind === 'line') {
    await waitUntil(page, `document.getElementById('framelog').textContent.split('\\n').includes(${JSON.stringify(value)})`, value);
  } else if (kind === 'frame') {
    await waitUntil(page, "performance.getEntriesByName('zarno2-first-frame').length > 0", "the page's zarno2-first-frame");
  } else if (kind === 'wait') {
    await sleep(Number(value));
  } else if (kind === 'hide') {
    const other = await browser.newPage();
    await other.bringToFront();
    await sleep(Number(value));
    await other.close();
    await page.bringToFront();
  } else if (kind === 'eval') {
    await evaluate(page, value);
  } else {
    throw new Error(`drive_page: no step ${step}`);
  }
}

async function takeSteps(page, steps) {
  // The steps begin on the first picture (the text screen), or on the poster once the program
  // is loaded, for a page that waits for its play control.
  await waitUntil(page, `performance.getEntriesByName('zarno2-first-picture').length > 0 ||
      (document.body.classList.contains('poster') && document.getElementById('loading').hidden)`,
  "the page's first picture or its poster");
  await sleep(300);  // the start-up lines and the question come at once after the first picture
  for (const step of steps) await takeStep(page, step);
}

async function main() {
  const address = options.serve ? `http://127.0.0.1:${await serve(options.serve)}/${url}` : url;
  const env = options['sound-server'] ? await startSoundServer() : process.env;
  browser = await puppeteer.launch(launchOptions(env));
  child = browser.process();
  const [page] = await browser.pages();
  // Firefox keeps the first tab at its window's size until a size is asked for.
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  if (options.before) await page.evaluateOnNewDocument(options.before);
  await page.goto(address, { waitUntil: 'domcontentloaded', timeout: Number(options.wait) });
  const probe = `JSON.stringify([(document.getElementById('message') || {}).textContent || '',
                                 (document.getElementById('framelog') || {}).textContent || ''])`;
  let message = '', log = '';
  const look = async () => { [message, log] = JSON.parse((await evaluate(page, probe)) || '["",""]'); };
  const waitFor = async (times) => {
    const deadline = Date.now() + Number(options.wait);
    for (;;) {
      await look();
      if (message || log.split('\n').filter((line) => line === until).length >= times) return;
      if (Date.now() >= deadline) throw new Error(`waited ${seconds(options.wait)} s for ${until}`);
      await sleep(50);
    }
  };
  if (options.steps) await takeSteps(page, options.steps.split(','));
  if (until) await waitFor(1);
  else await look();
  if (options.pick) {
    await (await page.$('#file')).uploadFile(options.pick);
    await waitFor(2);
  }
  // Two frames of the page's own, so that the canvas shown is the one written last.
  await evaluate(page, 'new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))');
  if (screenshot) writeFileSync(screenshot, await page.screenshot({ type: 'png' }));
  let reported = '';
  if (report) reported = ((await evaluate(page, `Promise.resolve(${report}).then((value) => JSON.stringify(value))`)) || 'null') + '\n';
  process.stdout.write(message.replace(/\n/g, ' ') + '\n' + log + reported);
}

const timer = setTimeout(() => { process.stderr.write('drive_page: no answer from the browser\n'); finish(1); },
  Number(options.wait) + 40000);
// Ended from outside (a test's time limit), the browser goes too.
for (const signal of ['SIGTERM', 'SIGINT']) {
  process.on(signal, () => {
    killBrowser();
    stopSoundServer();
    process.exit(1);
  });
}
async function finish(code) {
  clearTimeout(timer);
  if (server) server.close();
  const killer = setTimeout(killBrowser, 5000);
  try {
    if (browser) await browser.close();
  } catch (e) {
    killBrowser();
  }
  clearTimeout(killer);
  killBrowser();
  stopSoundServer();
  process.exit(code);
}
main().then(() => finish(0), (e) => { process.stderr.write(`drive_page: ${e.message}\n`); finish(1); });
