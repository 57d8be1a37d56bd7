#!/usr/bin/python3
"""Per-file cost of converting many small files: COUNT files of SIZE bytes
(cut from a corpus at character boundaries) converted one by one by
inkmorph_file() in a loop in one R process, against copying the same files:
file.copy() in the same kind of R loop, one `cp` for all of them, and a
shell loop that runs `cp` once per file. Every job writes into an empty
directory; its time is the median of ROUNDS runs, and the per-file cost is
that time divided by COUNT. R loops are timed inside R (start-up excluded),
shell jobs as whole processes.

Usage: /usr/bin/python3 bench/small-files.py [--lib DIR] [--dir DIR] [--count 10000]
       [--size 2048] [--rounds 3] [--file-args 'R code'] [--kind prose|mixed]
--dir is where the files live (default /dev/shm/inkmorph-small, tmpfs); give a
directory on a disk to see what flushing to the disk costs. --file-args adds a
second inkmorph_file() row with those extra arguments.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))

LOOP_R = r"""
args <- commandArgs(TRUE)
suppressPackageStartupMessages(library(inkmorph))
inputs <- sort(list.files(args[2], full.names = TRUE))
outputs <- file.path(args[3], basename(inputs))
extra <- if (length(args) >= 4) args[4] else ""
convert <- eval(str2lang(sprintf("function(i, o) inkmorph_file(i, o%s)", if (nzchar(extra)) paste(",", extra) else "")))
t0 <- as.numeric(Sys.time())
if (args[1] == "inkmorph_file") {
  for (k in seq_along(inputs)) convert(inputs[k], outputs[k])
} else {
  for (k in seq_along(inputs)) file.copy(inputs[k], outputs[k])
}
cat(sprintf("seconds %.6f\n", as.numeric(Sys.time()) - t0))
"""


def options():
    p = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    p.add_argument("--lib", default=os.environ.get("R_LIBS", ""))
    p.add_argument("--dir", default="/dev/shm/inkmorph-small")
    p.add_argument("--corpora", default=os.environ.get("INKMORPH_BENCH_DIR", "/dev/shm/inkmorph-bench"))
    p.add_argument("--kind", default="prose", choices=("prose", "mixed"))
    p.add_argument("--count", type=int, default=10000)
    p.add_argument("--size", type=int, default=2048)
    p.add_argument("--rounds", type=int, default=3)
    p.add_argument("--file-args", default="")
    return p.parse_args()


def make_inputs(opt, src_dir):
    corpus = os.path.join(opt.corpora, f"{opt.kind}-1M.txt")
    if not os.path.exists(corpus):
        subprocess.run(["bash", os.path.join(HERE, "make-corpora.sh"), opt.corpora], check=True,
                       env=dict(os.environ, INKMORPH_BENCH_SIZES="1"))
    data = open(corpus, "rb").read()
    os.makedirs(src_dir)
    pos = 0
    for i in range(opt.count):
        if pos + opt.size >= len(data):
            pos = 0
        end = pos + opt.size
        while end > pos and (data[end] & 0xC0) == 0x80:  # do not cut a character
            end -= 1
        with open(os.path.join(src_dir, f"f{i:06d}.txt"), "wb") as f:
            f.write(data[pos:end])
        pos = end


def fresh(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def main():
    opt = options()
    env = dict(os.environ, LC_ALL="C.UTF-8")
    if opt.lib:
        env["R_LIBS"] = opt.lib
    src, dst = os.path.join(opt.dir, "in"), os.path.join(opt.dir, "out")
    shutil.rmtree(opt.dir, ignore_errors=True)
    make_inputs(opt, src)
    fs = subprocess.run(["stat", "-f", "-c", "%T", opt.dir], capture_output=True, text=True).stdout.strip()

    def r_loop(what, extra=""):
        done = subprocess.run(["Rscript", "--vanilla", "-e", LOOP_R, what, src, dst, extra],
                              capture_output=True, text=True, env=env)
        m = re.search(r"seconds ([0-9.]+)", done.stdout)
        if done.returncode != 0 or not m:
            sys.exit(f"{what} loop failed: {done.stderr[-2000:]}")
        return float(m.group(1))

    def shell(cmd):
        t0 = time.perf_counter()
        subprocess.run(["sh", "-c", cmd, "sh", src, dst], check=True, env=env)
        return time.perf_counter() - t0

    jobs = [("inkmorph_file() loop in one R process", lambda: r_loop("inkmorph_file"))]
    if opt.file_args:
        jobs.append((f"inkmorph_file(, {opt.file_args}) loop in one R process",
                     lambda: r_loop("inkmorph_file", opt.file_args)))
    jobs += [
        ("file.copy() loop in one R process", lambda: r_loop("file.copy")),
        ("one `cp -r` of all the files", lambda: shell('cp -r "$1"/. "$2"/')),
        ("`for f in in/*; do cp \"$f\" out/; done` in one shell", lambda: shell('for f in "$1"/*; do cp "$f" "$2"/; done')),
    ]
    times = {name: [] for name, _ in jobs}
    for _ in range(opt.rounds):
        for name, job in jobs:
            fresh(dst)
            times[name].append(job())
    shutil.rmtree(opt.dir, ignore_errors=True)

    print(f"{opt.count} files of {opt.size} bytes ({opt.kind}) in {opt.dir} on {fs}, "
          f"median of {opt.rounds} rounds\n")
    base = statistics.median(times["one `cp -r` of all the files"])
    print("| job | total s | µs per file | × one cp |\n|---|---|---|---|")
    for name, _ in jobs:
        t = statistics.median(times[name])
        print(f"| {name} | {t:.2f} | {t / opt.count * 1e6:.0f} | {t / base:.1f} |")


if __name__ == "__main__":
    main()
