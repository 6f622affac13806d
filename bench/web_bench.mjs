// The page's figures on this machine: download sizes, the time from navigation to the first
// picture and to the first frame of the show, and the whole virtual show in the page against the
// desktop's headless show, run alternately; medians of the runs.
//   node bench/web_bench.mjs BUILD_DIR WEB_BUILD_DIR [RUNS]
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

const [build, webBuild] = process.argv.slice(2, 4).map((p) => resolve(p));
const runsText = process.argv[4];
const runs = Number(runsText || 7);
const here = dirname(fileURLToPath(import.meta.url));
const driver = join(here, '..', 'tests', 'web', 'drive_page.mjs');
const chromium = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;

console.log('Download (raw / gzip -9):');
for (const name of ['zarno2.wasm', 'zarno2.js', 'index.html', 'zarno2.html']) {
  const bytes = readFileSync(join(webBuild, name));
  console.log(`  ${name.padEnd(12)} ${String(bytes.length).padStart(9)} B (${kb(bytes.length)})   ${String(gzipSync(bytes, { level: 9 }).length).padStart(8)} B gzipped (${kb(gzipSync(bytes, { level: 9 }).length)})`);
}
const separate = ['zarno2.wasm', 'zarno2.js', 'index.html'].reduce((n, f) => n + gzipSync(readFileSync(join(webBuild, f)), { level: 9 }).length, 0);
console.log(`  index.html + zarno2.js + zarno2.wasm, gzipped: ${kb(separate)}`);

function page(query, until = 'done') {
  const profile = mkdtempSync(join(tmpdir(), 'zarno2-bench-'));
  try {
    const r = spawnSync('node', [driver, `--chromium=${chromium}`, `--profile=${profile}`,
      `--url=file://${join(webBuild, 'zarno2.html')}${query}`, `--until=${until}`,
      `--report=Object.fromEntries(performance.getEntriesByType('mark').map(m => [m.name, m.startTime]))`],
    { encoding: 'utf8', env: { ...process.env, TMPDIR: profile } });
    if (r.status !== 0) throw new Error(`the page did not run: ${r.stderr}`);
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

const firstPicture = [], pageShow = [], pageProgram = [], desktopShow = [];
for (let i = 0; i < runs; i++) {
  // On the page's own clock the first picture comes at the program's first wait; the virtual
  // clock hands the page the control only at the end.
  firstPicture.push(page('?sound=none&frame=1', 'held 1')['zarno2-first-picture']);
  const marks = page('?clock=virtual&sound=none');
  pageShow.push(marks['zarno2-end']);
  pageProgram.push(marks['zarno2-end'] - marks['zarno2-program']);
  desktopShow.push(desktop());
}
console.log(`\nMedians of ${runs} alternating runs, single-file page from disk in headless Chromium:`);
console.log(`  navigation to the first picture (the text screen): ${median(firstPicture).toFixed(0)} ms`);
console.log(`  whole virtual show, page, navigation to the end: ${median(pageShow).toFixed(0)} ms`);
console.log(`  whole virtual show, page, the program's start to its end: ${median(pageProgram).toFixed(0)} ms`);
console.log(`  whole virtual show, desktop headless process: ${median(desktopShow).toFixed(0)} ms`);
console.log(`  page / desktop: ${(median(pageProgram) / median(desktopShow)).toFixed(2)}`);
