#!/usr/bin/python3
"""Builds the game's generated content into an assets folder.

  build.py --out DIR [--jobs N] [--only PREFIX ...] [--list]

Without --jobs it runs as many workers as CMAKE_BUILD_PARALLEL_LEVEL says (the build's own limit,
seen here because the build runs this step), else one per processor.

Every recipe in recipes/ lists jobs; a job is rebuilt only when its recipe code, arguments or input
files changed, or an output is missing or was replaced. "strings.xml" is written as the committed table
followed by the generated rows (a link to the committed file there is replaced). DIR/CREDITS lists every
source used and its licence; DIR/content-manifest.txt holds the SHA-256 of every generated file.
"""
import argparse
import hashlib
import importlib
import json
import os
import pkgutil
import sys
import traceback
from concurrent.futures import ProcessPoolExecutor, as_completed

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from cb import clipart, core  # noqa: E402

STATE = ".content-state.json"
MANIFEST = "content-manifest.txt"


def load_recipes():
    import recipes
    mods = []
    for info in sorted(pkgutil.iter_modules(recipes.__path__), key=lambda m: m.name):
        mods.append(importlib.import_module("recipes." + info.name))
    return mods


def local_deps(mod, seen=None):
    """The files of the recipe module and of every cb/ or recipes/ module it uses, recursively."""
    seen = set() if seen is None else seen
    if mod.__name__ in seen:
        return seen
    seen.add(mod.__name__)
    for value in vars(mod).values():
        name = value.__name__ if isinstance(value, type(sys)) else getattr(value, "__module__", None)
        if name and name.split(".")[0] in ("cb", "recipes") and name in sys.modules:
            local_deps(sys.modules[name], seen)
    return seen


def code_hash(mod):
    """The recipe's own source and the sources it uses, with the data files they read as their code
    (a module's READS): a change to any of them rebuilds its jobs."""
    h = hashlib.sha256()
    for name in sorted(local_deps(mod)):
        for path in [sys.modules[name].__file__] + list(getattr(sys.modules[name], "READS", ())):
            with open(path, "rb") as fh:
                h.update(fh.read())
    return h.hexdigest()


def job_key(job, chash):
    h = hashlib.sha256()
    h.update(chash.encode())
    h.update(repr((job.id, job.fn.__module__, job.fn.__name__, job.args, job.outputs)).encode())
    for path in sorted(set(job.inputs)):
        h.update(core.file_stamp(path).encode())
    return h.hexdigest()


def run_job(job, out_dir):
    try:
        job.fn(out_dir, *job.args)
        missing = [o for o in job.outputs if not os.path.isfile(os.path.join(out_dir, o))]
        if missing:
            return job.id, "did not write " + ", ".join(missing)
        return job.id, None
    except Exception:
        return job.id, traceback.format_exc()


def linked_folders(out_dir, outputs):
    """Top folders of the outputs that are links (to committed folders): writing there would change the sources."""
    tops = sorted({o.split("/")[0] for o in outputs if "/" in o})
    return [t for t in tops if os.path.islink(os.path.join(out_dir, t))]


def stamp(path):
    st = os.lstat(path)
    return [st.st_size, st.st_mtime_ns]


def fresh(out_dir, outputs, recorded):
    """The outputs are there as the build left them (not replaced by links or edited)."""
    for o in outputs:
        p = os.path.join(out_dir, o)
        if os.path.islink(p) or not os.path.isfile(p) or recorded.get(o) != stamp(p):
            return False
    return True


def write_credits(out_dir, jobs):
    from cb import credits
    used = {}
    for job in jobs:
        for path, package in job.sources:
            used.setdefault(package, set()).add(path)
    text = credits.render(used)
    target = os.path.join(out_dir, "CREDITS")
    if not os.path.exists(target) or open(target, encoding="utf-8").read() != text:
        core.save_text(out_dir, "CREDITS", text)
    screen = credits.render_screen(used)
    target = os.path.join(out_dir, "credits.txt")
    if not os.path.exists(target) or open(target, encoding="utf-8").read() != screen:
        core.save_text(out_dir, "credits.txt", screen)


