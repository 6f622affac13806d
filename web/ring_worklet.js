// The audio output of the page: the show hands over each tick's samples, this ring buffer keeps
// them and the audio thread takes them out at the device's pace. Playing starts (and starts
// again after running dry) a short lead after the first samples arrive: that lead absorbs the
// page's lateness in handing over the next tick, and is all the latency the ring adds.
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
    this.left = new Float32Array(this.capacity);
    this.right = new Float32Array(this.capacity);
    this.written = 0;  // frames written since the start
    this.read = 0;     // the read position in frames since the start (fractional when resampling)
    this.playing = false;
    this.dryRuns = 0;
    this.dropped = 0;
    this.port.onmessage = (e) => this.store(e.data.left, e.data.right);
  }

  store(left, right) {
    for (let i = 0; i < left.length; i++) {
      const at = (this.written + i) % this.capacity;
      this.left[at] = left[i];
      this.right[at] = right[i];
    }
    this.written += left.length;
    // A ring overrun (the page was stalled and caught up) drops the oldest sound, not the newest.
    if (this.written - this.read > this.capacity - 2) {
      const excess = Math.ceil(this.written - this.read - (this.capacity - 2));
      this.read += excess;
      this.dropped += excess;
      this.port.postMessage({ dropped: this.dropped, at: currentTime });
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
    return true;
  }
}
registerProcessor('zarno-ring', ZarnoRing);
