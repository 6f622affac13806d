// The audio output of the page: the show hands over each tick's samples with their place in the
// show's sound (in frames from its start), this ring buffer keeps them and the audio thread takes
// them out at the device's pace. The ring tells the page when it is full, and again when it has
// played itself down, for the page holds the show's clock meanwhile. Playing starts (and starts again after running dry) a short
// lead after the first samples arrive: that lead absorbs the page's lateness in handing over the
// next tick, and is all the latency the ring adds. Samples from another place than the one that
// follows (a seek) replace whatever the ring still holds of the old place.
class ZarnoRing extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const o = options.processorOptions;
    this.capacity = o.capacity;
    this.lead = o.lead;  // output frames of silence before the first samples play
    this.leadLeft = 0;
    this.baseStep = o.inputRate / sampleRate;  // input frames per output frame
    this.step = this.baseStep;
    // The device's clock and the page's drift apart a little: the stored level, smoothed over
    // about two seconds, steers the reading speed by at most 0.2% so that the level stays at
    // the lead plus half a tick, instead of growing into lag or shrinking into gaps.
    this.target = o.target;
    this.level = o.target;
    this.fullAt = o.full;  // more than this is full; the page hears when it is down to drainedAt
    this.drainedAt = o.drained;
    this.full = false;
    this.left = new Float32Array(this.capacity);
    this.right = new Float32Array(this.capacity);
    this.written = 0;  // frames written since the start
    this.read = 0;     // the read position in frames since the start (fractional when resampling)
    this.playing = false;
    this.dryRuns = 0;
    this.dropped = 0;  // frames lost to an overrun: the page handed over more than the ring holds
    this.flushed = 0;  // frames of an old place that a seek left unplayed
    this.place = 0;    // the show's place of frame 0 of the ring's count; the next one follows written
    // What was played, for the page's tests: runs of frames played one after the other, each with
    // its first frame's place, its frames, the FNV-1a hash of its 16-bit samples (left, right, as
    // little-endian bytes) and whether they were all silence.
    this.recording = o.recording;
    this.runs = [];
    this.counted = 0;  // frames up to here have been counted as played, dropped or flushed
    this.ping = 0;  // a ping from the page, answered from the next quantum the device plays
    this.port.onmessage = (e) => {
      if (e.data.report) this.port.postMessage({ report: this.report() });
      else if (e.data.ping) this.ping = e.data.ping;
      else if (e.data.skip) this.skip();
      else this.store(e.data.left, e.data.right, e.data.at);
    };
  }

  report() {
    this.count(Math.floor(this.read));
    const runs = this.runs.map(({ at, frames, hash, silent }) => ({ at, frames, hash, silent }));
    return { runs, dropped: this.dropped, flushed: this.flushed, dryRuns: this.dryRuns,
      held: this.written - this.counted };
  }

  // Frames before `upTo` that left the ring by being played go into the record.
  count(upTo) {
    upTo = Math.min(upTo, this.written);
    if (!this.recording || upTo <= this.counted) {
      this.counted = Math.max(this.counted, upTo);
      return;
    }
    let run = this.runs[this.runs.length - 1];
    if (!run || run.next !== this.place + this.counted) {
      run = { at: this.place + this.counted, frames: 0, hash: 0x811c9dc5, silent: true, next: 0 };
      this.runs.push(run);
    }
    let hash = run.hash;
    for (let i = this.counted; i < upTo; i++) {
      const at = i % this.capacity;
      for (const value of [this.left[at], this.right[at]]) {
        const sample = Math.round(value * 32768) & 0xFFFF;
        if (sample) run.silent = false;
        hash = Math.imul(hash ^ (sample & 0xFF), 16777619);
        hash = Math.imul(hash ^ (sample >> 8), 16777619);
      }
    }
    run.hash = hash >>> 0;
    run.frames += upTo - this.counted;
    run.next = this.place + upTo;
    this.counted = upTo;
  }

  // What the ring holds goes unplayed, as dropped.
  skip() {
    this.count(Math.floor(this.read));
    this.dropped += this.written - this.counted;
    this.counted = this.written;
    this.read = this.written;
    this.playing = false;
  }

  store(left, right, at) {
    this.count(Math.floor(this.read));
    if (this.written === 0) {
      this.place = at;
    } else if (at !== this.place + this.written) {
      this.flushed += this.written - this.counted;
      this.counted = this.written;
      this.read = this.written;
      this.playing = false;
      this.place = at - this.written;
    }
    // A ring overrun (the page was stalled and caught up) drops the oldest sound, not the newest.
    const excess = this.written + left.length - Math.floor(this.read) - (this.capacity - 2);
    let from = 0;
    if (excess > 0) {
      const to = Math.floor(this.read) + excess;
      from = Math.max(0, to - this.written);
      this.dropped += excess;
      this.counted = Math.max(this.counted, to);
      this.read = Math.max(this.read, to);
      this.port.postMessage({ dropped: this.dropped, at: currentTime });
    }
    for (let i = from; i < left.length; i++) {
      const to = (this.written + i) % this.capacity;
      this.left[to] = left[i];
      this.right[to] = right[i];
    }
    this.written += left.length;
    if (!this.full && this.written - this.read > this.fullAt) {
      this.full = true;
      this.port.postMessage({ full: true });
    }
  }

  steer(n) {
    const smoothing = Math.min(1, n / (2 * sampleRate));
    this.level += (this.written - this.read - this.level) * smoothing;
    const error = (this.level - this.target) / this.target;
    this.step = this.baseStep * (1 + Math.max(-0.002, Math.min(0.002, error * 0.004)));
  }

  process(inputs, outputs) {
    const outLeft = outputs[0][0], outRight = outputs[0][1] || outputs[0][0];
    const n = outLeft.length;
    if (this.ping) {
      this.port.postMessage({ pong: this.ping });
      this.ping = 0;
    }
    if (this.playing) this.steer(n);
    if (!this.playing && this.written - this.read >= 2) {
      this.playing = true;
      this.leadLeft = this.lead;
      this.level = this.target;
    }
    for (let i = 0; i < n; i++) {
      if (this.leadLeft > 0) {
        this.leadLeft--;
        outLeft[i] = 0;
        outRight[i] = 0;
        continue;
      }
      if (!this.playing || this.written - this.read < 2) {
        if (this.playing) {
          this.playing = false;
          this.dryRuns++;
          this.port.postMessage({ dryRuns: this.dryRuns, at: currentTime });
        }
        outLeft[i] = 0;
        outRight[i] = 0;
        continue;
      }
      const whole = Math.floor(this.read), part = this.read - whole;
      const a = whole % this.capacity, b = (whole + 1) % this.capacity;
      outLeft[i] = this.left[a] + (this.left[b] - this.left[a]) * part;
      outRight[i] = this.right[a] + (this.right[b] - this.right[a]) * part;
      this.read += this.step;
    }
    if (this.recording) this.count(Math.floor(this.read));
    if (this.full && this.written - this.read <= this.drainedAt) {
      this.full = false;
      this.port.postMessage({ full: false });
    }
    return true;
  }
}
registerProcessor('zarno-ring', ZarnoRing);
