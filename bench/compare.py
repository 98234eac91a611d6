#!/usr/bin/env python3
"""Compare two builds of the game, run by run, on one core.

    bench/compare.py BASE_BUILD NEW_BUILD [--core N] [--runs K] [--frames F] [--shots DIR] TEST...

BASE_BUILD and NEW_BUILD are release build folders (e.g. /work/perf-base/build/release and
build/release); each one's content is the `content/` of its own source tree. The runs of the two
builds alternate (base, new, base, new, ...), every one pinned to the same core with taskset, so
that whatever else loads the machine weighs on both alike. TESTs:

  q0, q2, q5   CPU time per drawn frame of the Valley at that quality, 1280x720: the process's
               user + system time (every thread, the driver's too) of a run of F + 60 frames
               less that of a run of 60 frames, over F (start-up and the one screenshot cancel)
  crowd        `emberwing-bench valley 1000`: frame median (wall and thread CPU time) and the
               chasing/striking counts
  shots        screenshots of the Valley at quality 0, 2 and 5 (frame 120) compared pixel by
               pixel; the PNGs are kept in --shots DIR
Each timed test ends with a summary line: the medians, the median of the pairs' ratios, and the
ratio of each build's fastest run (other load on the machine only ever adds time, so the fastest
run is the least disturbed one). With --callgrind the tests count instructions with valgrind's callgrind instead; the count does
not depend on the machine's load, so the runs go side by side. crowd: the instructions of the
benchmark's measured frames (F defaults to 300 there; cores N and N+1). q0/q2/q5: every thread,
the driver's rasterizer run on the main thread with LP_NUM_THREADS=0, Mesa's shader cache off so
that no run finds what another compiled; a run of 20 + F frames less a run of 20, over F (F
defaults to 20 there; cores N to N+3).
Python's standard library only.
"""

import argparse
import os
import re
import statistics
import struct
import subprocess
import sys
import tempfile
import zlib

SHORT = 60
CG_SHORT = 20


def source_tree(build):
    return os.path.abspath(os.path.join(build, "..", ".."))


def run(cmd, core, extra_env=None):
    """Runs cmd pinned to `core`; returns (stdout, CPU seconds of the process and its threads)."""
    env = dict(os.environ, SDL_VIDEODRIVER="offscreen", **(extra_env or {}))
    proc = subprocess.Popen(["taskset", "-c", str(core)] + cmd, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, env=env, text=True)
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0:
        sys.exit("failed (%d): %s" % (status, " ".join(cmd)))
    return out, usage.ru_utime + usage.ru_stime


def valley(build, quality, frames, shot):
    return [os.path.join(build, "emberwing"), "--headless", "--scene", "Valley", "--quality",
            str(quality), "--width", "1280", "--height", "720", "--content",
            os.path.join(source_tree(build), "content"), "--frames", str(frames),
            "--screenshot", "%s@%d" % (shot, frames)]


def frame_cpu(build, quality, frames, core, scratch):
    shot = os.path.join(scratch, "frame.png")
    _, short = run(valley(build, quality, SHORT, shot), core)
    _, long = run(valley(build, quality, SHORT + frames, shot), core)
    return (long - short) / frames * 1000


def frame_instructions(builds, quality, frames, core, scratch):
    """Instructions per drawn frame of each build, from callgrind runs made side by side."""
    procs = {}
    for i, (name, build) in enumerate(builds.items()):
        for j, length in enumerate((CG_SHORT, CG_SHORT + frames)):
            shot = os.path.join(scratch, "cg-%s-%d.png" % (name, length))
            cmd = ["taskset", "-c", str(core + 2 * i + j), "valgrind", "--tool=callgrind",
                   "--callgrind-out-file=/dev/null"] + valley(build, quality, length, shot)
            env = dict(os.environ, SDL_VIDEODRIVER="offscreen", LP_NUM_THREADS="0",
                       MESA_SHADER_CACHE_DISABLE="true")
            procs[(name, length)] = subprocess.Popen(cmd, stdout=subprocess.DEVNULL,
                                                     stderr=subprocess.PIPE, env=env, text=True)
    counts = {}
    for key, proc in procs.items():
        err = proc.communicate()[1]
        found = re.search(r"Collected : (\d+)", err)
        if proc.returncode != 0 or not found:
            sys.exit("callgrind run failed: %s" % (key,))
        counts[key] = int(found.group(1))
    return {name: (counts[(name, CG_SHORT + frames)] - counts[(name, CG_SHORT)]) / frames / 1e6
            for name in builds}


def crowd(build, core):
    out, _ = run([os.path.join(build, "emberwing-bench"), "valley", "1000"], core)
    fields = dict(re.findall(r"(\w+)=([\d.]+)", out))
    return (float(fields["frame_median_ms"]), float(fields["cpu_median_ms"]),
            (fields["chasing"], fields["striking"]))


def crowd_instructions(builds, frames, core, scratch):
    """Instructions per measured frame of `emberwing-bench valley 1000` of each build.

    The benchmark asks for the libraries' allocation count just before and just after its
    measured frames (those whose median it reports), so callgrind, told to dump its counts on
    each of those calls, puts exactly the measured frames in the second dump."""
    procs = {}
    for i, (name, build) in enumerate(builds.items()):
        out = os.path.join(scratch, "crowd-%s.cg" % name)
        cmd = ["taskset", "-c", str(core + i), "valgrind", "--tool=callgrind",
               "--dump-before=*libraryAllocationCount*", "--callgrind-out-file=" + out,
               os.path.join(build, "emberwing-bench"), "valley", "1000", "--frames", str(frames)]
        procs[name] = (out, subprocess.Popen(cmd, stdout=subprocess.PIPE,
                                             stderr=subprocess.DEVNULL, text=True,
                                             env=dict(os.environ, SDL_VIDEODRIVER="offscreen")))
    result = {}
    for name, (out, proc) in procs.items():
        text = proc.communicate()[0]
        fields = dict(re.findall(r"(\w+)=([\d.]+)", text))
        try:
            with open(out + ".2") as f:
                total = int(re.search(r"^summary: (\d+)", f.read(), re.M).group(1))
        except (OSError, AttributeError):
            sys.exit("callgrind run of the crowd failed: %s" % name)
        result[name] = (total / frames / 1e6, (fields.get("chasing"), fields.get("striking")))
    return result


