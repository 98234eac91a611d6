#!/usr/bin/env python3
"""Every benchmark of the game in one go: what `./run bench` runs after building release.

    bench/suite.py [--build build/release] [--out bench/out] [--runs K] [--core N] [--quick]
                   [--only micro,swarm,valley,render,game]

Writes into --out (default bench/out/):
  summary.txt          the figures in short, also printed at the end
  results.json         every figure of every run
  micro.json/.csv      the micro-benchmarks (ewbench, Google Benchmark's JSON and a CSV of it)
  swarm.csv            the swarm workload (bench/swarm.md of the design notes), N = 100 ... 2000,
                       K runs each, and the medians
  valley.csv           the Valley with N extra wolves around the player (emberwing-bench valley N),
                       the player's dragon with its two won mates following it, as in the game,
                       and the same without mates (--mates 0) for their cost, the two runs of a
                       pair back to back; K pairs each, and the medians
  render.txt           the Valley drawn at quality 2 (emberwing-bench valley --render): heap
                       allocations per frame, draw calls, triangles, start-up, peak memory
  valley-report.json   the game's own report of 600 frames of the Valley at quality 2, drawn
  valley-q2.png        its last frame
  swarm.svg/.png, valley.svg/.png   frame time against monster count, the 16.7 ms frame drawn in
                       (drawn by `emberwing-bench plot`)
Progress goes to stderr, one line per step. --core pins every run to that core (taskset);
--quick makes one run of each with fewer frames, to check that everything works.
Python's standard library only.
"""

import argparse
import csv
import json
import os
import re
import statistics
import subprocess
import sys
import time

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
SWARM_SIZES = (100, 500, 1000, 2000)
VALLEY_WOLVES = (0, 250, 500, 1000, 2000)
VALLEY_MATES = 2  # the most a player wins through the mating button
FRAME_BUDGET_MS = 1000.0 / 60