def default_workers(environ):
    """The build's parallel level when it sets one, else one worker per processor."""
    level = environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "").strip()
    if level.isdigit() and int(level) > 0:
        return int(level)
    return os.cpu_count() or 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--jobs", type=int, default=None)
    ap.add_argument("--only", nargs="*", default=None, help="build only jobs whose id starts with one of these")
    ap.add_argument("--list", action="store_true", help="print the job ids and outputs")
    args = ap.parse_args()

    out_dir = os.path.abspath(args.out)
    os.makedirs(out_dir, exist_ok=True)
    os.environ.setdefault(clipart.CACHE_ENV, os.path.join(out_dir, ".clipart-cache"))

    jobs, chash = [], {}
    for mod in load_recipes():
        h = code_hash(mod)
        for job in mod.jobs():
            jobs.append(job)
            chash[job.id] = h
    if args.only is not None:
        jobs = [j for j in jobs if any(j.id.startswith(p) for p in args.only)]
    ids = [j.id for j in jobs]
    if len(ids) != len(set(ids)):
        sys.exit("content: duplicate job ids")
    owners = {}
    for j in jobs:
        for o in j.outputs:
            if o in owners:
                sys.exit("content: %s written by %s and %s" % (o, owners[o], j.id))
            owners[o] = j.id
    if args.list:
        for j in jobs:
            print(j.id, " ".join(j.outputs))
        return
    bad = linked_folders(out_dir, owners)
    if bad:
        sys.exit("content: %s in %s link to committed folders; generated files can't go there" % (bad, out_dir))

    state_path = os.path.join(out_dir, STATE)
    try:
        with open(state_path, encoding="utf-8") as f:
            state = json.load(f)
    except (OSError, ValueError):
        state = {}

    todo = []
    keys = {}
    for j in jobs:
        keys[j.id] = job_key(j, chash[j.id])
        old = state.get(j.id)
        if old and old["key"] == keys[j.id] and fresh(out_dir, j.outputs, old.get("stamps", {})):
            continue
        todo.append(j)

    failed = []
    if todo:
        workers = max(1, args.jobs if args.jobs is not None else default_workers(os.environ))
        print("content: building %d of %d jobs, %d at a time" % (len(todo), len(jobs), workers), flush=True)
        # The longest jobs first keeps every worker busy to the end.
        todo.sort(key=lambda j: -getattr(j.fn, "weight", 1))
        with ProcessPoolExecutor(workers) as ex:
            futures = [ex.submit(run_job, j, out_dir) for j in todo]
            by_id = {j.id: j for j in todo}
            # Progress as the compile steps show theirs: jobs done of all.
            for done, fut in enumerate(as_completed(futures), 1):
                jid, err = fut.result()
                print("[%d/%d] content %s%s" % (done, len(todo), jid, " FAILED" if err else ""), flush=True)
                if err:
                    failed.append((jid, err))
                    state.pop(jid, None)
                else:
                    outs = by_id[jid].outputs
                    state[jid] = {"key": keys[jid],
                                  "outputs": {o: core.sha256_file(os.path.join(out_dir, o)) for o in outs},
                                  "stamps": {o: stamp(os.path.join(out_dir, o)) for o in outs}}
    if args.only is None:
        # Outputs of jobs that no longer exist are removed, unless a live job now writes them.
        live = set(ids)
        for jid in sorted(set(state) - live):
            for o in state[jid]["outputs"]:
                p = os.path.join(out_dir, o)
                if o not in owners and os.path.isfile(p) and not os.path.islink(p):
                    os.unlink(p)
            del state[jid]
    tmp = state_path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(state, f, sort_keys=True, indent=0)
    os.replace(tmp, state_path)
    for jid, err in failed:
        print("content: %s failed:\n%s" % (jid, err), file=sys.stderr)
    if failed:
        sys.exit(1)

    lines = []
    for j in jobs:
        for o in j.outputs:
            lines.append("%s  %s\n" % (state[j.id]["outputs"][o], o))
    lines.sort(key=lambda l: l[66:])
    manifest = "".join(lines)
    mpath = os.path.join(out_dir, MANIFEST)
    if not os.path.exists(mpath) or open(mpath, encoding="utf-8").read() != manifest:
        core.save_text(out_dir, MANIFEST, manifest)
    write_credits(out_dir, jobs)


if __name__ == "__main__":
    main()