def read_png(path):
    """RGBA bytes of an 8-bit RGB or RGBA PNG, as the game writes them."""
    data = open(path, "rb").read()
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        pos += 12 + length
    width, height, depth, colour = header[:4]
    assert depth == 8 and colour in (2, 6), "only 8-bit RGB(A) PNGs"
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, b"".join(rows)


def compare_png(a, b):
    """(pixels that differ, largest channel difference, width x height)."""
    wa, ha, ca, pa = read_png(a)
    wb, hb, cb, pb = read_png(b)
    if (wa, ha, ca) != (wb, hb, cb):
        return None, None, "%dx%d vs %dx%d" % (wa, ha, wb, hb)
    if pa == pb:
        return 0, 0, "%dx%d" % (wa, ha)
    differ, largest = 0, 0
    for i in range(0, len(pa), ca):
        d = max(abs(pa[i + k] - pb[i + k]) for k in range(ca))
        if d:
            differ += 1
            largest = max(largest, d)
    return differ, largest, "%dx%d" % (wa, ha)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("base")
    ap.add_argument("new")
    ap.add_argument("tests", nargs="+", choices=["q0", "q2", "q5", "crowd", "shots"])
    ap.add_argument("--core", type=int, default=3)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--frames", type=int, default=240)
    ap.add_argument("--shots", default=None)
    ap.add_argument("--callgrind", action="store_true")
    args = ap.parse_args()
    builds = {"base": args.base, "new": args.new}
    scratch = tempfile.mkdtemp(prefix="ew-compare-")

    for test in args.tests:
        if test == "shots":
            folder = args.shots or scratch
            os.makedirs(folder, exist_ok=True)
            for q in (0, 2, 5):
                paths = {}
                for name, build in builds.items():
                    paths[name] = os.path.join(folder, "valley-q%d-%s.png" % (q, name))
                    run(valley(build, q, 120, paths[name]), args.core)
                differ, largest, size = compare_png(paths["base"], paths["new"])
                verdict = "identical" if differ == 0 else (
                    "%d pixels differ (largest channel difference %d)" % (differ, largest))
                print("shots q%d %s: %s" % (q, size, verdict), flush=True)
            continue
        if args.callgrind and test == "crowd":
            frames = args.frames if args.frames != 240 else 300
            n = crowd_instructions(builds, frames, args.core, scratch)
            print("crowd instructions per measured frame: base %.2f M, new %.2f M; ratio %.3f; "
                  "chasing/striking base %s new %s" % (n["base"][0], n["new"][0],
                                                      n["new"][0] / n["base"][0], n["base"][1],
                                                      n["new"][1]), flush=True)
            continue
        if args.callgrind and test != "crowd":
            frames = args.frames if args.frames != 240 else 20
            n = frame_instructions(builds, int(test[1]), frames, args.core, scratch)
            print("%s instructions per drawn frame: base %.1f M, new %.1f M; ratio %.3f" %
                  (test, n["base"], n["new"], n["new"] / n["base"]), flush=True)
            continue
        samples = {"base": [], "new": []}
        ratios, counts = [], {"base": set(), "new": set()}
        cpu = {"base": [], "new": []}
        cpu_ratios = []
        for i in range(args.runs):
            pair, cpu_pair = {}, {}
            for name, build in builds.items():
                if test == "crowd":
                    pair[name], cpu_pair[name], c = crowd(build, args.core)
                    counts[name].add(c)
                    cpu[name].append(cpu_pair[name])
                else:
                    pair[name] = frame_cpu(build, int(test[1]), args.frames, args.core, scratch)
                samples[name].append(pair[name])
            ratios.append(pair["new"] / pair["base"])
            extra = ""
            if test == "crowd":
                cpu_ratios.append(cpu_pair["new"] / cpu_pair["base"])
                extra = " (thread CPU time: base %.3f, new %.3f, ratio %.3f)" % (
                    cpu_pair["base"], cpu_pair["new"], cpu_ratios[-1])
            print("  %s run %d: base %.3f ms, new %.3f ms, ratio %.3f%s" %
                  (test, i + 1, pair["base"], pair["new"], ratios[-1], extra), flush=True)
        what = "frame median" if test == "crowd" else "CPU per drawn frame"
        line = "%s %s: base %.3f ms, new %.3f ms (medians of %d); ratio median %.3f" % (
            test, what, statistics.median(samples["base"]), statistics.median(samples["new"]),
            args.runs, statistics.median(ratios))
        # Other work on the machine only ever adds time, so each build's fastest run is the one
        # least disturbed: the ratio of the fastest runs is the steadier figure on a busy machine.
        line += "; fastest runs: base %.3f ms, new %.3f ms, ratio %.3f" % (
            min(samples["base"]), min(samples["new"]), min(samples["new"]) / min(samples["base"]))
        if test == "crowd":
            line += "; CPU median ratio %.3f; chasing/striking base %s new %s" % (
                statistics.median(cpu_ratios), sorted(counts["base"]), sorted(counts["new"]))
        print(line, flush=True)


if __name__ == "__main__":
    main()
