"""Prints the ratios the benchmarks are judged by: each sqlca_/dv_/... run against its raw_ twin,
and a run named with /N against the same run at the smallest N. With --table FILE, appends
"measure, goal, value, ratio" lines for the goals that have one."""
import json
import sys

GOALS = {  # twin ratios with a goal
    "sqlca_selects": 1.1,
    "sqlca_inserts": 1.1,
}
SIZE_GOALS = {  # (benchmark, counter): goal of the largest size against the smallest
    ("report_first_screen", "first_screen_ms"): 1.2,
    ("BM_grid_first_screen", "real_time"): 1.2,
}

data = json.load(open(sys.argv[1]))
table = None
if "--table" in sys.argv:
    table = open(sys.argv[sys.argv.index("--table") + 1], "a")
runs = {b["name"]: b for b in data["benchmarks"] if b.get("run_type", "iteration") == "iteration"}
for name, b in runs.items():
    if name.startswith("raw_"):
        continue
    base = name.split("_", 1)[1] if "_" in name else name
    twin = runs.get("raw_" + base)
    if twin:
        ratio = b["real_time"] / twin["real_time"]
        print(f"{name}: {ratio:.2f}x the time of {twin['name']}")
        for key in ("bytes", "round_trips_per_op"):
            if key in b and key in twin and twin[key]:
                print(f"  {key}: {b[key] / twin[key]:.2f}x")
        if table and name in GOALS:
            table.write(f"{name} / {twin['name']}\t<= {GOALS[name]}x\t{ratio:.3f}\t{ratio / GOALS[name]:.3f}\n")

sizes = {}
for name, b in runs.items():
    parts = name.split("/")
    if len(parts) > 1 and parts[1].isdigit():
        sizes.setdefault(parts[0], []).append((int(parts[1]), b))
for base, lst in sizes.items():
    lst.sort(key=lambda x: x[0])
    (n0, b0), (n1, b1) = lst[0], lst[-1]
    for (bench, counter), goal in SIZE_GOALS.items():
        if bench != base or counter not in b0 or not b0[counter]:
            continue
        ratio = b1[counter] / b0[counter]
        print(f"{base} {counter}: {ratio:.2f}x from {n0} to {n1} rows")
        if table:
            table.write(f"{base} {counter} {n1} / {n0} rows\t<= {goal}x\t{ratio:.3f}\t{ratio / goal:.3f}\n")