class Suite:
    def __init__(self, args):
        self.args = args
        self.build = os.path.abspath(args.build)
        self.out = os.path.abspath(args.out)
        self.started = time.monotonic()
        self.step = 0
        self.steps = 0
        self.results = {}
        os.makedirs(self.out, exist_ok=True)

    def progress(self, what):
        self.step += 1
        elapsed = time.monotonic() - self.started
        print("[%d/%d %4.0fs] %s" % (self.step, self.steps, elapsed, what), file=sys.stderr,
              flush=True)

    def run(self, cmd, capture=True):
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
        if self.args.core is not None:
            cmd = ["taskset", "-c", str(self.args.core)] + cmd
        proc = subprocess.run(cmd, env=env, text=True, cwd=ROOT,
                              stdout=subprocess.PIPE if capture else None)
        if proc.returncode != 0:
            sys.exit("bench: failed (exit %d): %s" % (proc.returncode, " ".join(cmd)))
        return proc.stdout

    def bin(self, name):
        return os.path.join(self.build, name)

    def fields(self, line):
        """key=value pairs of a scenario's line, numbers as floats."""
        out = {}
        for key, value in re.findall(r"(\w+)=(\S+)", line):
            try:
                out[key] = float(value)
            except ValueError:
                out[key] = value
        return out

    # --- the parts ---

    def micro(self):
        self.progress("micro-benchmarks (ewbench)")
        path = os.path.join(self.out, "micro.json")
        cmd = [self.bin("ewbench"), "--benchmark_out=" + path, "--benchmark_out_format=json"]
        if self.args.quick:
            cmd.append("--benchmark_min_time=0.01")
        self.run(cmd, capture=False)
        data = json.load(open(path))
        rows = [(b["name"], b.get("real_time"), b.get("cpu_time"), b.get("time_unit"),
                 b.get("iterations")) for b in data.get("benchmarks", [])]
        with open(os.path.join(self.out, "micro.csv"), "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["name", "real_time", "cpu_time", "unit", "iterations"])
            w.writerows(rows)
        self.results["micro"] = [dict(zip(("name", "real_time", "cpu_time", "unit",
                                           "iterations"), r)) for r in rows]

    @staticmethod
    def medians(samples):
        median = {}
        for key in samples[0]:
            values = [s[key] for s in samples if isinstance(s.get(key), float)]
            if len(values) == len(samples):
                median[key] = statistics.median(values)
        return median

    def repeated(self, name, label, cmd, runs):
        samples = []
        for i in range(runs):
            self.progress("%s, run %d of %d" % (label, i + 1, runs))
            line = self.run(cmd).strip().splitlines()[-1]
            samples.append(self.fields(line))
        return samples, self.medians(samples)

    def paired(self, label, cmds, runs):
        """Runs the commands one after the other, `runs` times over, so that whatever else
        loads the machine weighs on each alike; the samples and medians of each."""
        samples = [[] for _ in cmds]
        for i in range(runs):
            for k, (what, cmd) in enumerate(cmds):
                self.progress("%s, %s, run %d of %d" % (label, what, i + 1, runs))
                line = self.run(cmd).strip().splitlines()[-1]
                samples[k].append(self.fields(line))
        return [(s, self.medians(s)) for s in samples]

    def swarm(self):
        table = []
        for n in SWARM_SIZES:
            samples, median = self.repeated("swarm", "swarm N=%d" % n,
                                            [self.bin("emberwing-bench"), "swarm", str(n)],
                                            self.runs)
            table.append({"N": n, "runs": samples, "median": median})
        self.results["swarm"] = table
        keys = ["frame_ms", "physics_ms", "script_ms", "bullet_ms", "rss_mb", "chasing",
                "standing", "strikes"]
        self.write_csv("swarm.csv", "N", table, keys)

    def valley(self):
        table = []
        frames = ["--frames", "300"] if self.args.quick else []
        for n in VALLEY_WOLVES:
            cmd = [self.bin("emberwing-bench"), "valley", str(n)] + frames
            (samples, median), (alone, alone_median) = self.paired(
                "Valley with %d extra wolves" % n,
                [("%d mates" % VALLEY_MATES, cmd + ["--mates", str(VALLEY_MATES)]),
                 ("no mates", cmd + ["--mates", "0"])], self.runs)
            table.append({"N": n, "runs": samples, "median": median,
                          "without_mates": {"runs": alone, "median": alone_median}})
        self.results["valley"] = table
        keys = ["mates", "mates_following", "mates_fighting", "monsters", "active", "chasing",
                "striking", "frame_median_ms", "frame_p99_ms", "logic_median_ms", "logic_p99_ms",
                "anim_median_ms", "cpu_median_ms", "allocs_per_frame", "hud_allocs_per_frame",
                "startup_ms", "peak_rss_mb"]
        with open(os.path.join(self.out, "valley.csv"), "w", newline="") as f:
            w = csv.writer(f)
            w.writerow(["N", "run"] + keys)
            for row in table:
                for part in (row, row["without_mates"]):
                    for i, run in enumerate(part["runs"]):
                        w.writerow([row["N"], i + 1] + [run.get(k, "") for k in keys])
                    w.writerow([row["N"], "median"] + [part["median"].get(k, "") for k in keys])

    def render(self):
        self.progress("the Valley drawn at quality 2, allocations counted (a few minutes on "
                      "one core)")
        frames = "100" if self.args.quick else "600"
        line = self.run([self.bin("emberwing-bench"), "valley", "--render", "--quality", "2",
                         "--frames", frames]).strip().splitlines()[-1]
        open(os.path.join(self.out, "render.txt"), "w").write(line + "\n")
        self.results["render"] = self.fields(line)

    def game(self):
        self.progress("the game's report of the Valley at quality 2, drawn")
        report = os.path.join(self.out, "valley-report.json")
        frames = "120" if self.args.quick else "600"
        self.run([self.bin("emberwing"), "--headless", "--mute", "--scene", "Valley",
                  "--quality", "2", "--width", "1280", "--height", "720", "--frames", frames,
                  "--content", os.path.join(ROOT, "content"),
                  "--screenshot", os.path.join(self.out, "valley-q2.png"), "--report", report])
        self.results["game"] = json.load(open(report))

    # --- output ---

    def write_csv(self, name, key, table, fields):
        with open(os.path.join(self.out, name), "w", newline="") as f:
            w = csv.writer(f)
            w.writerow([key, "run"] + fields)
            for row in table:
                for i, run in enumerate(row["runs"]):
                    w.writerow([row[key], i + 1] + [run.get(k, "") for k in fields])
                w.writerow([row[key], "median"] + [row["median"].get(k, "") for k in fields])

    def plot(self, name, figure):
        path = os.path.join(self.out, name + ".json")
        json.dump(figure, open(path, "w"), indent=1)
        self.run([self.bin("emberwing-bench"), "plot", path, os.path.join(self.out, name)])
        os.remove(path)

    def plots(self):
        budget = [{"y": FRAME_BUDGET_MS, "name": "16.7 ms: one frame at 60 Hz"}]
        if "swarm" in self.results:
            rows = self.results["swarm"]
            self.plot("swarm", {
                "title": "Swarm: cost per frame against monster count (median of %d runs)"
                         % self.runs,
                "x": "monsters", "y": "milliseconds per frame", "lines": budget,
                "series": [{"name": label, "points": [[r["N"], r["median"][key]] for r in rows]}
                           for key, label in (("frame_ms", "frame (steps + physics)"),
                                              ("physics_ms", "physics step"),
                                              ("script_ms", "game code"))]})
        if "valley" in self.results:
            rows = self.results["valley"]
            self.plot("valley", {
                "title": "Valley, headless, the dragon and its mates: frame time against monster "
                         "count (median of %d runs)"
                         % self.runs,
                "x": "monsters in the scene", "y": "milliseconds per frame", "lines": budget,
                "series": [{"name": label,
                            "points": [[r["median"]["monsters"], r["median"][key]] for r in rows]}
                           for key, label in (("frame_p99_ms", "frame, 99th percentile"),
                                              ("frame_median_ms", "frame, median"),
                                              ("logic_median_ms", "game code and physics, median"))]
                          + [{"name": "frame, median, without the mates",
                              "points": [[r["median"]["monsters"],
                                          r["without_mates"]["median"]["frame_median_ms"]]
                                         for r in rows]}]})

    def summary(self):
        lines = ["Emberwing benchmarks, %s" % time.strftime("%Y-%m-%d %H:%M"), ""]
        if "swarm" in self.results:
            lines.append("swarm (median of %d runs):" % self.runs)
            for r in self.results["swarm"]:
                m = r["median"]
                lines.append("  N=%-5d frame %.2f ms  physics %.2f ms  game code %.2f ms  "
                             "rss %.0f MB  chasing %.0f  standing %.0f  strikes %.0f" % (
                                 r["N"], m["frame_ms"], m["physics_ms"], m["script_ms"],
                                 m["rss_mb"], m["chasing"], m["standing"], m["strikes"]))
        if "valley" in self.results:
            lines.append("Valley, headless, N extra wolves, the player's dragon and %d mates "
                         "(median of %d runs):" % (VALLEY_MATES, self.runs))
            for r in self.results["valley"]:
                m = r["median"]
                lines.append("  N=%-5d monsters %.0f  frame median %.3f ms  p99 %.3f ms  "
                             "chasing %.0f  striking %.0f  allocations per frame %.2f (steady, "
                             "HUD changing: %.2f)" % (
                                 r["N"], m["monsters"], m["frame_median_ms"], m["frame_p99_ms"],
                                 m["chasing"], m["striking"], m["allocs_per_frame"],
                                 m["hud_allocs_per_frame"]))
            lines.append("the mates' cost in the Valley: %d mates following against none, "
                         "run back to back (median of %d pairs):" % (VALLEY_MATES, self.runs))
            for r in self.results["valley"]:
                m, a = r["median"], r["without_mates"]["median"]
                lines.append("  N=%-5d following %.0f  fighting %.0f  frame median %+.3f ms "
                             "(%.3f without)  CPU %+.3f ms  game code and physics %+.3f ms  "
                             "animators %+.3f ms  allocations per frame %+.2f" % (
                                 r["N"], m["mates_following"], m["mates_fighting"],
                                 m["frame_median_ms"] - a["frame_median_ms"],
                                 a["frame_median_ms"], m["cpu_median_ms"] - a["cpu_median_ms"],
                                 m["logic_median_ms"] - a["logic_median_ms"],
                                 m["anim_median_ms"] - a["anim_median_ms"],
                                 m["allocs_per_frame"] - a["allocs_per_frame"]))
        if "render" in self.results:
            m = self.results["render"]
            lines.append("Valley drawn at quality 2, 1280x720 (emberwing-bench valley --render):")
            lines.append("  frame median %.1f ms (CPU %.1f ms)  draw calls %.0f  triangles %.0f  "
                         "start-up to the first frame %.0f ms  peak memory %.0f MB" % (
                             m["frame_median_ms"], m["cpu_median_ms"], m["draw_calls"],
                             m["triangles"], m["startup_ms"], m["peak_rss_mb"]))
            lines.append("  heap allocations of ours per frame: %.2f steady (HUD changing), "
                         "%.2f with the strike sounds; the driver's: %.1f" % (
                             m["hud_allocs_per_frame"], m["allocs_per_frame"],
                             m["library_allocs_per_frame"]))
        if "game" in self.results:
            r = self.results["game"]
            lines.append("the game's report, Valley at quality 2, %d frames drawn:" %
                         r["render"]["framesDrawn"])
            lines.append("  %-9s %9s %9s" % ("phase", "median", "p99"))
            for phase, v in r["frameMs"].items():
                lines.append("  %-9s %9.3f %9.3f" % (phase, v["median"], v["p99"]))
            lines.append("  draw calls %d  triangles %d  fps delivered %.1f  peak memory %.0f MB" %
                         (r["render"]["drawCalls"], r["render"]["triangles"], r["render"]["fps"],
                          r["memory"]["peakRssMb"]))
        if "micro" in self.results:
            lines.append("micro-benchmarks: %d, see micro.csv" % len(self.results["micro"]))
        text = "\n".join(lines) + "\n"
        open(os.path.join(self.out, "summary.txt"), "w").write(text)
        json.dump(self.results, open(os.path.join(self.out, "results.json"), "w"), indent=1)
        print(text, end="")

    def main(self):
        parts = self.args.only.split(",") if self.args.only else \
            ["micro", "swarm", "valley", "render", "game"]
        unknown = set(parts) - {"micro", "swarm", "valley", "render", "game"}
        if unknown:
            sys.exit("bench: unknown part(s) %s" % ", ".join(sorted(unknown)))
        self.runs = 1 if self.args.quick else self.args.runs
        self.steps = (("micro" in parts) + ("render" in parts) + ("game" in parts) +
                      self.runs * (len(SWARM_SIZES) * ("swarm" in parts) +
                                   2 * len(VALLEY_WOLVES) * ("valley" in parts)))
        for part in parts:
            getattr(self, part)()
        self.plots()
        self.summary()
        print("bench: results in %s" % self.out, file=sys.stderr)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--out", default=os.path.join(ROOT, "bench", "out"))
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--core", type=int, default=None)
    ap.add_argument("--quick", action="store_true")
    ap.add_argument("--only", default="")
    Suite(ap.parse_args()).main()


if __name__ == "__main__":
    main()
