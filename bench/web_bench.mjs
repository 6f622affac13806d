// The page's figures on this machine, in headless Chromium and Firefox: download sizes; the
// page's start, served over the loopback (as fast as it goes, and at 40 ms and 20 Mbit/s) and
// opened from disk as the one file, up to the program's code compiled, its start and its first
// picture; the whole virtual show in the page against the desktop's headless show, run
// alternately; and moves on the page's seek bar, paused on the page's own clock, from the input
// to the frame on the canvas: the first (past what was played, so the show is mapped) and 30 to
// random frames after it. Medians of the runs.
//   node bench/web_bench.mjs BUILD_DIR WEB_BUILD_DIR [RUNS]
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const [build, webBuild] = process.argv.slice(2, 4).map((p) => resolve(p));
const runs = Number(process.argv[4] || 5);
const here = dirname(fileURLToPath(import.meta.url));
const driver = join(here, '..', 'tests', 'web', 'drive_page.mjs');
const browsers = ['chromium', 'firefox'];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
const size = (name) => readFileSync(join(webBuild, name)).length;
const gzipped = (name) => gzipSync(readFileSync(join(webBuild, name)), { level: 9 }).length;

console.log('Download (raw / gzip -9):');
for (const name of ['index.html', 'zarno2.js', 'zarno2.wasm', 'zarno2-scalar.js', 'zarno2-scalar.wasm', 'zarno2.html'])
  console.log(`  ${name.padEnd(19)} ${String(size(name)).padStart(9)} B (${kb(size(name))})   ${String(gzipped(name)).padStart(8)} B gzipped (${kb(gzipped(name))})`);
const served = ['index.html', 'zarno2.js', 'zarno2.wasm'];
console.log(`  served with SIMD (index.html, zarno2.js, zarno2.wasm): ${kb(served.reduce((n, f) => n + size(f), 0))}, ` +
  `${kb(served.reduce((n, f) => n + gzipped(f), 0))} gzipped`);

// The page's marks, the first of each name: the code compiled, the program's start, its first
// picture, its end.
const Marks = `Object.fromEntries(performance.getEntriesByType('mark').reverse().map(m => [m.name, m.startTime]))`;
function page(browser, url, { until = 'done', serve, network, steps, report = Marks } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'zarno2-bench-'));
  try {
    const args = [driver, `--${browser}`, `--profile=${profile}`, `--url=${url}`, `--until=${until}`, `--report=${report}`];
    if (serve) args.push(`--serve=${webBuild}`);
    if (network) args.push(`--network=${network}`);
    if (steps) args.push(`--steps=${steps}`);
    const r = spawnSync('node', args, { encoding: 'utf8', env: { ...process.env, TMPDIR: profile } });
    if (r.status !== 0) throw new Error(`the page did not run in ${browser}: ${r.stderr}`);
    const lines = r.stdout.trim().split('\n');
    return JSON.parse(lines[lines.length - 1]);
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
}

function desktop() {
  const start = process.hrtime.bigint();
  const r = spawnSync(join(build, 'zarno2'), ['--headless', '--sound', 'none'], { encoding: 'utf8' });
  if (r.status !== 0) throw new Error(`the desktop show failed: ${r.stderr}`);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

// Paused, each move sets the seek bar as a drag does; it has landed when the frame log tells its
// frame, and is on the canvas at the browser's next frame after that.
const Moves = `(async () => {
  const $ = (id) => document.getElementById(id);
  const log = $('framelog'), seek = $('seek');
  const shown = (n, from) => new Promise((resolve) => {
    const seen = () => log.textContent.slice(from).split('\\n').some((line) => line.startsWith(n + ' '));
    const painted = () => requestAnimationFrame(() => resolve(performance.now()));
    if (seen()) return painted();
    const watch = new MutationObserver(() => { if (seen()) { watch.disconnect(); painted(); } });
    watch.observe(log, { childList: true, characterData: true, subtree: true });
  });
  $('play-pause').click();
  while (!document.body.classList.contains('paused')) await new Promise((r) => setTimeout(r, 10));
  let seed = 2291;
  const random = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  const targets = [2200];
  for (let i = 0; i < 30; i++) targets.push(1 + Math.floor(random() * 2291));
  const times = [];
  for (const n of targets) {
    const from = log.textContent.length, input = performance.now();
    seek.value = n;
    seek.dispatchEvent(new Event('input'));
    times.push((await shown(n, from)) - input);
  }
  return times;
})()`;

// On the page's own clock the first picture comes as the program writes its first line; held on
// frame 1, the visit ends there.
const FirstPicture = '?sound=none&frame=1';
const Network = [40, 20000];
const figures = Object.fromEntries(browsers.map((b) => [b, { loopback: [], network: [], oneFile: [], show: [], first: [], median: [], worst: [] }]));
const desktopShow = [];
for (let i = 0; i < runs; i++) {
  for (const b of browsers) {
    const f = figures[b];
    f.loopback.push(page(b, `index.html${FirstPicture}`, { until: 'held 1', serve: true }));
    f.network.push(page(b, `index.html${FirstPicture}`, { until: 'held 1', serve: true, network: Network.join(',') }));
    f.oneFile.push(page(b, `file://${join(webBuild, 'zarno2.html')}${FirstPicture}`, { until: 'held 1' }));
    const marks = page(b, `file://${join(webBuild, 'zarno2.html')}?clock=virtual&sound=none`);
    f.show.push(marks['zarno2-end'] - marks['zarno2-program']);
    desktopShow.push(desktop());
    const moves = page(b, 'index.html?sound=none&log=1', { serve: true, until: '', steps: 'frame,wait:1000', report: Moves });
    const after = moves.slice(1).sort((x, y) => x - y);
    f.first.push(moves[0]);
    f.median.push(after[Math.floor(after.length / 2)]);
    f.worst.push(after[after.length - 1]);
  }
}

const ms = (x) => `${x.toFixed(0)} ms`.padStart(7);
const transfer = (bytes) => (bytes * 8) / Network[1];
const floor = 2 * Network[0] + transfer(size('index.html')) + Network[0] + transfer(size('zarno2.js') + size('zarno2.wasm'));
for (const b of browsers) {
  const f = figures[b];
  console.log(`\n${b}: the page's start, from the navigation; medians of ${runs} runs:`);
  console.log('                                          code compiled   program starts   first picture');
  const line = (label, list) => console.log(`  ${label.padEnd(40)} ${ms(median(list.map((m) => m['zarno2-compiled'])))}         ` +
    `${ms(median(list.map((m) => m['zarno2-program'])))}          ${ms(median(list.map((m) => m['zarno2-first-picture'])))}`);
  line('served, loopback', f.loopback);
  line(`served, ${Network[0]} ms and ${Network[1] / 1000} Mbit/s`, f.network);
  line('zarno2.html from disk', f.oneFile);
  console.log(`  (on that network the three files alone take about ${floor.toFixed(0)} ms)`);
  console.log(`${b}: the whole virtual show, the program's start to its end: ${ms(median(f.show))}; ` +
    `the desktop's headless process: ${ms(median(desktopShow))}; page / desktop: ${(median(f.show) / median(desktopShow)).toFixed(2)}`);
  console.log(`${b}: moves on the seek bar, paused, input to the frame on the canvas: the first (maps the show) ` +
    `${ms(median(f.first))}; 30 random after it: median ${ms(median(f.median))}, worst ${ms(median(f.worst))} ` +
    `(the worst of any run ${ms(Math.max(...f.worst))})`);
}
